/*
 * Covers the period helpers. ProposedPeriod gives the month before the clock's date,
 * BoundedSpinValue reads spin-box text clamped to a range, and PeriodText joins the year and a
 * zero-padded month.
 */
#include "core/collect/report_period.h"

#include <gtest/gtest.h>

namespace mbtq::collect {
namespace {

TEST(ReportPeriodTest, ProposesTheMonthBeforeToday) {
  struct Case {
    int y, m, d, year, month;
  } cases[] = {{2023, 1, 15, 2022, 12}, {2022, 10, 1, 2022, 9}, {2024, 3, 31, 2024, 2}};
  for (const Case& c : cases) {
    const base::Clock clock = [c] { return base::FromCivil({c.y, c.m, c.d, 12, 0, 0, 0}); };
    const YearMonth got = ProposedPeriod(clock);
    EXPECT_EQ(got.year, c.year) << c.y << "-" << c.m;
    EXPECT_EQ(got.month, c.month) << c.y << "-" << c.m;
  }
}

TEST(ReportPeriodTest, SpinValuesAreBounded) {
  const std::pair<const char*, int> years[] = {
      {"2022", 2022}, {"1999", 2000},   {"2101", 2100}, {"abc", 2000},
      {"", 2000},     {" 2050 ", 2050}, {"-5", 2000},   {"99999999999999999999", 2100}};
  for (const auto& [text, value] : years)
    EXPECT_EQ(BoundedSpinValue(text, 2000, 2100), value) << text;
  EXPECT_EQ(BoundedSpinValue("0", 1, 12), 1);
  EXPECT_EQ(BoundedSpinValue("13", 1, 12), 12);
}

TEST(ReportPeriodTest, PeriodTextHasTwoDigitMonth) {
  EXPECT_EQ(PeriodText(2022, 9), "202209");
  EXPECT_EQ(PeriodText(2022, 12), "202212");
}

}  // namespace
}  // namespace mbtq::collect
