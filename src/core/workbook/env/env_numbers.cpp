/*
 * Converts between sheet text and numbers for the environmental sheets. Parsing falls back to 0,
 * or to a given integer, and formatting rounds to 2 or 6 places. RoundHalfEven rounds on the
 * decimal digits of the shortest text rather than on the binary value, so ties are decided by the
 * digits the clerk sees.
 */
#include "core/workbook/env/env_numbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/base/decimal_text.h"

namespace mbtq::workbook {

double EnvNumber(std::string_view text) {
  double value = 0;
  return base::ParseNumber(text, &value) ? value : 0;
}

double EnvCellNumber(const sheet::Sheet& sheet, int row, int col) {
  if (row < 0 || col < 0) return 0;
  const sheet::Cell* cell = sheet.Find(row, col);
  if (cell == nullptr) return 0;
  // A number cell gives its stored value without formatting; any other cell goes through its
  // displayed text, so "12.5" reads 12.5 and "abc" reads 0.
  if (cell->type == sheet::CellType::kNumber) return cell->number;
  return EnvNumber(sheet.DisplayText(row, col));
}

int EnvInteger(std::string_view text, int fallback) {
  if (text.empty()) return fallback;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // A leading plus is dropped; "+" alone leaves an empty range and gives the fallback. "1.5" stops
  // at the point before the end and also gives the fallback.
  if (*first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last ? value : fallback;
}

std::string EnvAmountText(double x) { return base::FormatRounded(2, x); }

std::string EnvUnitsText(double x) { return base::FormatRounded(6, x); }

double RoundHalfEven(int n, double x) {
  if (!std::isfinite(x) || n < 0) return x;
  // The digits the clerk would read: the shortest text, not the binary value's expansion.
  char buffer[64];
  // to_chars without a precision gives the shortest text that reads back as x, so 0.025 becomes
  // "0.025".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  std::string text(buffer, written.ptr);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  const size_t point = text.find('.');
  std::string integer = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // With n decimals or fewer already, x is returned unchanged.
  if (fraction.size() <= static_cast<size_t>(n)) return x;

  const std::string rest = fraction.substr(static_cast<size_t>(n));
  fraction.resize(static_cast<size_t>(n));
  std::string digits = integer + fraction;
  // For 0.025 with n = 2: integer "0", fraction "02", rest "5", digits "002". The rest is exactly
  // a half and the last digit 2 is even, so nothing carries and the result is 0.02.
  bool up = rest[0] > '5';
  if (rest[0] == '5') {
    const bool beyond_half = rest.find_first_not_of('0', 1) != std::string::npos;
    const int last_digit = digits.empty() ? 0 : digits.back() - '0';
    up = beyond_half || last_digit % 2 == 1;
  }
  if (up) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  // The last n digits become the decimals again, and an empty integer part becomes "0".
  std::string rounded = digits.substr(0, digits.size() - static_cast<size_t>(n));
  if (rounded.empty()) rounded = "0";
  if (n > 0) rounded += "." + digits.substr(digits.size() - static_cast<size_t>(n));
  double value = 0;
  std::from_chars(rounded.data(), rounded.data() + rounded.size(), value);
  return negative ? -value : value;
}

}  // namespace mbtq::workbook
