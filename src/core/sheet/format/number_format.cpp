/*
 * Turns cell values into display text by number format codes. A code is split into sections, and
 * each section is tokenized by the numfmt helpers. FormatNumberByCode picks a section by sign and
 * zero, then routes it to date formatting, literal-only output, General text or
 * FormatNumberSection. FormatNumberSection builds a digit picture from the tokens and lets
 * base::FormatNumber fill it. FormatValue dispatches on the value type, and the cell helpers fetch
 * the code from the style first.
 */
#include "core/sheet/format/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/sheet/format/number_format_tokens.h"

namespace mbtq::sheet {
namespace {

using namespace numfmt;

// Magnitudes of 1e11 or more, or below 1e-9, go to scientific notation. Other values round to
// about ten significant digits: 1234.5678 has 4 integer digits and gets 6 decimals, and 0.5 gets
// 9.
std::string GeneralText(double x) {
  if (!std::isfinite(x)) return "#NUM!";
  double a = std::fabs(x);
  if (a == 0) return "0";
  if (a >= 1e11 || a < 1e-9) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5E", x);
    // "1.23450E+11" -> "1.2345E+11"
    std::string s = buf;
    size_t e = s.find('E');
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
    int ev = std::atoi(exp.c_str());
    char ebuf[16];
    // The exponent is rewritten with an explicit sign and at least two digits.
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", ev < 0 ? '-' : '+', std::abs(ev));
    return mant + ebuf;
  }
  int int_digits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 0;
  int decimals = a >= 1 ? std::max(0, 10 - int_digits) : 9;
  return base::FormatRounded(decimals, x);
}

// `x` arrives non-negative from FormatNumberByCode; `minus` asks for a leading '-' instead.
std::string FormatNumberSection(double x, const std::vector<Token>& t, bool minus) {
  int percents = 0;
  // first_digit left at t.size() means the section has no digit placeholder.
  size_t first_digit = t.size(), last_digit = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Tok::kPercent) ++percents;
    if (t[i].kind == Tok::kDigit) {
      first_digit = std::min(first_digit, i);
      last_digit = i;
    }
  }
  // Each '%' multiplies once, so "0%%" scales by 10000.
  for (int i = 0; i < percents; ++i) x *= 100;
  // General without digit placeholders keeps only its literals and percent signs around the
  // General text.
  if (HasKind(t, Tok::kGeneral) && first_digit == t.size()) {
    std::string out = minus ? "-" : "";
    for (const Token& k : t) {
      if (k.kind == Tok::kLiteral) out += k.text;
      if (k.kind == Tok::kGeneral) out += GeneralText(x);
      if (k.kind == Tok::kPercent) out += "%";
    }
    return out;
  }
  // The picture: mantissa integer part, fraction, exponent digits.
  std::string int_pic, frac_pic;
  int exp_digits = 0;
  char exp_sign = 0;
  bool in_frac = false, in_exp = false;
  int scale_commas = 0;
  // The scan runs one token past the last digit, so a comma right after the integer digits is
  // still counted in scale_commas.
  for (size_t i = first_digit; i < t.size() && i <= last_digit + 1; ++i) {
    const Token& k = t[i];
    if (k.kind == Tok::kDigit) {
      // '?' is treated as '#' in the picture.
      char d = k.text[0] == '?' ? '#' : k.text[0];
      if (in_exp)
        ++exp_digits;
      else if (in_frac)
        frac_pic += d;
      else {
        // Commas followed by another integer digit are grouping and go into the picture. In
        // "#,##0," the first comma groups, and the trailing one is left to divide x by 1000.
        int_pic += std::string(scale_commas, ',');  // commas between digits group
        scale_commas = 0;
        int_pic += d;
      }
    } else if (k.kind == Tok::kComma && !in_frac && !in_exp) {
      ++scale_commas;
    } else if (k.kind == Tok::kDot && !in_exp) {
      in_frac = true;
    } else if (k.kind == Tok::kExp) {
      in_exp = true;
      exp_sign = k.text[0];
    }
  }
  // Commas right after the integer digits scale by thousands.
  for (int i = 0; i < scale_commas; ++i) x /= 1000;
  // A section such as ".00" has no integer digits and gets the picture "#.00".
  std::string pic = int_pic.empty() ? "#" : int_pic;
  if (!frac_pic.empty()) pic += "." + frac_pic;

  std::string number;
  if (in_exp) {
    int exponent = 0;
    if (x != 0) {
      exponent = static_cast<int>(std::floor(std::log10(x)));
      int int_count = 0;
      for (char c : int_pic) int_count += c != ',';
      // Several integer placeholders round the exponent down to a multiple of their count: 12345
      // with "##0.0E+0" has exponent 4, which becomes 3, giving mantissa 12.345.
      if (int_count > 1)
        exponent = static_cast<int>(std::floor(exponent / double(int_count))) * int_count;
      double m = x / std::pow(10.0, exponent);
      number = base::FormatNumber(m, pic);
      // With "0.00E+0", 9.996 first formats as "10.00". The exponent is bumped, and the mantissa
      // is reformatted as 1.00.
      if (number.rfind("10", 0) == 0 && int_count <= 1) {  // 9.99 rounded up to 10.0
        ++exponent;
        number = base::FormatNumber(x / std::pow(10.0, exponent), pic);
      }
    } else {
      number = base::FormatNumber(0, pic);
    }
    char buf[16];
    // The exponent is padded to the placeholders after E, from 1 to 5 digits, so "0.00E+00" writes
    // "E+05". Negative exponents always get '-', and '+' appears only when the code wrote E+.
    std::snprintf(buf, sizeof buf, "%0*d", std::clamp(exp_digits, 1, 5), std::abs(exponent));
    number += "E";
    if (exponent < 0)
      number += "-";
    else if (exp_sign == '+')
      number += "+";
    number += buf;
  } else {
    number = base::FormatNumber(x, pic);
  }

  std::string out = minus ? "-" : "";
  // The number goes where the first digit placeholder stood. Digits and commas are not copied
  // again, and a dot is copied only when the section has no digits.
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    if (i == first_digit) out += number;
    if (k.kind == Tok::kLiteral) out += k.text;
    if (k.kind == Tok::kPercent) out += "%";
    if (k.kind == Tok::kDot && first_digit == t.size()) out += ".";
  }
  return out;
}

