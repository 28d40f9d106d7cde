// Conversion between UTF-8 (all text in memory) and the ANSI code page that INI files, log
// files and password bytes use. GBK unless a setting names another code page.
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

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace mbtq::base
