// Case-insensitive matching of the letters a clerk's data holds: ASCII, Latin-1, Latin
// Extended-A (pinyin tone letters), Greek, Cyrillic and full-width Latin, folded to upper case.
// Formulas and the grid's filters compare text through the same folding.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::base {

// The next code point of UTF-8 text at *i (advanced past it); a byte that starts no valid
// sequence stands for itself, so a broken byte does not hide what follows.
char32_t NextCodePoint(std::string_view text, size_t* i);
void AppendUtf8(char32_t c, std::string* out);

char32_t FoldCodePoint(char32_t c);
std::string FoldCase(std::string_view text);
// The folded text as code points, for character-wise matching.
std::u32string FoldedCodePoints(std::string_view text);

}  // namespace mbtq::base
