/*
 * Checks how environmental sources are chosen for a form and period. FilterEnvSources keeps copies
 * of the sources whose pollutant category and calculation method suit the form code.
 * SourceInPeriod tests a record's validity window against the period widened to whole months, and
 * SourceValidOn tests it against a single day. An injected Clock fixes "now", so unreadable start
 * dates give repeatable results.
 */
#include "core/pickers/env_source_filter.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mbtq::pickers {
namespace {

using base::Json;

// A clock frozen at 10:30 on the given day.
base::Clock FixedClock(int year, int month, int day) {
  return [=] { return base::FromCivil(base::CivilDate{year, month, day, 10, 30}); };
}

// A minimal source record whose validity defaults to a window from 2020 to 2099.
Json Source(const char* id, const char* category, const char* method,
            const char* from = "2020-01-01", const char* to = "2099-12-31") {
  return Json{{"唯一编号", id},
              {"污染物类别", category},
              {"排放量计算方法", method},
              {"有效期起", from},
              {"有效期止", to}};
}

TEST(EnvSourceFilterTest, EachFormTakesItsCategoriesAndMethods) {
  const Json sources = Json::array({
      Source("w1", "W", "1"),
      Source("a2", "a", "2"),
      Source("s3", "S", "1"),
      Source("n4", "N", "3"),
      Source("w5", "W", "5"),
      Source("s5", "s", "5"),
      Source("x6", "X", "1"),
      Source("nomethod", "A", ""),
  });
  struct Case {
    const char* sbbddm;
    std::vector<std::string> ids;
  };
  // In this table, the form code and the category match regardless of letter case, and the
  // method-5 sources go to hbscycsjsb alone. An empty method does not keep a category-A source out
  // of hbsdqsjsb. An unknown or empty form code keeps nothing.
  const Case cases[] = {
      {"hbsdqsjsb", {"w1", "a2", "nomethod"}},
      {"HBSGFJSB", {"s3"}},
      {"hbszcjsb", {"n4"}},
      {"hbscycsjsb", {"w5", "s5"}},
      {"hbsother", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const Json kept = FilterEnvSources(sources, c.sbbddm, "2024-01-01", "2024-03-31");
    std::vector<std::string> ids;
    for (const Json& record : kept) ids.push_back(record["唯一编号"]);
    EXPECT_EQ(ids, c.ids) << c.sbbddm;
  }
  // Copies, not the list's own records.
  Json kept = FilterEnvSources(sources, "hbszcjsb", "2024-01-01", "2024-03-31");
  kept[0]["唯一编号"] = "changed";
  EXPECT_EQ(sources[3]["唯一编号"], "n4");
  // A source list that is a JSON object rather than an array yields nothing.
  EXPECT_TRUE(FilterEnvSources(Json::object(), "hbszcjsb", "2024-01-01", "2024-03-31").empty());
}

TEST(EnvSourceFilterTest, InPeriodRunsFromTheFirstToTheLastDayOfThePeriodsMonths) {
  struct Case {
    const char* sssq_q;
    const char* sssq_z;
    const char* from;
    const char* to;
    base::Clock clock;
    bool in;
  };
  const base::Clock feb = FixedClock(2024, 2, 15);
  const base::Clock later = FixedClock(2030, 5, 1);
  // A source counts when its window overlaps the widened period, with both ends inclusive.
  // Starting on 2024-03-31 or ending on 2024-01-01 is in; starting 2024-04-01 or ending 2023-12-31
  // is out. For 2024-01-15 to 2024-02-10 the range runs from 2024-01-01 to 2024-02-29, the leap
  // day.
  const Case cases[] = {
      {"2024-01-01", "2024-03-31", "2024-03-31", "2099-12-31", feb, true},
      {"2024-01-01", "2024-03-31", "2024-04-01", "2099-12-31", feb, false},
      {"2024-01-01", "2024-03-31", "2020-01-01", "2024-01-01", feb, true},
      {"2024-01-01", "2024-03-31", "2020-01-01", "2023-12-31", feb, false},
      // Mid-month period texts still cover their whole months.
      {"2024-01-15", "2024-02-10", "2024-02-29", "2099-12-31", feb, true},
      {"2024-01-15", "2024-02-10", "2020-01-01", "2024-01-02", feb, true},
      {"2024-01-15", "2024-02-10", "2024-03-01", "2099-12-31", feb, false},
      // An unreadable start is now; an unreadable end the zero date.
      {"2024-01-01", "2024-03-31", "unknown", "2099-12-31", feb, true},
      {"2024-01-01", "2024-03-31", "", "2099-12-31", later, false},
      {"2024-01-01", "2024-03-31", "2020-01-01", "", feb, false},
      // Slashes parse; a period that does not parse takes nothing.
      {"2024/01/01", "2024/03/31", "2024/03/31", "2024/03/31", feb, true},
      {"", "2024-03-31", "2020-01-01", "2099-12-31", feb, false},
      {"2024-01-01", "soon", "2020-01-01", "2099-12-31", feb, false},
  };
  // With the feb clock, an unreadable start reads as 2024-02-15 and lies inside the quarter. With
  // the later clock it reads as 2030-05-01 and does not.
  for (const Case& c : cases) {
    const Json record = Source("n", "N", "1", c.from, c.to);
    EXPECT_EQ(SourceInPeriod(record, c.sssq_q, c.sssq_z, c.clock), c.in)
        << c.sssq_q << " " << c.sssq_z << " " << c.from << " " << c.to;
  }
}

TEST(EnvSourceFilterTest, ValidOnADayWithItsDefaults) {
  const base::CivilDate day{2024, 2, 1};
  const base::Clock feb = FixedClock(2024, 2, 15);
  const base::Clock jan = FixedClock(2024, 1, 15);
  // A window that starts and ends on the day itself is valid. A start after the day, or an end
  // before it, is not.
  EXPECT_TRUE(SourceValidOn(Source("n", "N", "1", "2024-02-01", "2024-02-01"), day, feb));
  EXPECT_FALSE(SourceValidOn(Source("n", "N", "1", "2024-02-02", "2099-12-31"), day, feb));
  EXPECT_FALSE(SourceValidOn(Source("n", "N", "1", "2020-01-01", "2024-01-31"), day, feb));
  EXPECT_FALSE(SourceValidOn(Source("n", "N", "1", "x", "2099-12-31"), day, feb));  // now: later
  // With the January clock, the unreadable start reads as 2024-01-15, which is before the day, so
  // the record is valid.
  EXPECT_TRUE(SourceValidOn(Source("n", "N", "1", "x", "2099-12-31"), day, jan));
  EXPECT_FALSE(SourceValidOn(Source("n", "N", "1", "2020-01-01", "x"), day, feb));
  // DateOr accepts months and days without leading zeros, but not day-first dotted text, which
  // returns the fallback.
  EXPECT_EQ(DateOr("2024-5-6", ZeroDate()), (base::CivilDate{2024, 5, 6}));
  EXPECT_EQ(DateOr("6.5.2024", ZeroDate()), ZeroDate());
}

}  // namespace
}  // namespace mbtq::pickers
