/*
 * Checks how rows saved for an earlier period are carried onto the current one. MapEarlierRows
 * shifts each row's month by the distance from the row's period start to the current start. It
 * drops rows that fall outside the period or have no fitting source, and returns the rest as
 * SyInfo/Data pairs in input order. Sources are matched by 唯一编号 through FindSourceRecord, and
 * month texts are read by MonthNumber.
 */
#include "core/pickers/earlier_rows.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mbtq::pickers {
namespace {

using base::Json;

// Two sources, so a match has to go by 唯一编号: a decoy first, then U1 with the case's validity
// window.
Json Sources(const char* from, const char* to) {
  return Json::array({Json{{"唯一编号", "other"}, {"有效期起", "2000-01-01"}},
                      Json{{"唯一编号", "U1"}, {"有效期起", from}, {"有效期止", to}}});
}

TEST(EarlierRowsTest, MonthsMapOntoThePeriodOrTheRowIsDropped) {
  struct Case {
    const char* name;
    const char* sssq_q;
    const char* sssq_z;
    const char* row_q;
    const char* row_z;
    const char* month;  // nullptr: the row has no month
    bool last_month;
    const char* from;
    std::optional<std::string> mapped;  // the row's month afterwards; "-" removed; none: dropped
  };
  // Worked example: a row for Oct–Dec 2024 moved onto Jan–Mar 2025 shifts by three months, so
  // November becomes February ("2"). Moved from Aug–Oct onto November 2024, October lands on
  // January 2025, outside the one-month period, and is dropped. A source starting 2025-02-02 loses
  // the row mapped to February but keeps the one mapped to March.
  const Case cases[] = {
      {"Oct–Dec onto Jan–Mar, November", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31",
       "11", false, "2020-01-01", "2"},
      {"December", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31", "12", false,
       "2020-01-01", "3"},
      {"October", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31", "10", false, "2020-01-01",
       "1"},
      {"past December into the next year, outside November", "2024-11-01", "2024-11-30",
       "2024-08-01", "2024-10-31", "10", false, "2020-01-01", std::nullopt},
      {"into the next year inside the period", "2024-11-01", "2025-01-31", "2024-08-01",
       "2024-10-31", "10", false, "2020-01-01", "1"},
      {"a source starting after the first day", "2025-01-01", "2025-03-31", "2024-10-01",
       "2024-12-31", "11", false, "2025-02-02", std::nullopt},
      {"the same source one month later", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31",
       "12", false, "2025-02-02", "3"},
      {"unreadable earlier start: offset 3", "2025-01-01", "2025-06-30", "earlier", "2024-12-31",
       "12", false, "2020-01-01", "4"},
      {"offset 3 beyond the period", "2025-01-01", "2025-03-31", "", "2024-12-31", "1", false,
       "2020-01-01", std::nullopt},
      {"a month before the earlier start", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31",
       "9", false, "2020-01-01", std::nullopt},
      {"a month that is no number", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31", "十一",
       false, "2020-01-01", std::nullopt},
      {"no month", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31", nullptr, false,
       "2020-01-01", std::nullopt},
      {"last month: November dropped", "2025-01-01", "2025-03-31", "2024-10-01", "2024-12-31", "11",
       true, "2020-01-01", std::nullopt},
      {"last month: December kept without its month", "2025-01-01", "2025-03-31", "2024-10-01",
       "2024-12-31", "12", true, "2020-01-01", "-"},
      {"last month: source not valid on the end day", "2025-01-01", "2025-03-31", "2024-10-01",
       "2024-12-31", "12", true, "2025-01-01", std::nullopt},
  };
  for (const Case& c : cases) {
    Json row{{"唯一编号", "U1"}, {"ssq_q", c.row_q}, {"ssq_z", c.row_z}, {"1", "S1"}};
    if (c.month) row["2"] = c.month;
    // With last_month set, only a row landing on the period's last month survives, and its month
    // member is removed. Other members such as "1" are copied into Data unchanged.
    const Json chosen = MapEarlierRows(Json::array({row}), Sources(c.from, "2099-12-31"),
                                       c.last_month, c.sssq_q, c.sssq_z);
    // Each case passes a single row, so a dropped row leaves the result empty.
    if (!c.mapped) {
      EXPECT_TRUE(chosen.empty()) << c.name << " " << chosen.dump();
      continue;
    }
    ASSERT_EQ(chosen.size(), 1u) << c.name;
    EXPECT_EQ(chosen[0]["SyInfo"]["唯一编号"], "U1") << c.name;
    EXPECT_EQ(chosen[0]["Data"]["1"], "S1") << c.name;
    if (*c.mapped == "-") {
      EXPECT_FALSE(chosen[0]["Data"].contains("2")) << c.name;
    } else {
      EXPECT_EQ(chosen[0]["Data"]["2"], *c.mapped) << c.name;
    }
  }
}

TEST(EarlierRowsTest, RowsFindTheirSourceDepthFirstAndKeepTheirOrder) {
  // B exists both nested under A's 子 member and as a top-level record. The search goes
  // depth-first, so the nested one is found before the outer one.
  const Json sources = Json::parse(R"([
    {"唯一编号":"A","有效期起":"2020-01-01","有效期止":"2099-12-31",
     "子":{"唯一编号":"B","有效期起":"2020-01-01","有效期止":"2099-12-31"}},
    {"唯一编号":"B","层":"outer"},
    {"唯一编号":"C","有效期起":"2020-01-01","有效期止":"2099-12-31"}])");
  EXPECT_EQ(FindSourceRecord(sources, "B"), &sources[0]["子"]);
  EXPECT_EQ(FindSourceRecord(sources, "C"), &sources[2]);
  EXPECT_EQ(FindSourceRecord(sources, "D"), nullptr);
  // D has no source and is dropped, while C and B keep their input order. B's month text carries
  // spaces, which are trimmed, so " 11 " maps to "2".
  const Json rows = Json::parse(R"([
    {"唯一编号":"C","ssq_q":"2024-10-01","ssq_z":"2024-12-31","2":"10"},
    {"唯一编号":"D","ssq_q":"2024-10-01","ssq_z":"2024-12-31","2":"10"},
    {"唯一编号":"B","ssq_q":"2024-10-01","ssq_z":"2024-12-31","2":" 11 "}])");
  const Json chosen = MapEarlierRows(rows, sources, false, "2025-01-01", "2025-03-31");
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0]["Data"]["唯一编号"], "C");
  EXPECT_EQ(chosen[0]["Data"]["2"], "1");
  EXPECT_EQ(chosen[1]["SyInfo"], sources[0]["子"]);
  EXPECT_EQ(chosen[1]["Data"]["2"], "2");
  // MonthNumber gives 0 for text that is not a plain whole number, as with "7.0".
  EXPECT_EQ(MonthNumber(" 7 "), 7);
  EXPECT_EQ(MonthNumber("7.0"), 0);
}

}  // namespace
}  // namespace mbtq::pickers
