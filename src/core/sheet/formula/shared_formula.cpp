/*
 * Rewrites a formula's A1 references for a cell shifted by (dr, dc), scanning it once from left to
 * right. Quoted texts and sheet names, bracketed parts, numbers with exponents, function names and
 * sheet prefixes are copied unchanged. Any other word is tried first as a whole-column or
 * whole-row span by MoveLine, then as one reference by ParsePart. A parsed Part is moved by Move,
 * checked by Valid and written back by Write.
 */
#include "core/sheet/formula/shared_formula.h"

#include "core/sheet/cell_address.h"

namespace mbtq::sheet {
namespace {

bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of one formula word; '$' and '.' keep $A$1 and 1.5 whole, and every byte of a
// multi-byte UTF-8 character counts.
bool IsNameChar(char c) {
  return IsAlpha(c) || IsDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
  bool abs_col = false, abs_row = false;
  int col = -1, row = -1;  // -1: not present
};

// "$A$1", "A1", "$A", "A", "$1", "1" (letters 1-3, digits up to the row limit).
bool ParsePart(std::string_view s, Part* p, bool want_col, bool want_row) {
  // Either half may be skipped, so with want_col alone "A" parses; the text must be used up
  // entirely, so "A1x" fails.
  size_t i = 0;
  *p = Part{};
  if (want_col) {
    if (i < s.size() && s[i] == '$') {
      p->abs_col = true;
      ++i;
    }
    size_t start = i;
    while (i < s.size() && IsAlpha(s[i])) ++i;
    p->col = ColumnIndex(s.substr(start, i - start));
    if (p->col < 0) return false;
  }
  if (want_row) {
    if (i < s.size() && s[i] == '$') {
      p->abs_row = true;
      ++i;
    }
    size_t start = i;
    long long r = 0;
    while (i < s.size() && IsDigit(s[i])) {
      r = r * 10 + (s[i] - '0');
      // Checked at each digit, so a long run of digits stops before it can overflow.
      if (r > kMaxRows) return false;
      ++i;
    }
    // Row 0 and a missing row number fail; rows are stored 0-based, "A7" giving row 6.
    if (i == start || r == 0) return false;
    p->row = static_cast<int>(r - 1);
  }
  return i == s.size();
}

void Move(Part* p, int dr, int dc) {
  // Only present, relative coordinates shift: "$A1" moved by (2, 3) keeps column A and becomes
  // "$A3".
  if (p->col >= 0 && !p->abs_col) p->col += dc;
  if (p->row >= 0 && !p->abs_row) p->row += dr;
}

bool Valid(const Part& p, bool want_col, bool want_row) {
  return (!want_col || (p.col >= 0 && p.col < kMaxColumns)) &&
         (!want_row || (p.row >= 0 && p.row < kMaxRows));
}

std::string Write(const Part& p) {
  std::string out;
  if (p.col >= 0) {
    if (p.abs_col) out += '$';
    out += ColumnName(p.col);
  }
  if (p.row >= 0) {
    if (p.abs_row) out += '$';
    out += std::to_string(p.row + 1);
  }
  return out;
}

// Whole columns ("A:C") or whole rows ("1:3"); false when the words are neither.
bool MoveLine(std::string_view first, std::string_view second, int dr, int dc, std::string* out) {
  // Columns are tried first, then rows; "A1:B2" fails both, since each half must be only letters
  // or only digits, and is then handled as two single references.
  for (bool cols : {true, false}) {
    Part a, b;
    if (ParsePart(first, &a, cols, !cols) && ParsePart(second, &b, cols, !cols)) {
      Move(&a, dr, dc);
      Move(&b, dr, dc);
      if (Valid(a, cols, !cols) && Valid(b, cols, !cols))
        *out += Write(a) + ":" + Write(b);
      else
        *out += "#REF!";
      return true;
    }
  }
  return false;
}

}  // namespace

std::string OffsetFormula(std::string_view f, int dr, int dc) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      // Text or quoted sheet name; a doubled quote stands for itself.
      size_t j = i + 1;
      while (j < f.size()) {
        if (f[j] == c) {
          if (j + 1 < f.size() && f[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unterminated quote copies the rest of the formula.
      j = std::min(j + 1, f.size());
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (c == '[') {
      // depth counts nested brackets, so "[a[b]c]" is copied whole; an unbalanced '[' copies to
      // the end.
      size_t j = i, depth = 0;
      for (; j < f.size(); ++j) {
        if (f[j] == '[') ++depth;
        if (f[j] == ']' && --depth == 0) break;
      }
      j = std::min(j + 1, f.size());
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    if (!IsNameChar(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < f.size() && IsNameChar(f[j])) ++j;
    std::string_view word = f.substr(i, j - i);
    // A number such as 1.5E+3 keeps its exponent sign and digits.
    if (IsDigit(c) && j < f.size() && (f[j] == '+' || f[j] == '-') &&
        (word.back() == 'E' || word.back() == 'e')) {
      // '+' and '-' end a word, so the exponent sign and its digits are taken here and never read
      // as a separate word.
      ++j;
      while (j < f.size() && IsDigit(f[j])) ++j;
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    // A word before '(' is a function name and one before '!' a sheet name; both are kept, so
    // "LOG10(" is not read as a reference.
    bool function = j < f.size() && f[j] == '(';
    bool sheet = j < f.size() && f[j] == '!';
    if (function || sheet) {
      out.append(word);
      i = j;
      continue;
    }
    if (j < f.size() && f[j] == ':') {
      size_t k = j + 1;
      while (k < f.size() && IsNameChar(f[k])) ++k;
      if (MoveLine(word, f.substr(j + 1, k - j - 1), dr, dc, &out)) {
        i = k;
        continue;
      }
    }
    Part p;
    if (ParsePart(word, &p, true, true)) {
      Move(&p, dr, dc);
      // Example: "B2" moved by (-2, 0) would reach row -1 and is written as "#REF!".
      out += Valid(p, true, true) ? Write(p) : "#REF!";
    } else {
      out.append(word);
    }
    i = j;
  }
  return out;
}

}  // namespace mbtq::sheet
