// Dates and times as the system writes them ("yyyy-mm-dd", "yyyymmdd", "hh:nn:ss.zzz", ...),
// in local time, with the month, quarter and year bounds that filing periods are made of.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace mbtq::base {

// A local calendar date with an optional time of day.
struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

using TimePoint = std::chrono::system_clock::time_point;
// Injectable "now" so that period logic can be tested on fixed dates; empty means the system.
using Clock = std::function<TimePoint()>;

CivilDate ToCivil(TimePoint t);
// Local time; an hour skipped by a daylight-saving change is moved on as the C library does.
TimePoint FromCivil(const CivilDate& date);
CivilDate LocalNow(const Clock& clock = {});
CivilDate Today(const Clock& clock = {});
// Today as "yyyy-mm-dd".
std::string TodayText(const Clock& clock = {});

// Delphi-like picture: yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s, zzz, z; "m"/"mm" right
// after an hour means minutes; text in single or double quotes and any other character is
// copied as it is. Letters are case-insensitive.
std::string FormatDate(const CivilDate& date, std::string_view format);
std::string FormatDate(TimePoint t, std::string_view format);

// Reads "yyyy-mm-dd", "yyyy/mm/dd", "yyyymmdd", each optionally followed by " hh:nn:ss" and
// ".zzz"; surrounding blanks are ignored. False for anything else or an impossible date.
bool ParseDate(std::string_view text, CivilDate* date);

bool IsValidDate(int year, int month, int day);
bool IsValidDate(const CivilDate& date);
int DaysInMonth(int year, int month);

// Period bounds of the date's month, quarter and year as "yyyy-mm-dd".
std::string MonthStart(const CivilDate& date);
std::string MonthEnd(const CivilDate& date);
std::string QuarterStart(const CivilDate& date);
std::string QuarterEnd(const CivilDate& date);
std::string YearStart(const CivilDate& date);
std::string YearEnd(const CivilDate& date);

// Calendar days from `from` to `to` (negative when `to` is earlier); times are ignored.
int DaysBetween(const CivilDate& from, const CivilDate& to);
// The date moved by whole days; the time of day is kept.
CivilDate AddDays(const CivilDate& date, int days);

}  // namespace mbtq::base
