/*
 * Checks ComputeDefaultQuarter on the 15th of each month of 2023. The result is the quarter
 * holding the previous month, so January gives the last quarter of 2022 and April gives the first
 * quarter of 2023.
 */
#include "core/ledger/default_quarter.h"

#include <gtest/gtest.h>

namespace mbtq::ledger {
namespace {

TEST(DefaultQuarterTest, EveryMonthOf2023) {
  struct Case {
    int month;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {1, "2022-10-01", "2022-12-31"},  {2, "2023-01-01", "2023-03-31"},
      {3, "2023-01-01", "2023-03-31"},  {4, "2023-01-01", "2023-03-31"},
      {5, "2023-04-01", "2023-06-30"},  {6, "2023-04-01", "2023-06-30"},
      {7, "2023-04-01", "2023-06-30"},  {8, "2023-07-01", "2023-09-30"},
      {9, "2023-07-01", "2023-09-30"},  {10, "2023-07-01", "2023-09-30"},
      {11, "2023-10-01", "2023-12-31"}, {12, "2023-10-01", "2023-12-31"},
  };
  for (const Case& c : cases) {
    const QuarterRange q = ComputeDefaultQuarter({2023, c.month, 15});
    EXPECT_EQ(q.start, c.start) << c.month;
    EXPECT_EQ(q.end, c.end) << c.month;
  }
}

}  // namespace
}  // namespace mbtq::ledger
