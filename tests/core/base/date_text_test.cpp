/*
 * Tests date formatting, parsing, validity checks and day and period arithmetic, with local time
 * pinned to UTC+8. SetUp saves the TZ variable and replaces it, and TearDown puts it back, so
 * results do not depend on the machine's zone. Utc builds instants from UTC calendar fields, so
 * each expected local text is the UTC value shifted by eight hours.
 */
#include "core/base/date_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace mbtq::base {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Local time is fixed to UTC+8 without daylight saving, where the clerks are.
class DateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    // The POSIX TZ string "CST-8" means eight hours east of UTC, with no daylight-saving rule.
    setenv("TZ", "CST-8", 1);
    // tzset makes the C library read TZ again; without it, local-time conversions could still use
    // the old zone.
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      // When TZ was not set before, it is removed again rather than left as CST-8 for later tests.
      unsetenv("TZ");
    }
    tzset();
  }

  static TimePoint Utc(int y, unsigned m, unsigned d, std::chrono::milliseconds time) {
    // sys_days is midnight UTC of that day; `time` is added as an offset into the day.
    return TimePoint(sys_days(std::chrono::year(y) / m / d)) + time;
  }

 private:
  std::optional<std::string> saved_tz_;
};

TEST_F(DateTextTest, FormatPictures) {
  const CivilDate d{2024, 3, 5, 7, 8, 9, 45};
  struct Case {
    const char* format;
    const char* expected;
  };
  // "mm" means minutes right after an hour field ("hh:mm" gives 07:08) and months elsewhere. Text
  // in single or double quotes is copied as it is. Upper case works like lower case. "z" prints
  // the milliseconds without padding (45), while "zzz" pads them to three digits (045).
  const Case cases[] = {
      {"yyyy-mm-dd", "2024-03-05"},
      {"yyyymmdd", "20240305"},
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
      {"hh:nn:ss.zzz", "07:08:09.045"},
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 07:08:09.045"},
      {"yy/m/d h:n:s.z", "24/3/5 7:8:9.45"},
      {"YYYY-MM-DD HH:NN:SS", "2024-03-05 07:08:09"},
      {"hh:mm", "07:08"},  // minutes after an hour
      {"h:m", "7:8"},
      {"mm", "03"},
      {"hh 'mm' mm", "07 mm 08"},
      {"dd/mm/yyyy", "05/03/2024"},
      {"yyyy年mm月dd日", "2024年03月05日"},
      {"yyyy-mm-ddThh:nn:ss", "2024-03-05T07:08:09"},
      {"\"at\" hh", "at 07"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(d, c.format), c.expected) << c.format;
  }
}

TEST_F(DateTextTest, TimePointsAreShownInLocalTime) {
  const TimePoint t = Utc(2024, 3, 5, 123ms);
  // 00:00:00.123 UTC plus eight hours gives 08:00:00.123 local on the same day.
  EXPECT_EQ(FormatDate(t, "yyyy-mm-dd hh:nn:ss.zzz"), "2024-03-05 08:00:00.123");
  EXPECT_EQ(ToCivil(t), (CivilDate{2024, 3, 5, 8, 0, 0, 123}));
  EXPECT_EQ(FromCivil(CivilDate{2024, 3, 5, 8, 0, 0, 123}), t);
  // Before 1970 the milliseconds still count forward within their second.
  const TimePoint old = Utc(1969, 12, 31, 23h + 59min + 59s + 250ms);
  // The instant is 750 ms before the epoch. Eight hours later it is 07:59:59.250 local, so the
  // milliseconds are shown as 250 and not as a negative remainder.
  EXPECT_EQ(FormatDate(old, "yyyy-mm-dd hh:nn:ss.zzz"), "1970-01-01 07:59:59.250");
}

TEST_F(DateTextTest, TodayComesFromTheInjectedClock) {
  // 16:30 UTC on New Year's Eve is already the next year in UTC+8.
  const Clock clock = [] { return Utc(2024, 12, 31, 16h + 30min); };
  EXPECT_EQ(Today(clock), (CivilDate{2025, 1, 1}));
  EXPECT_EQ(TodayText(clock), "2025-01-01");
  EXPECT_EQ(LocalNow(clock), (CivilDate{2025, 1, 1, 0, 30, 0, 0}));
  // Without a clock the system's date is used.
  EXPECT_TRUE(IsValidDate(Today()));
}

