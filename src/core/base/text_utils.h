// Small text helpers shared by the windows: spreadsheet column letters, file-name cleaning,
// ASCII case folding, splitting and joining, and counting UTF-8 text by characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::base {

// 1 "A", 26 "Z", 27 "AA", 703 "AAA"; 0 or less gives "".
std::string ColumnLetters(int column);
// "A" 1, "zz" 702 (case-insensitive); a text with anything but letters, or empty, gives 0.
int ColumnNumber(std::string_view letters);

// Trims, then replaces \ / : * ? " < > | 《 》 by `replacement`, so the text can name a file.
std::string SafeFileName(std::string_view text, std::string_view replacement);

// Without leading and trailing ASCII blanks and control characters.
std::string Trim(std::string_view text);
// Every field between separators, empty ones included ("a,,b" gives 3 fields, "" gives 1).
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
std::string JoinText(const std::vector<std::string>& parts, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// ASCII-only case folding, which is what codes, keys and file extensions need.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Character (code point) counts and slices of UTF-8 text; positions count from 0. Slices
// never cut a character in two; a lone continuation byte belongs to the character before it.
size_t Utf8Length(std::string_view text);
std::string Utf8Left(std::string_view text, size_t count);
std::string Utf8Mid(std::string_view text, size_t start, size_t count = std::string_view::npos);
std::string Utf8Right(std::string_view text, size_t count);

}  // namespace mbtq::base
