/*
 * Checks a typed number's shape with PlainNumber before converting it with std::from_chars.
 * Leading spaces, letters, a second point or a lone sign therefore all give the fallback.
 */
#include "core/pickers/number_text.h"

#include <charconv>
#include <string>

namespace mbtq::pickers {
namespace {

// Sign, digits and at most `points` decimal points, at least one digit.
bool PlainNumber(std::string_view text, int points) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && points > 0) {
      --points;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

int IntTextOr(std::string_view text, int fallback) {
  if (!PlainNumber(text, 0)) return fallback;
  // from_chars takes no leading '+'. The shape check has already ensured a digit is present, so
  // front() is valid.
  if (text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value outside the int range also gives the fallback.
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

double DecimalTextOr(std::string_view text, double fallback) {
  if (!PlainNumber(text, 1)) return fallback;
  if (text.front() == '+') text.remove_prefix(1);
  // from_chars (locale-free) wants a digit before the point.
  const bool negative = text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  std::string copy = negative ? "-" : "";
  // So ".5" becomes "0.5", and "-.5" becomes "-0.5".
  if (digits.front() == '.') copy += '0';
  copy += digits;
  double value = 0;
  const auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  return error == std::errc() && end == copy.data() + copy.size() ? value : fallback;
}

}  // namespace mbtq::pickers
