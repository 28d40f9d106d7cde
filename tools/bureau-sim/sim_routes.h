// The stand-in's HTTP routes: the bureau's paths, and the inspection and control paths
// under /__sim/.
#pragma once

#include <httplib.h>

#include <string>

#include "sim_state.h"

namespace sim {

void InstallBureauRoutes(httplib::Server& server, State& state);
void InstallControlRoutes(httplib::Server& server, State& state);

// The --help text, which documents the control paths and the fault kinds.
std::string HelpText();

// Shared by both route sets.
void AnswerJson(httplib::Response& res, const Json& body);
std::string BaseOf(const httplib::Request& req, const State& state);

}  // namespace sim