// '@' becomes the text and literals stay, while every other token is dropped.
std::string FormatTextSection(const std::string& text, const std::vector<Token>& t) {
  std::string out;
  for (const Token& k : t) {
    if (k.kind == Tok::kAt)
      out += text;
    else if (k.kind == Tok::kLiteral)
      out += k.text;
  }
  return out;
}

}  // namespace

std::string_view StyleFormatCode(const Style& style) {
  if (!style.num_fmt.empty()) return style.num_fmt;
  std::string_view builtin = BuiltinNumberFormat(style.num_fmt_id);
  return builtin.empty() ? std::string_view("General") : builtin;
}

bool IsDateFormat(std::string_view code) {
  for (std::string_view s : SplitSections(code))
    if (IsDateSection(Tokenize(s))) return true;
  return false;
}

std::string FormatNumberByCode(double x, std::string_view code) {
  if (!std::isfinite(x)) return "#NUM!";
  std::vector<std::string_view> sections = SplitSections(code);
  // A section that is a text section ("@") doesn't apply to numbers.
  std::vector<std::vector<Token>> numeric;
  for (std::string_view s : sections) {
    std::vector<Token> t = Tokenize(s);
    // Text sections (with '@', no digit and no date part) are left out, so the remaining sections
    // are indexed without them.
    if (HasKind(t, Tok::kAt) && !HasKind(t, Tok::kDigit) && !IsDateSection(t)) continue;
    numeric.push_back(std::move(t));
  }
  // A code made only of text sections shows numbers as General.
  if (numeric.empty()) return GeneralText(x);
  const std::vector<Token>* t = &numeric[0];
  bool minus = false;
  double v = x;
  // With two or more sections, a negative number uses the second with its absolute value and no
  // added sign. A third section takes zero, and with a single section a negative gets a leading
  // '-'.
  if (x < 0 && numeric.size() >= 2) {
    t = &numeric[1];
    v = -x;
  } else if (x == 0 && numeric.size() >= 3) {
    t = &numeric[2];
  } else if (x < 0) {
    minus = true;
    v = -x;
  }
  // An empty chosen section shows nothing; "0;;" hides negatives and zeros.
  if (t->empty()) return {};
  if (IsDateSection(*t)) {
    // The bounds match those SerialToDate accepts.
    if (x < 0 || x >= 2958466) return GeneralText(x);  // Excel shows ####### here
    return FormatDateSection(x, *t);
  }
  // In "0;\"none\"" a negative shows "none".
  if (!HasKind(*t, Tok::kDigit) && !HasKind(*t, Tok::kGeneral)) {
    // Only literals: the section replaces the number.
    return FormatTextSection("", *t);
  }
  std::string text = FormatNumberSection(v, *t, minus);
  return text;
}

std::string FormatValue(const CellValue& value, std::string_view code) {
  switch (value.type) {
    case CellType::kEmpty:
      return {};
    case CellType::kNumber:
      return FormatNumberByCode(value.number, code);
    case CellType::kBoolean:
      return value.boolean() ? "TRUE" : "FALSE";
    case CellType::kError:
      return value.text;
    case CellType::kText: {
      std::vector<std::string_view> sections = SplitSections(code);
      std::string_view text_section;
      // A fourth section is always the text section; otherwise the last section holding '@' is
      // used, and without one the text shows unchanged.
      if (sections.size() >= 4)
        text_section = sections[3];
      else
        for (std::string_view s : sections)
          if (HasKind(Tokenize(s), Tok::kAt)) text_section = s;
      if (text_section.empty()) return value.text;
      return FormatTextSection(value.text, Tokenize(text_section));
    }
  }
  return {};
}

std::string CellDisplayText(const Cell& cell, const Style& style) {
  return FormatValue(cell.value(), StyleFormatCode(style));
}

std::string CellPlainText(const Cell& cell, const Style& style) {
  // Numbers ignore the format here and use base::NumberText.
  if (cell.type == CellType::kNumber) return base::NumberText(cell.number);
  return CellDisplayText(cell, style);
}

}  // namespace mbtq::sheet