TEST_F(DateTextTest, ParseDateForms) {
  struct Case {
    const char* text;
    std::optional<CivilDate> expected;
  };
  // Accepted forms are dashes, eight packed digits or slashes, with one- or two-digit month and
  // day. Surrounding spaces are trimmed. A time may follow, with optional seconds and a fraction,
  // where ".5" means 500 ms. Rejected are impossible dates and times, year 0, mixed separators,
  // trailing text and seven or nine packed digits.
  const Case cases[] = {
      {"2024-02-29", CivilDate{2024, 2, 29}},
      {"20240229", CivilDate{2024, 2, 29}},
      {"2024/02/29", CivilDate{2024, 2, 29}},
      {"2023/1/5", CivilDate{2023, 1, 5}},
      {" 2023-01-05 ", CivilDate{2023, 1, 5}},
      {"2023-01-05 23:59:59", CivilDate{2023, 1, 5, 23, 59, 59}},
      {"2023-01-05 08:30", CivilDate{2023, 1, 5, 8, 30}},
      {"2023-01-05 08:30:15.5", CivilDate{2023, 1, 5, 8, 30, 15, 500}},
      {"2023-01-05 08:30:15.123", CivilDate{2023, 1, 5, 8, 30, 15, 123}},
      {"2023-02-29", std::nullopt},
      {"20230229", std::nullopt},
      {"2023-13-01", std::nullopt},
      {"2023-00-10", std::nullopt},
      {"2023-04-31", std::nullopt},
      {"0000-01-01", std::nullopt},
      {"2023-01-05 24:00:00", std::nullopt},
      {"2023-01-05 12:60:00", std::nullopt},
      {"2023-01-05 12:00:60", std::nullopt},
      {"2023-01-05x", std::nullopt},
      {"2023-01/05", std::nullopt},
      {"2023010", std::nullopt},
      {"202301051", std::nullopt},
      {"abcd-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // The preset value is compared only when a parse succeeds.
    CivilDate parsed{1, 1, 1};
    EXPECT_EQ(ParseDate(c.text, &parsed), c.expected.has_value()) << c.text;
    if (c.expected) {
      EXPECT_EQ(parsed, *c.expected) << c.text;
    }
  }
}

TEST_F(DateTextTest, Validity) {
  struct Case {
    int y, m, d;
    bool valid;
  };
  // 2000 is a leap year because it divides by 400, and 1900 is not because it divides by 100 only.
  // Years must lie between 1 and 9999.
  const Case cases[] = {{2023, 2, 29, false}, {2024, 2, 29, true}, {2000, 2, 29, true},
                        {1900, 2, 29, false}, {2023, 4, 30, true}, {2023, 4, 31, false},
                        {2023, 12, 31, true}, {2023, 0, 1, false}, {2023, 1, 0, false},
                        {0, 1, 1, false},     {10000, 1, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(c.y, c.m, c.d), c.valid) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  // An out-of-range month gives 0 days instead of failing.
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST_F(DateTextTest, PeriodBounds) {
  struct Case {
    CivilDate date;
    const char* month_start;
    const char* month_end;
    const char* quarter_start;
    const char* quarter_end;
  };
  // Quarters run January to March, April to June, July to September and October to December, and
  // each end is that quarter's last calendar day.
  const Case cases[] = {
      {{2024, 2, 10}, "2024-02-01", "2024-02-29", "2024-01-01", "2024-03-31"},
      {{2023, 2, 10}, "2023-02-01", "2023-02-28", "2023-01-01", "2023-03-31"},
      {{2023, 5, 1}, "2023-05-01", "2023-05-31", "2023-04-01", "2023-06-30"},
      {{2023, 9, 15}, "2023-09-01", "2023-09-30", "2023-07-01", "2023-09-30"},
      {{2023, 11, 30}, "2023-11-01", "2023-11-30", "2023-10-01", "2023-12-31"},
      {{2023, 12, 31}, "2023-12-01", "2023-12-31", "2023-10-01", "2023-12-31"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonthStart(c.date), c.month_start);
    EXPECT_EQ(MonthEnd(c.date), c.month_end);
    EXPECT_EQ(QuarterStart(c.date), c.quarter_start);
    EXPECT_EQ(QuarterEnd(c.date), c.quarter_end);
    EXPECT_EQ(YearStart(c.date), std::to_string(c.date.year) + "-01-01");
    EXPECT_EQ(YearEnd(c.date), std::to_string(c.date.year) + "-12-31");
  }
}

TEST_F(DateTextTest, DayArithmetic) {
  // The result is the difference in day numbers, so 1 January to 31 December 2023 is 364.
  EXPECT_EQ(DaysBetween({2023, 1, 1}, {2023, 12, 31}), 364);
  EXPECT_EQ(DaysBetween({2024, 1, 1}, {2025, 1, 1}), 366);
  EXPECT_EQ(DaysBetween({2024, 3, 1}, {2024, 2, 28}), -2);
  // The time of day is ignored: two times on the same date are 0 days apart, whatever their order.
  EXPECT_EQ(DaysBetween({2024, 3, 1, 23, 59}, {2024, 3, 1, 0, 0}), 0);
  // AddDays keeps the time of day and handles leap days and year ends.
  EXPECT_EQ(AddDays({2024, 2, 28, 10, 5}, 1), (CivilDate{2024, 2, 29, 10, 5}));
  EXPECT_EQ(AddDays({2023, 12, 31}, 1), (CivilDate{2024, 1, 1}));
  EXPECT_EQ(AddDays({2023, 3, 1}, -1), (CivilDate{2023, 2, 28}));
}

}  // namespace
}  // namespace mbtq::base
