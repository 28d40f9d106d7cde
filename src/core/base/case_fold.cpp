/*
 * Upper-cases UTF-8 text by decoding it leniently into code points, folding each code point
 * through fixed ranges, and encoding the result again. A lone byte that starts no valid sequence
 * becomes a code point of its own value, so folded output can be longer than the input.
 */
#include "core/base/case_fold.h"

namespace mbtq::base {

char32_t NextCodePoint(std::string_view text, size_t* i) {
  const unsigned char lead = static_cast<unsigned char>(text[*i]);
  // The number of continuation bytes follows from the lead byte; ASCII and stray continuation
  // bytes get none.
  const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence running past the end is not decoded; its lead byte stands for itself.
  if (extra == 0 || *i + extra >= text.size()) {
    ++*i;
    return lead;
  }
  // The mask keeps the payload bits of the lead: for "é" (C3 A9), C3 & 1F = 3 and (3 << 6) | 29 =
  // E9.
  char32_t cp = lead & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[*i + k]);
    // Only one byte is consumed, so the next byte is read as a fresh start.
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return lead;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  *i += extra + 1;
  return cp;
}

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t FoldCodePoint(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0x80) return c;
  // Latin-1 small letters map to their capitals; 0xF7 is the division sign and is skipped.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  // Latin Extended-A pairs: capital then small, the parity of the pair's start differs.
  const bool odd = c % 2 == 1;
  // For example U+0101 is odd in the first group and becomes U+0100, while U+013A is even in the
  // second group and becomes U+0139.
  if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && odd) return c - 1;
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !odd) return c - 1;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  // This Cyrillic block sits 0x50 above its capitals, unlike the main alphabet's 0x20.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // full-width a..z
  return c;
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // NextCodePoint always advances at least one byte, so the loop ends.
  for (size_t i = 0; i < text.size();) AppendUtf8(FoldCodePoint(NextCodePoint(text, &i)), &out);
  return out;
}

std::u32string FoldedCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(FoldCodePoint(NextCodePoint(text, &i)));
  return out;
}

}  // namespace mbtq::base
