// Conversion between UTF-8 (all text in memory) and the ANSI code page that INI files, log
// files and password bytes use (GBK unless a setting names another code page), or the encoding
// a bureau request names.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::base {

// UTF-8 to ANSI; a character the code page cannot represent becomes "?".
std::string ToAnsi(std::string_view utf8);
// ANSI to UTF-8; a byte sequence that is not valid in the code page becomes U+FFFD.
std::string FromAnsi(std::string_view ansi);

// The iconv name of the ANSI code page ("GBK" by default). Changing it affects every later
// conversion; it is meant to be set once at start from the settings.
void SetAnsiCodePage(std::string_view iconv_name);
std::string AnsiCodePage();

// Any encoding iconv knows (UTF-8, GBK, GB2312, GB18030, ...), as a request names it.
// True for "UTF-8" and "UTF8" (case ignored).
bool IsUtf8Name(std::string_view encoding);
// The UTF-8 text in `encoding`; false (with `error` set) when the name is unknown or a
// character has no form in it.
bool EncodeText(std::string_view utf8, std::string_view encoding, std::string* out,
                std::string* error);
// Bytes in `encoding` as UTF-8, an invalid sequence as U+FFFD; false when the name is unknown.
bool DecodeText(std::string_view bytes, std::string_view encoding, std::string* out);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace mbtq::base
