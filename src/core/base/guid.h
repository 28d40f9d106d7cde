// New random GUIDs in the text forms the bureau and the file names use.
#pragma once

#include <string>
#include <vector>

namespace mbtq::base {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex; compact gives the 32 hex digits
// alone. Version 4 (random) GUIDs from the system's cryptographic generator.
std::string NewGuidText(bool compact = false);
// `count` of them from one draw of the generator, for callers that need many at once.
std::vector<std::string> NewGuidTexts(size_t count, bool compact = false);

}  // namespace mbtq::base
