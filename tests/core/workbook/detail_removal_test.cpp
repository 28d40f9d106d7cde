/*
 * Checks that removing detail 序号 numbers deletes every matching row from the settlement and
 * counterparty detail sheets and drops those numbers from the session's detail cache. The fixture
 * opens the "yhslfsycj" report. FillDetails writes tagged rows, and Rows reads them back as
 * "序号/tag" strings, so a test sees both which rows went and the order of the rest. Each table case
 * resets the book and installs a fresh cache holding five numbers per kind. It then calls
 * RemoveLinkedDetails and checks the rows left, the cache keys, the "now" flag and sheet
 * protection.
 */
#include "core/workbook/book/detail_removal.h"
#include "core/base/json.h"
#include "core/workbook/book/book_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;
using Column = std::vector<std::string>;

class DetailRemovalTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    // A fatal failure in the base setup ends SetUp here, so Open does not add a second failure on
    // top of it.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Open(book_, "yhslfsycj"));
  }

  sheet::Sheet& SheetNamed(std::string_view caption) {
    sheet::Sheet* sheet = book_.Book()->FindSheet(caption);
    EXPECT_NE(sheet, nullptr) << caption;
    return *sheet;
  }

  // Detail rows from row 2: column A the 序号, column B a tag naming the row.
  void FillDetails(std::string_view caption, const Column& numbers) {
    sheet::Sheet& sheet = SheetNamed(caption);
    for (size_t i = 0; i < numbers.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      sheet.SetText(row, 0, numbers[i]);
      // The tags r0, r1, … follow the input order, so each surviving row can be traced back to its
      // input position.
      sheet.SetText(row, 1, "r" + std::to_string(i));
    }
  }

  // "序号/tag" of each row from row 2 down to the last used row.
  Column Rows(std::string_view caption) {
    const sheet::Sheet& sheet = SheetNamed(caption);
    Column rows;
    const sheet::Range used = sheet.UsedRange();
    // The walk stops at UsedRange().bottom. An invalid range, as on an empty sheet, gives no rows.
    // A row blank in both A and B is skipped, so removed rows leave no trace in the result.
    for (int row = 1; used.IsValid() && row <= used.bottom; ++row) {
      const std::string a = sheet.DisplayText(row, 0);
      const std::string b = sheet.DisplayText(row, 1);
      if (!a.empty() || !b.empty()) rows.push_back(a + "/" + b);
    }
    return rows;
  }

  // Builds one kind's cache entry: "now" set to "0", an empty "row", and a key "val<n>" holding
  // "[]" for each number n.
  static Json CacheOf(const Column& numbers) {
    Json kind{{"now", "0"}, {"row", ""}};
    for (const std::string& n : numbers) kind["val" + n] = "[]";
    return kind;
  }

  // Lists the numbers still cached for one kind by stripping the "val" prefix from every key that
  // starts with it.
  static Column CacheKeys(const Json& kind) {
    Column keys;
    for (const auto& [key, value] : kind.items())
      if (key.rfind("val", 0) == 0) keys.push_back(key.substr(3));
    return keys;
  }

  // Built with two null arguments and opened in SetUp.
  ReportBook book_{nullptr, nullptr};
};

