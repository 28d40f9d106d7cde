/*
 * Formats doubles by taking their shortest scientific text from to_chars, shifting its digits into
 * integer and fraction strings, and rounding half away from zero on those decimal digits. Because
 * rounding works on the shortest text rather than on the binary value, 2.675 rounds to "2.68".
 * FormatRounded trims trailing zeros, RoundDecimals parses that text back, and FormatNumber lays
 * the same digits into a simple "0#.," picture with literal text around it.
 */
#include "core/base/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace mbtq::base {
namespace {

// Enough decimals to keep every digit of a double's shortest text (down to 5e-324).
constexpr int kAllDecimals = 400;

// A number as decimal digits, already rounded to `fraction.size()` decimals.
struct Digits {
  bool negative = false;
  std::string integer;   // no leading zeros; empty for zero
  std::string fraction;  // exactly the decimals asked for
};

bool IsZero(const Digits& d) {
  return std::all_of(d.integer.begin(), d.integer.end(), [](char c) { return c == '0'; }) &&
         std::all_of(d.fraction.begin(), d.fraction.end(), [](char c) { return c == '0'; });
}

// Adds one unit in the last place of integer + fraction.
void RoundUp(Digits& d) {
  // The carry runs from the last decimal leftwards, so integer "99" with fraction "9" becomes
  // "100" and "0".
  for (size_t i = d.fraction.size(); i-- > 0;) {
    if (d.fraction[i] != '9') {
      ++d.fraction[i];
      return;
    }
    d.fraction[i] = '0';
  }
  for (size_t i = d.integer.size(); i-- > 0;) {
    if (d.integer[i] != '9') {
      ++d.integer[i];
      return;
    }
    d.integer[i] = '0';
  }
  // Every integer digit was a nine, so a new leading digit is needed.
  d.integer.insert(d.integer.begin(), '1');
}

// x (finite) from its shortest decimal text, rounded half away from zero to `decimals`.
Digits ToDigits(double x, int decimals) {
  // The scientific form gives one digit before the point and a signed exponent: 1234.5 gives
  // "1.2345e+03".
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));

  Digits d;
  if (text.starts_with('-')) {
    d.negative = true;
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  std::string mantissa;
  for (char c : text.substr(0, e)) {
    if (c != '.') mantissa.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(e + 1);
  if (exp_text.starts_with('+')) exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  // The decimal point sits after `point` digits of the mantissa.
  const int point = exponent + 1;
  const int length = static_cast<int>(mantissa.size());
  std::string fraction;
  // The point sits after exponent + 1 mantissa digits: "12345" with exponent 3 splits as "1234"
  // and "5", while 0.125 ("1.25e-01") gives point 0 and fraction "125".
  if (point <= 0) {
    fraction = std::string(static_cast<size_t>(-point), '0') + mantissa;
  } else if (point >= length) {
    d.integer = mantissa + std::string(static_cast<size_t>(point - length), '0');
  } else {
    d.integer = mantissa.substr(0, static_cast<size_t>(point));
    fraction = mantissa.substr(static_cast<size_t>(point));
  }

  // Negative decimal counts are treated as zero.
  const size_t keep = static_cast<size_t>(std::max(decimals, 0));
  // Only the first dropped digit decides; since the sign is already removed, this rounds half away
  // from zero.
  const bool up = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  d.fraction = std::move(fraction);
  if (up) RoundUp(d);

  // Zero's mantissa "0" leaves an empty integer, which the callers print as "0".
  size_t first = d.integer.find_first_not_of('0');
  d.integer.erase(0, first == std::string::npos ? d.integer.size() : first);
  // A value that rounds to zero loses its sign, so no "-0" appears.
  if (IsZero(d)) d.negative = false;
  return d;
}

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

// Commas go before each remaining group of three: "1234567" becomes "1,234,567".
std::string GroupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

std::string FormatRounded(int n, double x) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  Digits d = ToDigits(x, n);
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
  // Trailing zeros were dropped just before, so FormatRounded(2, 1.5) gives "1.5".
  std::string text = d.negative ? "-" : "";
  text += d.integer.empty() ? "0" : d.integer;
  if (!d.fraction.empty()) text += "." + d.fraction;
  return text;
}

double RoundDecimals(int n, double x) {
  if (!std::isfinite(x)) return x;
  const std::string text = FormatRounded(n, x);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Six decimals at most, with trailing zeros dropped.
std::string NumberText(double x) { return FormatRounded(6, x); }

bool ParseNumber(std::string_view text, double* value) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    // Commas are removed wherever they stand, so "1,2,3" reads as 123.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') continue;
    clean.push_back(c);
  }
  std::string_view number = clean;
  // from_chars takes no "+"; a second sign after it must still fail.
  if (number.starts_with('+')) {
    number.remove_prefix(1);
    if (number.starts_with('-') || number.starts_with('+')) return false;
  }
  if (number.empty()) return false;
  double parsed = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  // Any leftover character fails, and so do out-of-range values and the "inf" and "nan" texts that
  // from_chars accepts.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(parsed)) {
    return false;
  }
  if (value) *value = parsed;
  return true;
}

std::string FormatNumber(double x, std::string_view pattern) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  // Only the first of "positive;negative;zero" sections is supported.
  pattern = pattern.substr(0, pattern.find(';'));
  const size_t start = pattern.find_first_of("0#.");
  // A pattern with no placeholder is copied as literal text; only an empty pattern prints the
  // number itself, with every decimal.
  if (start == std::string_view::npos) {
    if (pattern.empty()) return FormatRounded(kAllDecimals, x);
    return std::string(pattern);
  }
  // The picture is the first run of "0#.,"; the text before it is the prefix and the text after it
  // the suffix.
  size_t stop = pattern.find_first_not_of("0#.,", start);
  if (stop == std::string_view::npos) stop = pattern.size();
  const std::string_view prefix = pattern.substr(0, start);
  const std::string_view picture = pattern.substr(start, stop - start);
  const std::string_view suffix = pattern.substr(stop);

  const size_t dot = picture.find('.');
  const std::string_view int_part = picture.substr(0, dot);
  const std::string_view frac_part =
      dot == std::string_view::npos ? std::string_view() : picture.substr(dot + 1);
  const bool thousands = int_part.find(',') != std::string_view::npos;
  // Each "0" in the integer part is a required digit, so "000" turns 5 into "005".
  const size_t min_int = static_cast<size_t>(std::count(int_part.begin(), int_part.end(), '0'));
  size_t max_frac = 0;
  size_t min_frac = 0;
  for (char c : frac_part) {
    if (c == '0' || c == '#') ++max_frac;
    // The minimum number of decimals runs to the last "0": "0.0#" keeps one or two decimals, and
    // "0.#0" always keeps two.
    if (c == '0') min_frac = max_frac;
  }

  Digits d = ToDigits(x, static_cast<int>(max_frac));
  while (d.fraction.size() > min_frac && d.fraction.back() == '0') d.fraction.pop_back();
  std::string integer = d.integer;
  if (integer.size() < min_int) integer.insert(0, min_int - integer.size(), '0');
  if (thousands) integer = GroupThousands(integer);
  std::string number = integer;
  if (!d.fraction.empty()) number += "." + d.fraction;
  // An all-"#" picture can leave both parts empty for zero, which then prints "0".
  if (number.empty()) number = "0";

  // The sign comes before the prefix: -5 with "$0" gives "-$5".
  std::string text = d.negative ? "-" : "";
  text += prefix;
  text += number;
  text += suffix;
  return text;
}

}  // namespace mbtq::base
