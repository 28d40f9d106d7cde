// Reading the bureau's JSON answers ({"resultCode","resultMsg","resultObj"}) and writing the
// debug dumps of them.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json.h"

namespace mbtq::bureau {

using Json = base::Json;
using base::MemberOf;
using base::MemberText;

inline constexpr std::string_view kBureauOk = "000000";
inline constexpr std::string_view kCrLf = "\r\n";
// An answer that is JSON but no answer object, or one nested too deep to read safely.
inline constexpr std::string_view kMalformedAnswer = "服务器返回信息有误！";

enum class AnswerShape {
  kObject,     // a JSON object
  kNotJson,    // not JSON at all
  kMalformed,  // JSON, but no object or nested deeper than base::kMaxOutsideJsonDepth
};

// Outside text; false when it is not JSON or nests too deep.
bool ParseJson(std::string_view text, Json* out);
// Outside text as an answer object; `out` holds it only for kObject.
AnswerShape ParseAnswer(std::string_view text, Json* out);

// In debug runs, writes the text in the ANSI code page to `file_name` in the current folder.
void DumpDebugFile(std::string_view file_name, std::string_view text);
// The same with the document as compact JSON, written out only in debug runs.
void DumpDebugJson(std::string_view file_name, const Json& doc);
// In debug runs, the text of `file_name` in the program folder when that file exists.
bool ReadDebugInput(std::string_view file_name, std::string* text);

}  // namespace mbtq::bureau
