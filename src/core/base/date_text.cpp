/*
 * Moves between system-clock instants and local calendar fields through the C library's
 * localtime_r and mktime, and formats those fields with a Delphi-like picture. It also parses a
 * few fixed date forms. The period bounds and day arithmetic use the proleptic civil calendar of
 * std::chrono, so they ignore time zones entirely. The private helpers DateText and ReadNumber sit
 * under those public functions: the first writes "yyyy-mm-dd" through FormatDate, the second reads
 * the digit runs that ParseDate needs.
 */
#include "core/base/date_text.h"

#include <ctime>

namespace mbtq::base {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The sign comes before the zero padding and the width counts digits only, so -5 at width 2
// becomes "-05".
void AppendNumber(std::string& out, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  if (static_cast<int>(digits.size()) < width) {
    out.append(static_cast<size_t>(width) - digits.size(), '0');
  }
  out += digits;
}

// The date must be valid for std::chrono; the time fields are ignored.
sys_days ToSysDays(const CivilDate& d) {
  return sys_days(std::chrono::year(d.year) / std::chrono::month(static_cast<unsigned>(d.month)) /
                  std::chrono::day(static_cast<unsigned>(d.day)));
}

CivilDate FromSysDays(sys_days day) {
  std::chrono::year_month_day ymd(day);
  CivilDate d;
  d.year = static_cast<int>(ymd.year());
  d.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  d.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return d;
}

std::string DateText(int year, int month, int day) {
  CivilDate d;
  d.year = year;
  d.month = month;
  d.day = day;
  return FormatDate(d, "yyyy-mm-dd");
}

// Reads 1 to `max` digits (at least `min`) at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, size_t min, size_t max, int* value) {
  // Reading stops after `max` digits, which lets the compact form "20240315" split into 4, 2 and 2
  // digits.
  size_t start = pos;
  int result = 0;
  while (pos < text.size() && pos - start < max && IsDigit(text[pos])) {
    result = result * 10 + (text[pos] - '0');
    ++pos;
  }
  // On failure `*value` is left unchanged, though `pos` has moved past any digits read.
  if (pos - start < min) return false;
  *value = result;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

CivilDate ToCivil(TimePoint t) {
  // Floor rather than truncation keeps the milliseconds non-negative before the epoch: -0.5 s
  // gives -1 s plus 500 ms.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(t - seconds);
  const std::time_t time = static_cast<std::time_t>(seconds.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&time, &tm);
  CivilDate d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.millisecond = static_cast<int>(millis.count());
  return d;
}

TimePoint FromCivil(const CivilDate& date) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = date.hour;
  tm.tm_min = date.minute;
  tm.tm_sec = date.second;
  // With -1, mktime decides from the zone rules whether daylight saving applies; it also
  // normalizes out-of-range fields.
  tm.tm_isdst = -1;
  const std::time_t time = std::mktime(&tm);
  return std::chrono::system_clock::from_time_t(time) + std::chrono::milliseconds(date.millisecond);
}

CivilDate LocalNow(const Clock& clock) {
  // An empty Clock falls back to the system clock.
  return ToCivil(clock ? clock() : std::chrono::system_clock::now());
}

CivilDate Today(const Clock& clock) {
  CivilDate now = LocalNow(clock);
  // Only the date is kept; the time fields stay zero.
  return CivilDate{now.year, now.month, now.day};
}

std::string TodayText(const Clock& clock) { return FormatDate(Today(clock), "yyyy-mm-dd"); }

std::string FormatDate(const CivilDate& date, std::string_view format) {
  std::string out;
  char last_letter = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Quoted text is copied without its quotes, and an unclosed quote runs to the end of the
    // picture.
    if (c == '\'' || c == '"') {
      size_t close = format.find(c, i + 1);
      if (close == std::string_view::npos) close = format.size();
      out += format.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (!IsLetter(c)) {
      out.push_back(c);
      ++i;
      continue;
    }
    char token = Lower(c);
    // A run is a stretch of the same letter in either case, so "YYyy" is one four-letter year.
    size_t run = 1;
    while (i + run < format.size() && Lower(format[i + run]) == token) ++run;
    // As in Delphi, "m" directly after an hour (separators aside) is the minute.
    if (token == 'm' && last_letter == 'h') token = 'n';
    // Separators and quoted text do not reset last_letter, which is why "hh:mm" yields minutes.
    switch (token) {
      case 'y':
        // "y" or "yy" gives the year modulo 100 and three or more letters give the full year: 2024
        // gives "24" or "2024".
        if (run <= 2) {
          AppendNumber(out, date.year % 100, 2);
        } else {
          AppendNumber(out, date.year, 4);
        }
        break;
      case 'm':
        AppendNumber(out, date.month, run >= 2 ? 2 : 1);
        break;
      case 'd':
        AppendNumber(out, date.day, run >= 2 ? 2 : 1);
        break;
      case 'h':
        AppendNumber(out, date.hour, run >= 2 ? 2 : 1);
        break;
      case 'n':
        AppendNumber(out, date.minute, run >= 2 ? 2 : 1);
        break;
      case 's':
        AppendNumber(out, date.second, run >= 2 ? 2 : 1);
        break;
      case 'z':
        // "z" and "zz" print the milliseconds unpadded; "zzz" pads them to three digits.
        AppendNumber(out, date.millisecond, run >= 3 ? 3 : 1);
        break;
      // Letters with no meaning are copied, yet they still set last_letter, so in "hxm" the "m" is
      // a month.
      default:
        out += format.substr(i, run);
        break;
    }
    last_letter = token;
    i += run;
  }
  return out;
}

