// The JSON document type of the whole program (member order matters in requests and files) and
// the member reading every module shares.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/base/json_fwd.h"

namespace mbtq::base {

// How deep arrays and objects may nest in text from outside. Deeper documents would overflow
// the stack wherever a document is copied, compared or written out.
inline constexpr int kMaxOutsideJsonDepth = 64;

// Text from outside (answers, files): a discarded value (is_discarded()) when it is not JSON
// or nests deeper than kMaxOutsideJsonDepth; `too_deep`, when given, tells the two apart.
Json ParseOutsideJson(std::string_view text, bool* too_deep = nullptr);

// A member as text: strings as they are, numbers, Booleans, arrays and objects as compact JSON
// (invalid UTF-8 replaced), "" when the member is missing or null or `object` is no object.
std::string MemberText(const Json& object, std::string_view name);

// The member, or null when it is missing or `object` is no object.
const Json* MemberOf(const Json& object, std::string_view name);

}  // namespace mbtq::base
