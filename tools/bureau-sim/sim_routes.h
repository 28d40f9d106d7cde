// The stand-in's HTTP routes: the bureau's paths, and the inspection and control paths
// under /__sim/.
#pragma once

#include <httplib.h>

#include <string>

#include "sim_state.h"

namespace sim {

void InstallBureauRoutes(httplib::Server& server, State& state);
void InstallControlRoutes(httplib::Server& server, State& state);
// The update-information service and the package server; before the bureau's catch-all page.
void InstallUpdateRoutes(httplib::Server& server, State& state);

// The --help text, which documents the control paths and the fault kinds.
std::string HelpText();

// Shared by both route sets.
void AnswerJson(httplib::Response& res, const Json& body);
std::string BaseOf(const httplib::Request& req, const State& state);
// Adds a request to the journal; `fault` names the fault kind that shaped the answer.
void RecordRequest(State& state, const httplib::Request& req, const httplib::Response& res,
                   const std::string& fault, bool closed);
// UTF-8 text in another encoding (iconv name); unchanged when it cannot be converted.
std::string EncodeAs(const std::string& utf8, const std::string& encoding);

}  // namespace sim
