// The embedded browser's emulation level per program, kept in the per-user settings file
// "registry.ini" (section "FEATURE_BROWSER_EMULATION", one key per program file name).
#pragma once

#include <optional>
#include <string_view>

namespace mbtq::platform {

// The level for a browser major version: 8 when empty, 8888 for "8", 9999 for "9", otherwise
// the version times 1000. Nothing for a text that is not a whole number.
std::optional<int> BrowserEmulationValue(std::string_view major_version);

// Stores the level for `program_name`; an empty `version` takes the major version of
// "mshtml.dll". False for a blank name or a version that is not a number; a failed write is
// ignored, as the level is only a hint for the browser.
bool SetBrowserEmulation(std::string_view program_name, std::string_view version);

}  // namespace mbtq::platform