TEST_F(DetailRemovalTest, EveryRowOfTheNumbersGoesFromTheSheetsTheModeNames) {
  struct Case {
    const char* name;
    Column settlements;
    Column counterparties;
    Column numbers;
    const char* mode;
    Column settlements_left;
    Column counterparties_left;
    Column settlement_cache_left;
    Column counterparty_cache_left;
  };
  // In "blocks in order", 3 and 4 go from both sheets. Settlements keep 1/r0, 1/r1 and 5/r5,
  // counterparties keep only 6/r3, and both caches lose val3 and val4. "split blocks" shows that
  // matching rows need not be next to each other. Mode "sjjsxx" removes only settlement rows and
  // only the settlement cache entry. Mode "slrxx" removes from both sheets and both caches. A
  // number that no row holds is still dropped from both caches.
  const Case cases[] = {
      {"blocks in order",
       {"1", "1", "3", "3", "4", "5"},
       {"3", "4", "4", "6"},
       {"3", "4"},
       "all",
       {"1/r0", "1/r1", "5/r5"},
       {"6/r3"},
       {"1", "5", "6"},
       {"1", "5", "6"}},
      {"split blocks",
       {"3", "1", "3", "4", "2", "4"},
       {"4", "6", "3", "4"},
       {"3", "4"},
       "all",
       {"1/r1", "2/r4"},
       {"6/r1"},
       {"1", "5", "6"},
       {"1", "5", "6"}},
      {"settlements only",
       {"3", "3", "4"},
       {"3", "4"},
       {"3"},
       "sjjsxx",
       {"4/r2"},
       {"3/r0", "4/r1"},
       {"1", "4", "5", "6"},
       {"1", "3", "4", "5", "6"}},
      {"counterparty mode cleans both",
       {"3", "4"},
       {"3", "4"},
       {"4"},
       "slrxx",
       {"3/r0"},
       {"3/r0"},
       {"1", "3", "5", "6"},
       {"1", "3", "5", "6"}},
      {"whole numbers only, blanks around",
       {"13", " 3 ", "31", "3"},
       {"30"},
       {"3"},
       "all",
       {"13/r0", "31/r2"},
       {"30/r0"},
       {"1", "4", "5", "6"},
       {"1", "4", "5", "6"}},
      {"no rows of the number",
       {"1"},
       {"2"},
       {"9"},
       "all",
       {"1/r0"},
       {"2/r0"},
       {"1", "3", "4", "5", "6"},
       {"1", "3", "4", "5", "6"}},
  };
  // Each case starts from a freshly reset book and the same five-number cache, so no case depends
  // on the one before.
  for (const Case& c : cases) {
    ASSERT_TRUE(book_.Reset());
    FillDetails(kSettlementSheet, c.settlements);
    FillDetails(kCounterpartySheet, c.counterparties);
    Json& cache = bureau::Session().Shared()->jsDetailCache;
    cache = Json{{"sjjsxx", CacheOf({"1", "3", "4", "5", "6"})},
                 {"slrxx", CacheOf({"1", "3", "4", "5", "6"})}};
    std::string error;
    // Here the numbers come as a list of strings. The next test passes a single cell text instead.
    ASSERT_TRUE(RemoveLinkedDetails(book_, c.numbers, c.mode, &error)) << c.name << error;
    EXPECT_EQ(Rows(kSettlementSheet), c.settlements_left) << c.name;
    EXPECT_EQ(Rows(kCounterpartySheet), c.counterparties_left) << c.name;
    EXPECT_EQ(CacheKeys(cache["sjjsxx"]), c.settlement_cache_left) << c.name;
    EXPECT_EQ(CacheKeys(cache["slrxx"]), c.counterparty_cache_left) << c.name;
    // Removal leaves the settlement kind's "now" flag at "0".
    EXPECT_EQ(cache["sjjsxx"]["now"], "0") << c.name;
    // Both sheets must end protected, whichever of them the mode touched.
    EXPECT_TRUE(SheetNamed(kSettlementSheet).IsProtected()) << c.name;
    EXPECT_TRUE(SheetNamed(kCounterpartySheet).IsProtected()) << c.name;
  }
}

TEST_F(DetailRemovalTest, OneNumberFromTheCellRulesAndRowsAboveTheDataStay) {
  FillDetails(kSettlementSheet, {"3", "2", "3"});
  std::string error;
  // The number is trimmed first, so " 3 " removes both rows of 3 and keeps 2/r1.
  ASSERT_TRUE(RemoveLinkedDetails(book_, " 3 ", "sjjsxx", &error)) << error;
  EXPECT_EQ(Rows(kSettlementSheet), Column({"2/r1"}));
  ASSERT_TRUE(RemoveLinkedDetails(book_, "", "all", &error));  // a blank 序号 removes nothing
  EXPECT_EQ(Rows(kSettlementSheet), Column({"2/r1"}));

  // A first data row further down keeps the rows above it, whatever they hold.
  sheet::Sheet& sheet = SheetNamed(kCounterpartySheet);
  sheet.SetText(0, 0, "5");
  sheet.SetText(1, 0, "5");
  sheet.SetText(2, 0, "5");
  sheet.SetText(3, 0, "6");
  // The first data row is passed 1-based, so 3 means index 2. Only the 5 at that index goes,
  // giving a count of 1, and the 6 below moves up into its place. The 5s at indices 0 and 1 stay.
  EXPECT_EQ(RemoveDetailRows(sheet, 3, {"5"}), 1);
  EXPECT_EQ(sheet.DisplayText(0, 0), "5");
  EXPECT_EQ(sheet.DisplayText(1, 0), "5");
  EXPECT_EQ(sheet.DisplayText(2, 0), "6");
}

TEST_F(DetailRemovalTest, NumbersOfMainRowsAreTrimmedAndListedOnce) {
  sheet::Sheet& main = SheetNamed(kStampMainSheet);
  // DataFirstRow is 1-based, so subtracting one gives the 0-based row that SetText takes.
  const int first = book_.DataFirstRow(kStampMainSheet, 0) - 1;
  const Column values = {" 3 ", "", "4", "3", "7"};
  for (size_t i = 0; i < values.size(); ++i)
    main.SetText(first + static_cast<int>(i), 0, values[i]);
  // The span is inclusive at both ends. Numbers are trimmed, blanks are skipped and each number is
  // listed once in the order first seen: " 3 ", "", "4", "3" gives 3 and 4.
  EXPECT_EQ(DetailNumbers(main, first, first + 3), Column({"3", "4"}));
  EXPECT_EQ(DetailNumbers(main, first + 4, first + 4), Column({"7"}));
  // Only the stamp main sheet has linked details. A detail sheet itself, and the first sheet of
  // the land report, have none.
  EXPECT_TRUE(HasLinkedDetails(book_, book_.Book()->SheetIndex(kStampMainSheet)));
  EXPECT_FALSE(HasLinkedDetails(book_, book_.Book()->SheetIndex(kSettlementSheet)));
  ReportBook land(nullptr, nullptr);
  ASSERT_TRUE(Open(land, "cztdsyssycj"));
  EXPECT_FALSE(HasLinkedDetails(land, 0));
}

}  // namespace
}  // namespace mbtq::workbook
