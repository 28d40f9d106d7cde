// Reading the bureau's JSON answers ({"resultCode","resultMsg","resultObj"}) and writing the
// debug dumps of them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace mbtq::bureau {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kBureauOk = "000000";
inline constexpr std::string_view kCrLf = "\r\n";

// Outside text; false when it is not JSON.
bool ParseJson(std::string_view text, Json* out);
// A member of an object as text: strings as they are, other values as JSON text, a missing
// member, null or a non-object "".
std::string MemberText(const Json& object, std::string_view key);
// The member when `object` is an object that has it, else null.
const Json* MemberOf(const Json& object, std::string_view key);

// In debug runs, writes the text in the ANSI code page to `file_name` in the current folder.
void DumpDebugFile(std::string_view file_name, std::string_view text);
// In debug runs, the text of `file_name` in the program folder when that file exists.
bool ReadDebugInput(std::string_view file_name, std::string* text);

}  // namespace mbtq::bureau
