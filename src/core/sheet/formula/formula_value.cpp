/*
 * Converts and compares cell values as formulas need them. Text becomes a number through
 * ParsePlainNumber, which drops the sign "+" and "," groups before std::from_chars; TextToNumber
 * adds percent and date handling on top. NumberToText writes at most 15 significant digits. The
 * To* functions turn failed conversions into #VALUE! and pass error values through. CompareValues
 * orders values by type and then by value, and text compares by case-folded code points.
 */
#include "core/sheet/formula/formula_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/base/case_fold.h"
#include "core/base/date_text.h"
#include "core/sheet/format/number_format.h"

namespace mbtq::sheet {
namespace {

constexpr std::array<std::string_view, 7> kErrorCodes = {
    kErrorNull, kErrorDiv0, kErrorValue, kErrorRef, kErrorName, kErrorNum, kErrorNA};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Digits with an optional fraction and exponent; "," groups of three in the integer part.
bool ParsePlainNumber(std::string_view text, double* x) {
  // The number is rebuilt without "+" and "," for from_chars, which accepts neither.
  std::string clean;
  clean.reserve(text.size());
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') clean.push_back('-');
    ++i;
  }
  if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
  int group = -1;  // digits since the last ","; -1 before any ","
  for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ','); ++i) {
    if (text[i] == ',') {
      // A "," may not come first, right after the "-", or after a group of other than three
      // digits. Digits before the first "," are not counted.
      if (clean.empty() || clean.back() == '-' || (group >= 0 && group != 3)) return false;
      group = 0;
      continue;
    }
    if (group >= 0) ++group;
    clean.push_back(text[i]);
  }
  // The last group must also be complete: "1,234.5" passes as 1234.5, while "1,23" fails.
  if (group >= 0 && group != 3) return false;
  // The fraction and exponent pass through unchanged; from_chars must consume all of it, so any
  // trailing text fails.
  clean.append(text.substr(i));
  double value = 0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) {
    return false;
  }
  *x = value;
  return true;
}

}  // namespace

bool IsErrorCode(std::string_view text, std::string* canonical) {
  for (std::string_view code : kErrorCodes) {
    if (EqualsTextNoCase(text, code)) {
      if (canonical) *canonical = std::string(code);
      return true;
    }
  }
  return false;
}

CellValue NumberResult(double x) {
  if (!std::isfinite(x)) return ErrorValue(kErrorNum);
  return CellValue::Number(x == 0 ? 0.0 : x);  // no "-0"
}

// Rounds to 15 significant digits through "%.14e" and drops trailing zeros. Exponents from -9 to
// 14 are written in plain notation, others in E notation. Examples: 1234.5 gives digits 12345 with
// exponent 3 and prints "1234.5"; 0.001 prints "0.001"; 100 prints "100"; 1e15 prints "1E+15".
std::string NumberToText(double x) {
  if (!std::isfinite(x)) return std::string(kErrorNum);
  if (x == 0) return "0";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", x);
  std::string_view text(buffer);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= -9 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      // Exponent -3 puts two zeros between "0." and the digits.
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
      out += digits;
      out.append(static_cast<size_t>(exponent + 1) - digits.size(), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(exponent + 1));
      out += '.';
      out += digits.substr(static_cast<size_t>(exponent + 1));
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  out += exp_text;
  return out;
}

bool TextToNumber(std::string_view text, double* x) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  // A percent suffix divides by 100, and blanks may stand before the "%": "50 %" is 0.5.
  if (text.back() == '%') {
    double value = 0;
    if (!ParsePlainNumber(TrimBlanks(text.substr(0, text.size() - 1)), &value)) return false;
    *x = value / 100;
    return true;
  }
  if (ParsePlainNumber(text, x)) return true;
  base::CivilDate date;
  // Dates are tried only for texts of at least eight bytes, and dates with years before 1900 do
  // not convert.
  if (text.size() >= 8 && base::ParseDate(text, &date)) {
    if (date.year < 1900) return false;
    *x = DateToSerial(date);
    return true;
  }
  return false;
}

bool ToNumber(const CellValue& v, double* x, CellValue* error) {
  switch (v.type) {
    case CellType::kEmpty:
      *x = 0;
      return true;
    case CellType::kNumber:
    // Booleans are read from their number field.
    case CellType::kBoolean:
      *x = v.number;
      return true;
    case CellType::kText:
      // Text that does not convert gives #VALUE!, while an error value passes through unchanged.
      if (TextToNumber(v.text, x)) return true;
      *error = ErrorValue(kErrorValue);
      return false;
    case CellType::kError:
      *error = v;
      return false;
  }
  return false;
}

bool ToBoolean(const CellValue& v, bool* b, CellValue* error) {
  switch (v.type) {
    case CellType::kEmpty:
      *b = false;
      return true;
    case CellType::kNumber:
    case CellType::kBoolean:
      *b = v.number != 0;
      return true;
    case CellType::kText:
      // Only the words TRUE and FALSE convert, in any case; numeric text such as "1" gives
      // #VALUE!.
      if (EqualsTextNoCase(v.text, "TRUE") || EqualsTextNoCase(v.text, "FALSE")) {
        *b = EqualsTextNoCase(v.text, "TRUE");
        return true;
      }
      *error = ErrorValue(kErrorValue);
      return false;
    case CellType::kError:
      *error = v;
      return false;
  }
  return false;
}

std::string ToText(const CellValue& v) {
  switch (v.type) {
    case CellType::kEmpty:
      return {};
    case CellType::kNumber:
      return NumberToText(v.number);
    case CellType::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case CellType::kText:
    case CellType::kError:
      return v.text;
  }
  return {};
}

// Compares folded code points one at a time; when one text is a prefix of the other, the shorter
// sorts first.
int CompareTextNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t ca = base::FoldCodePoint(base::NextCodePoint(a, &i));
    const char32_t cb = base::FoldCodePoint(base::NextCodePoint(b, &j));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Returns -1, 0 or 1. Numbers rank below text, and text below Booleans. An empty value takes the
// other side's type and compares as 0 or as empty text: empty against "a" gives -1, empty against
// 0 gives 0, and two empties compare as numbers.
int CompareValues(const CellValue& a, const CellValue& b) {
  const auto rank = [](CellType t) {
    return t == CellType::kText ? 1 : t == CellType::kBoolean ? 2 : 0;
  };
  CellType ta = a.type;
  CellType tb = b.type;
  if (ta == CellType::kEmpty) ta = tb == CellType::kEmpty ? CellType::kNumber : tb;
  if (tb == CellType::kEmpty) tb = ta;
  if (rank(ta) != rank(tb)) return rank(ta) < rank(tb) ? -1 : 1;
  if (ta == CellType::kText) {
    return CompareTextNoCase(a.type == CellType::kEmpty ? std::string_view() : a.text,
                             b.type == CellType::kEmpty ? std::string_view() : b.text);
  }
  const double x = a.type == CellType::kEmpty ? 0 : a.number;
  const double y = b.type == CellType::kEmpty ? 0 : b.number;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace mbtq::sheet
