// Base64 of raw bytes, and of texts in the ANSI code page (the form password bytes take in
// the settings and the bureau's older records).
#pragma once

#include <string>
#include <string_view>

namespace mbtq::base {

// Standard alphabet with "=" padding, one line.
std::string Base64Encode(std::string_view bytes);
// Line breaks and blanks are skipped; missing padding is accepted. Any other character outside
// the alphabet, misplaced "=" or a truncated group gives false.
bool Base64Decode(std::string_view text, std::string* bytes);

// Base64 of the text's ANSI (GBK) bytes.
std::string EncodeBase64(std::string_view utf8_text);
// Back to UTF-8; an invalid Base64 text gives "".
std::string DecodeBase64(std::string_view base64);

}  // namespace mbtq::base