std::string FormatDate(TimePoint t, std::string_view format) {
  return FormatDate(ToCivil(t), format);
}

bool ParseDate(std::string_view text, CivilDate* date) {
  text = TrimBlanks(text);
  CivilDate d;
  size_t pos = 0;
  if (!ReadNumber(text, pos, 4, 4, &d.year)) return false;
  // The same separator must appear twice: "2024-03/15" fails.
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '/')) {
    const char sep = text[pos++];
    if (!ReadNumber(text, pos, 1, 2, &d.month)) return false;
    if (pos >= text.size() || text[pos] != sep) return false;
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, &d.day)) return false;
  } else {
    // Without separators the month and day each need exactly two digits.
    if (!ReadNumber(text, pos, 2, 2, &d.month)) return false;
    if (!ReadNumber(text, pos, 2, 2, &d.day)) return false;
  }
  if (pos < text.size()) {
    // A time part must follow at least one space; outer blanks were already trimmed.
    if (text[pos] != ' ') return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadNumber(text, pos, 1, 2, &d.hour)) return false;
    if (pos >= text.size() || text[pos++] != ':') return false;
    if (!ReadNumber(text, pos, 2, 2, &d.minute)) return false;
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadNumber(text, pos, 2, 2, &d.second)) return false;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        const size_t start = pos;
        if (!ReadNumber(text, pos, 1, 3, &d.millisecond)) return false;
        // The fraction is scaled to milliseconds: ".5" gives 500 and ".05" gives 50.
        for (size_t n = pos - start; n < 3; ++n) d.millisecond *= 10;
      }
    }
    if (pos != text.size()) return false;
    if (d.hour > 23 || d.minute > 59 || d.second > 59) return false;
  }
  // This check rejects impossible days such as 2023-02-29.
  if (!IsValidDate(d)) return false;
  if (date) *date = d;
  return true;
}

int DaysInMonth(int year, int month) {
  // An invalid month gives 0 days, so IsValidDate rejects every day of it.
  if (month < 1 || month > 12) return 0;
  const auto last = std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                    std::chrono::last;
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidDate(const CivilDate& date) { return IsValidDate(date.year, date.month, date.day); }

std::string MonthStart(const CivilDate& date) { return DateText(date.year, date.month, 1); }

std::string MonthEnd(const CivilDate& date) {
  return DateText(date.year, date.month, DaysInMonth(date.year, date.month));
}

std::string QuarterStart(const CivilDate& date) {
  // Month 8 gives (8 - 1) / 3 * 3 + 1 = 7, so the quarter starts in July.
  return DateText(date.year, (date.month - 1) / 3 * 3 + 1, 1);
}

std::string QuarterEnd(const CivilDate& date) {
  // Month 8 gives 9, so QuarterEnd of 2024-08-10 is "2024-09-30".
  const int month = (date.month - 1) / 3 * 3 + 3;
  return DateText(date.year, month, DaysInMonth(date.year, month));
}

std::string YearStart(const CivilDate& date) { return DateText(date.year, 1, 1); }

std::string YearEnd(const CivilDate& date) { return DateText(date.year, 12, 31); }

int DaysBetween(const CivilDate& from, const CivilDate& to) {
  return static_cast<int>((ToSysDays(to) - ToSysDays(from)).count());
}

CivilDate AddDays(const CivilDate& date, int days_to_add) {
  CivilDate moved = FromSysDays(ToSysDays(date) + days(days_to_add));
  moved.hour = date.hour;
  moved.minute = date.minute;
  moved.second = date.second;
  moved.millisecond = date.millisecond;
  return moved;
}

}  // namespace mbtq::base
