// Dates and times of number formats, and serial day numbers of the 1900 date system.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/sheet/format/number_format.h"
#include "core/sheet/format/number_format_tokens.h"

namespace mbtq::sheet {
namespace numfmt {
namespace {

// English names; kDays is indexed from Sunday.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// Zero-pads to at least two digits.
std::string Pad2(long long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

}  // namespace

std::string FormatDateSection(double serial, const std::vector<Token>& t) {
  // Fractional seconds shown: digits after "s." in the picture.
  int frac_digits = 0;
  // Fraction digits are the digit placeholders right after "s." or an elapsed token and a dot;
  // "ss.00" gives 2.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if ((t[i].kind == Tok::kDate && t[i].text[0] == 's') || t[i].kind == Tok::kElapsed)
      if (t[i + 1].kind == Tok::kDot)
        for (size_t j = i + 2; j < t.size() && t[j].kind == Tok::kDigit; ++j) ++frac_digits;
  // Capped at milliseconds.
  frac_digits = std::min(frac_digits, 3);
  double unit = std::pow(10.0, frac_digits);
  // Rounding the whole serial once lets the carry reach minutes, hours and the day before
  // splitting. 0.99999999 with "hh:mm:ss" rounds to 86400 seconds, which is day 1 at 00:00:00.
  long long ticks = std::llround(serial * 86400.0 * unit);  // whole units of shown precision
  long long total_seconds = ticks / static_cast<long long>(unit);
  long long frac = ticks % static_cast<long long>(unit);
  long long days = total_seconds / 86400;
  long long sec_of_day = total_seconds % 86400;
  base::CivilDate date;
  // Only the day is taken from here; hour, minute and second come from sec_of_day.
  SerialToDate(static_cast<double>(days), &date);
  int hour = static_cast<int>(sec_of_day / 3600), minute = static_cast<int>(sec_of_day / 60 % 60),
      second = static_cast<int>(sec_of_day % 60);
  bool ampm = HasKind(t, Tok::kAmPm);

  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    switch (k.kind) {
      case Tok::kLiteral:
        out += k.text;
        break;
      case Tok::kElapsed: {
        // Elapsed tokens count from serial 0 rather than from midnight, so [h] on 1.5 shows 36.
        long long v = k.text[0] == 'h'   ? total_seconds / 3600
                      : k.text[0] == 'm' ? total_seconds / 60
                                         : total_seconds;
        // "[hh]", "[mm]" and "[ss]" pad to two digits.
        out += k.text.size() >= 2 ? Pad2(v) : std::to_string(v);
        break;
      }
      case Tok::kAmPm:
        // Hours below 12 show A or AM.
        out += k.text == "A/P" ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
        break;
      case Tok::kDate: {
        size_t n = k.text.size();
        char c = k.text[0];
        if (c == 'y') {
          // "y" and "yy" show the last two digits; three or more letters show the whole year.
          out += n <= 2 ? Pad2(date.year % 100) : std::to_string(date.year);
        } else if (c == 'd') {
          if (n == 1)
            out += std::to_string(date.day);
          else if (n == 2)
            out += Pad2(date.day);
          else {
            // Serial 2 gives (2 + 6) % 7 = 1, Monday. "ddd" keeps three letters, and four or more
            // give the full name.
            int wd =
                static_cast<int>((days + 6) % 7);  // serial 1 (1900-01-01) was a Sunday in Excel
            std::string name = kDays[wd];
            out += n == 3 ? name.substr(0, 3) : name;
          }
        } else if (c == 'h') {
          // With AM/PM, hours 0 and 12 both show as 12.
          int h = ampm ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
          out += n >= 2 ? Pad2(h) : std::to_string(h);
        } else if (c == 's') {
          out += n >= 2 ? Pad2(second) : std::to_string(second);
          // A dot after the seconds appends the rounded fraction, padded to frac_digits.
          if (frac_digits > 0 && i + 1 < t.size() && t[i + 1].kind == Tok::kDot) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%0*lld", frac_digits, frac);
            out += ".";
            out += buf;
            // Skipping these tokens keeps the kDot and kDigit cases from printing them again.
            i += 1 + frac_digits;  // the dot and its digits
          }
        } else if (c == 'm') {
          // Minutes right after hours or right before seconds.
          bool minutes = false;
          // An 'm' run means minutes when the nearest earlier date or elapsed token is an hour, or
          // the nearest later one is seconds. "h:mm" and "mm:ss" give minutes, and "mm/dd" gives
          // the month.
          for (size_t j = i; j-- > 0;) {
            if (t[j].kind == Tok::kDate || t[j].kind == Tok::kElapsed) {
              minutes = t[j].text[0] == 'h';
              break;
            }
          }
          for (size_t j = i + 1; !minutes && j < t.size(); ++j) {
            if (t[j].kind == Tok::kDate || t[j].kind == Tok::kElapsed) {
              minutes = t[j].text[0] == 's';
              break;
            }
          }
          if (minutes && n <= 2) {
            out += n == 2 ? Pad2(minute) : std::to_string(minute);
          } else if (n == 1) {
            out += std::to_string(date.month);
          } else if (n == 2) {
            out += Pad2(date.month);
          } else {
            // "mmm" gives three letters, "mmmmm" the first letter, and four letters or six and
            // more give the full name.
            std::string name = kMonths[date.month - 1];
            out += n == 3 ? name.substr(0, 3) : n == 5 ? name.substr(0, 1) : name;
          }
        }
        break;
      }
      case Tok::kDot:
        out += ".";
        break;
      case Tok::kDigit:
      case Tok::kComma:
        out += k.text;
        break;
      case Tok::kPercent:
        out += "%";
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace numfmt

// Serial 0 maps to day 0 of January 1900, and 60 to the 29 February that the system counts. Before
// 60 the days are added to 1899-12-31, so 1 is 1900-01-01. From 61 on they are added to
// 1899-12-30, so 61 is 1900-03-01.
bool SerialToDate(double serial, base::CivilDate* date) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return false;
  long long days = static_cast<long long>(std::floor(serial));
  // The time is rounded to milliseconds, and a round-up to a full day carries into `days`.
  long long ms = std::llround((serial - static_cast<double>(days)) * 86400000.0);
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  base::CivilDate d;
  if (days == 0) {
    d = {1900, 1, 0};
  } else if (days == 60) {
    d = {1900, 2, 29};
  } else {
    d = base::AddDays(base::CivilDate{1899, 12, days < 60 ? 31 : 30}, static_cast<int>(days));
  }
  d.hour = static_cast<int>(ms / 3600000);
  d.minute = static_cast<int>(ms / 60000 % 60);
  d.second = static_cast<int>(ms / 1000 % 60);
  d.millisecond = static_cast<int>(ms % 1000);
  *date = d;
  return true;
}

double DateToSerial(const base::CivilDate& date) {
  // Days are counted from 1899-12-30. 1900-01-01 counts 2 and drops to 1, while 1900-03-01 counts
  // 61 and stays.
  int days = base::DaysBetween(base::CivilDate{1899, 12, 30}, {date.year, date.month, date.day});
  if (days <= 60) days -= 1;  // before the 1900-02-29 that never was
  return days +
         (date.hour * 3600000.0 + date.minute * 60000.0 + date.second * 1000.0 + date.millisecond) /
             86400000.0;
}

}  // namespace mbtq::sheet
