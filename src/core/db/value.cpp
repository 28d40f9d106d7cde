/*
 * Converts the typed cells of in-memory datasets into text, numbers and calendar days, and decides
 * which declared column types are date types. ValueDate picks a date reading by the cell's
 * alternative: text goes through ParseDate, a real is a Julian day and an integer is Unix seconds,
 * and the last two both end in DateOfDays.
 */
#include "core/db/value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace mbtq::db {
namespace {

// A real cell minus this, floored, is a count of days since the Unix epoch: 2440588.0 gives 0.5,
// floored to 0, which is 1970-01-01.
constexpr double kUnixEpochJulianDay = 2440587.5;
constexpr int64_t kSecondsPerDay = 86400;

std::optional<Date> DateOfDays(int64_t days_since_epoch) {
  // Far outside the calendar the conversion would overflow; such values are no dates.
  if (days_since_epoch < -1000000 || days_since_epoch > 3000000) return std::nullopt;
  std::chrono::year_month_day ymd{
      std::chrono::sys_days{std::chrono::days{static_cast<int>(days_since_epoch)}}};
  return Date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
              static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Takes ASCII digits only and fails on empty text; ParseDate passes at most four digits, so the
// sum cannot overflow.
bool ParseDigits(std::string_view text, int* out) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *out = value;
  return !text.empty();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Folds ASCII letters up to the first '(' and then trims, so "datetime (6)" becomes "DATETIME" and
// matches.
bool IsDateType(std::string_view declared_type) {
  std::string upper;
  for (char c : declared_type) {
    if (c == '(') break;
    upper.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  }
  std::string_view type = TrimBlanks(upper);
  return type == "DATE" || type == "DATETIME" || type == "TIMESTAMP";
}

bool IsNull(const Value& value) { return std::holds_alternative<std::monostate>(value); }

std::string ValueText(const Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    return buffer;
  }
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* b = std::get_if<Blob>(&value)) return std::string(b->begin(), b->end());
  return {};
}

std::optional<double> ValueNumber(const Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) {
    std::string_view text = TrimBlanks(*s);
    // std::from_chars rejects a leading '+', so it is stripped here; the trimmed text must then be
    // read to its end, so "12abc" gives no number.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return number;
  }
  return std::nullopt;
}

std::optional<Date> ParseDate(std::string_view text) {
  text = TrimBlanks(text);
  // The separator at index 4 must repeat at index 7, and anything after index 9 must start with a
  // space or 'T': "2023/07/05 10:00" gives 2023-7-5.
  if (text.size() < 10) return std::nullopt;
  char sep = text[4];
  if ((sep != '-' && sep != '/') || text[7] != sep) return std::nullopt;
  if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
  Date date;
  if (!ParseDigits(text.substr(0, 4), &date.year) || !ParseDigits(text.substr(5, 2), &date.month) ||
      !ParseDigits(text.substr(8, 2), &date.day)) {
    return std::nullopt;
  }
  std::chrono::year_month_day ymd{std::chrono::year{date.year},
                                  std::chrono::month{static_cast<unsigned>(date.month)},
                                  std::chrono::day{static_cast<unsigned>(date.day)}};
  // Rejects days the calendar lacks, such as "2023-02-30", which the fixed-width digit checks let
  // through.
  if (!ymd.ok()) return std::nullopt;
  return date;
}

std::optional<Date> ValueDate(const Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return ParseDate(*s);
  if (const auto* d = std::get_if<double>(&value)) {
    if (!std::isfinite(*d)) return std::nullopt;
    return DateOfDays(static_cast<int64_t>(std::floor(*d - kUnixEpochJulianDay)));
  }
  if (const auto* i = std::get_if<int64_t>(&value)) {
    // Floors the division so negative seconds fall on the day before: -1 gives day -1
    // (1969-12-31), where plain / would give day 0.
    int64_t days = *i / kSecondsPerDay - (*i % kSecondsPerDay < 0 ? 1 : 0);
    return DateOfDays(days);
  }
  return std::nullopt;
}

std::string DateText(const Date& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  return buffer;
}

}  // namespace mbtq::db
