// The stand-in's check of a stamp-duty collection upload from the ledger (dosjsc.do with
// sbxmdm "yhslfsycj"): the request's shape, the inner document's lists and their sums.
#pragma once

#include <optional>
#include <string>

#include "sim_fixture.h"

namespace sim {

// The violation found in the request text, in Chinese, naming the row and member; empty
// when the upload is sound.
std::string CheckLedgerUpload(const std::string& request_text);

// The verdict for a stored import when the check is on and the request is a ledger upload:
// "ok" or the violation; none otherwise.
std::optional<std::string> LedgerVerdict(bool enabled, const std::string& path, const Json& body,
                                         const std::string& request_text);

}  // namespace sim
