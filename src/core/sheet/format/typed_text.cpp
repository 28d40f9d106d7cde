/*
 * Decides the value a cell gets from typed text. Empty input is empty, an "@" format keeps text,
 * and TRUE or FALSE in any case become Booleans. Otherwise the trimmed text may become a number
 * after a trailing '%' and a leading '+' are dropped and valid group separators are removed. Every
 * failed check returns the untrimmed typed text as text.
 */
#include "core/sheet/format/typed_text.h"

#include <algorithm>
#include <charconv>

#include "core/base/text_utils.h"
#include "core/sheet/format/number_format.h"

namespace mbtq::sheet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "1,234,567.5" without its group separators; false when the commas are not groups of three.
bool DropGroupSeparators(std::string* s) {
  // The first group may hold 1 to 3 digits, and later groups exactly 3, all before any point or
  // exponent. "1,234" passes, while "12,34" and "1234,567" fail.
  if (s->find(',') == std::string::npos) return true;
  size_t start = (*s)[0] == '-' || (*s)[0] == '+' ? 1 : 0;
  size_t end = s->find_first_of(".eE", start);
  if (end == std::string::npos) end = s->size();
  std::string out = s->substr(0, start);
  int run = 0;
  bool first_group = true;
  for (size_t i = start; i < end; ++i) {
    char c = (*s)[i];
    if (c == ',') {
      if (run == 0 || (first_group ? run > 3 : run != 3)) return false;
      first_group = false;
      run = 0;
      continue;
    }
    if (!IsDigit(c)) return false;
    out += c;
    ++run;
  }
  if (!first_group && run != 3) return false;
  *s = out + s->substr(end);
  return true;
}

}  // namespace

CellValue ValueFromTypedText(const std::string& typed, const Style& style) {
  if (typed.empty()) return CellValue::Empty();
  // Only the exact code "@" forces text.
  if (StyleFormatCode(style) == "@") return CellValue::Text(typed);
  std::string t = base::Trim(typed);
  // Input that trims to nothing stays as typed.
  if (t.empty()) return CellValue::Text(typed);
  std::string upper = base::ToUpperAscii(t);
  if (upper == "TRUE") return CellValue::Boolean(true);
  if (upper == "FALSE") return CellValue::Boolean(false);

  std::string n = t;
  // "12%" keeps the digits "12", and the number is divided by 100 at the end.
  bool percent = n.back() == '%';
  if (percent) n.pop_back();
  if (!n.empty() && n[0] == '+') n.erase(0, 1);
  if (n.empty() || !DropGroupSeparators(&n)) return CellValue::Text(typed);
  // Only digits, one sign, a point and an exponent ("inf" and "nan" stay text).
  if (n.find_first_not_of("0123456789.eE+-") != std::string::npos ||
      n.find_first_of("0123456789") == std::string::npos)
    return CellValue::Text(typed);
  size_t lead = n[0] == '-' ? 1 : 0;
  // Codes such as "001" or an 18-digit identity number would lose digits as numbers.
  if (n.size() > lead + 1 && n[lead] == '0' && IsDigit(n[lead + 1])) return CellValue::Text(typed);
  size_t mantissa_end = n.find_first_of("eE");
  int digits = 0;
  bool significant = false;
  // Only the mantissa counts, starting at its first non-zero digit; "0.000123" has 3 digits.
  for (size_t i = lead; i < std::min(mantissa_end, n.size()); ++i) {
    if (!IsDigit(n[i])) continue;
    significant = significant || n[i] != '0';
    if (significant) ++digits;
  }
  if (digits > 15) return CellValue::Text(typed);
  double value = 0;
  // from_chars must consume the whole string, so "1.2.3" and "1e" stay text.
  auto r = std::from_chars(n.data(), n.data() + n.size(), value);
  if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return CellValue::Text(typed);
  return CellValue::Number(percent ? value / 100 : value);
}

}  // namespace mbtq::sheet
