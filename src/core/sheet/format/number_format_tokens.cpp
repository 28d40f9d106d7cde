/*
 * Splits number format codes into sections and each section into tokens for the number and date
 * formatting. SplitSections cuts at semicolons outside quotes and brackets, and skips the
 * character escaped by a backslash, '_' or '*'. Tokenize walks one section from left to right and
 * merges neighbouring literal text into one token. HasKind and IsDateSection then query the token
 * list.
 */
#include "core/sheet/format/number_format_tokens.h"

#include <algorithm>

namespace mbtq::sheet::numfmt {
namespace {

// Takes the length from the UTF-8 lead byte, counts an unknown lead byte as 1, and clips the
// result at the end of `s`.
size_t Utf8CharLen(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return std::min(n, s.size() - i);
}

// Lower-cases ASCII only.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsNoCase(std::string_view s, size_t i, std::string_view what) {
  // `i` must not exceed s.size(); the remaining length is checked before comparing.
  if (s.size() - i < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Lower(s[i + k]) != Lower(what[k])) return false;
  return true;
}

}  // namespace

std::vector<std::string_view> SplitSections(std::string_view code) {
  std::vector<std::string_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (quoted) {
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == '[') {
      size_t end = code.find(']', i);
      // An unclosed '[' ends the scan, and the rest of the code becomes the last section.
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  // There is always at least one section; "" yields one empty section.
  out.push_back(code.substr(start));
  return out;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  // Adjacent literals merge, so "\"ab\"c" becomes one literal "abc".
  auto literal = [&](std::string_view text) {
    if (!out.empty() && out.back().kind == Tok::kLiteral)
      out.back().text += text;
    else
      out.push_back({Tok::kLiteral, std::string(text)});
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    char lc = Lower(c);
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      // An unclosed quote runs to the end of the section.
      if (end == std::string_view::npos) end = s.size();
      literal(s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) literal(s.substr(i + 1, Utf8CharLen(s, i + 1)));
      i += 1 + (i + 1 < s.size() ? Utf8CharLen(s, i + 1) : 0);
    } else if (c == '_') {
      literal(" ");
      i += 1 + (i + 1 < s.size() ? Utf8CharLen(s, i + 1) : 0);
    } else if (c == '*') {
      i += 1 + (i + 1 < s.size() ? Utf8CharLen(s, i + 1) : 0);
    } else if (c == '[') {
      size_t end = s.find(']', i);
      if (end == std::string_view::npos) end = s.size();
      std::string inner;
      for (char k : s.substr(i + 1, end - i - 1)) inner += Lower(k);
      // Only brackets made of one repeated h, m or s become elapsed tokens. "[hh]" becomes "hh",
      // and "[Red]" or "[>100]" vanish.
      if (!inner.empty() && inner.find_first_not_of(inner[0]) == std::string::npos &&
          (inner[0] == 'h' || inner[0] == 'm' || inner[0] == 's'))
        out.push_back({Tok::kElapsed, inner});
      i = end + 1;  // colours, conditions and locales are not shown
    } else if (c == '0' || c == '#' || c == '?') {
      out.push_back({Tok::kDigit, std::string(1, c)});
      ++i;
    } else if (c == '.') {
      out.push_back({Tok::kDot, "."});
      ++i;
    } else if (c == ',') {
      out.push_back({Tok::kComma, ","});
      ++i;
    } else if (c == '%') {
      out.push_back({Tok::kPercent, "%"});
      ++i;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      out.push_back({Tok::kExp, std::string(1, s[i + 1])});
      i += 2;
    } else if (c == '@') {
      out.push_back({Tok::kAt, "@"});
      ++i;
    } else if (StartsNoCase(s, i, "general")) {
      out.push_back({Tok::kGeneral, ""});
      i += 7;
    } else if (StartsNoCase(s, i, "am/pm")) {
      out.push_back({Tok::kAmPm, "AM/PM"});
      i += 5;
    } else if (StartsNoCase(s, i, "a/p")) {
      out.push_back({Tok::kAmPm, "A/P"});
      i += 3;
    } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
      size_t j = i;
      while (j < s.size() && Lower(s[j]) == lc) ++j;
      out.push_back({Tok::kDate, std::string(j - i, lc)});
      i = j;
    } else {
      size_t n = Utf8CharLen(s, i);
      literal(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool HasKind(const std::vector<Token>& t, Tok kind) {
  for (const Token& k : t)
    if (k.kind == kind) return true;
  return false;
}

bool IsDateSection(const std::vector<Token>& t) {
  return HasKind(t, Tok::kDate) || HasKind(t, Tok::kElapsed) || HasKind(t, Tok::kAmPm);
}

// Excel's General: at most 11 characters, 10 significant digits.

}  // namespace mbtq::sheet::numfmt
