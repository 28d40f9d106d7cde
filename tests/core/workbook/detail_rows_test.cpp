/*
 * Checks how a 序号's detail answer, a JSON array in text form, is written into a detail sheet and
 * summed back into its main row. It also covers how the answer is kept in a per-kind cache, how
 * that cache is rebuilt from the sheets, and how it is renamed and marked. The fixture opens
 * "yhslfsycj", finds its detail sheets once, and seeds main row 8 with 序号 3 and rate 0.0005.
 * Rewrite always passes the period end 2026-12-31 and the fixture's own cache_, so each test
 * inspects the cache that RewriteDetailRows fills. Rows reads every row from the second sheet row
 * to the bottom of the used range, blank rows included.
 */
#include "core/workbook/book/detail_rows.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bureau/session.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/report_book.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;

constexpr int kMainRow = 7;  // row 8, the first data row of the stamp-duty sheet

class DetailRowsTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Open(book_, "yhslfsycj"));
    sheets_ = DetailSheetsOf(book_);
    SetMain(kMainRow, "3", "0.0005");
  }
  sheet::Workbook& Book() { return *book_.Book(); }
  sheet::Sheet& Sheet(std::string_view caption) { return *Book().FindSheet(caption); }
  sheet::Sheet& Main() { return Sheet(kStampMainSheet); }
  std::string MainText(std::string_view title, int row = kMainRow) {
    return RowCellText(Main(), row, title);
  }
  void SetMain(int row, const std::string& xh, const std::string& rate) {
    Main().SetText(row, 0, xh);
    // The rate column is looked up by title with ColumnIndexOf, as every main-row read in this
    // file is.
    Main().SetNumber(row, ColumnIndexOf("税率"), std::stod(rate));
  }
  // Column A..last of each used row of a detail sheet, from its first data row.
  std::vector<std::vector<std::string>> Rows(std::string_view caption, int columns) {
    std::vector<std::vector<std::string>> rows;
    const sheet::Sheet& s = Sheet(caption);
    const sheet::Range used = s.UsedRange();
    for (int row = 1; used.IsValid() && row <= used.bottom; ++row) {
      std::vector<std::string> cells;
      for (int col = 0; col < columns; ++col) cells.push_back(s.DisplayText(row, col));
      rows.push_back(cells);
    }
    return rows;
  }
  bool Rewrite(DetailKind kind, const std::string& xh, const std::string& answer,
               int row = kMainRow) {
    std::string error;
    // The date in MainRow is what 实际结算日期 shows when an answer has more than one row.
    return RewriteDetailRows(Book(), sheets_, kind, xh, answer, MainRow{row, "2026-12-31"}, &cache_,
                             &error);
  }

  ReportBook book_{nullptr, nullptr};
  DetailSheets sheets_;
  Json cache_ = Json::object();
};

TEST_F(DetailRowsTest, SettlementDetailsSumIntoTheMainRow) {
  struct Case {
    const char* answer;
    const char* date;
    const char* amount;
    const char* tax;
  };
  // One row copies its date and amount, and 100 × 0.0005 gives a tax of 0.05. Two rows show the
  // MainRow date and sum to 150.5, and the tax of 0.07525 shows as 0.08. An amount that is no
  // number counts for nothing, so 0.125 alone shows as 0.13 with a tax of 0. An empty array clears
  // the date and both amounts.
  const Case cases[] = {
      {R"([{"sjjsrq":"2026-11-05","sjjsje":"100"}])", "2026-11-05", "100", "0.05"},
      {R"([{"sjjsrq":"2026-11-05","sjjsje":"100"},{"sjjsrq":"2026-11-20","sjjsje":"50.5"}])",
       "2026-12-31", "150.5", "0.08"},
      {R"([{"sjjsrq":"2026-11-05","sjjsje":"x"},{"sjjsrq":"2026-11-20","sjjsje":"0.125"}])",
       "2026-12-31", "0.13", "0"},
      {"[]", "", "", "0"},  // 应纳税额 keeps the previous case's value
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Rewrite(DetailKind::kSettlement, "3", c.answer)) << c.answer;
    EXPECT_EQ(MainText("实际结算日期"), c.date) << c.answer;
    EXPECT_EQ(MainText("实际结算金额"), c.amount) << c.answer;
    EXPECT_EQ(MainText("计税金额"), c.amount) << c.answer;
    EXPECT_EQ(MainText("应纳税额"), c.tax) << c.answer;
    // The cache stores the answer text exactly as given under "val" plus the 序号.
    EXPECT_EQ(cache_["sjjsxx"]["val3"], c.answer);
    // The sheet holds exactly the answer's rows under the 序号.
    const Json rows = Json::parse(c.answer);
    const auto sheet_rows = Rows("实际结算信息", 3);
    ASSERT_EQ(sheet_rows.size(), rows.size()) << c.answer;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(sheet_rows[i],
                (std::vector<std::string>{"3", rows[i]["sjjsrq"], rows[i]["sjjsje"]}));
    }
  }
}

TEST_F(DetailRowsTest, CounterpartiesOneManyAndNone) {
  const std::string one = R"([{"dfslrmc":"甲公司","dfslrnsrsbh":"91330100AAA","dfslrsjje":"80"}])";
  const std::string two =
      R"([{"dfslrmc":"甲公司","dfslrnsrsbh":"91330100AAA","dfslrsjje":"80"},)"
      R"({"dfslrmc":"乙公司","dfslrnsrsbh":"91330100BBB","dfslrsjje":"20.256"}])";
  struct Case {
    std::string answer;
    std::vector<std::string> main;  // name, id, amount
    size_t sheet_rows;
  };
  // One counterparty is copied into the main row. Two put 更多信息 into both name and id, and their
  // amounts 80 + 20.256 show as 100.26. None clears all three cells.
  const Case cases[] = {
      {one, {"甲公司", "91330100AAA", "80"}, 1},
      {two, {"更多信息", "更多信息", "100.26"}, 2},
      {"[]", {"", "", ""}, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Rewrite(DetailKind::kCounterparty, "3", c.answer)) << c.answer;
    EXPECT_EQ((std::vector<std::string>{MainText("对方书立人名称"),
                                        MainText("对方书立人纳税人识别号（统一社会信用代码）"),
                                        MainText("对方书立人涉及金额")}),
              c.main)
        << c.answer;
    // Four columns are read per row, but only the row count is compared.
    EXPECT_EQ(Rows("对方书立人信息", 4).size(), c.sheet_rows) << c.answer;
  }
  // Settlement columns are not touched by counterparties.
  EXPECT_EQ(MainText("实际结算金额"), "");
}

TEST_F(DetailRowsTest, ARewriteReplacesOnlyItsOwnBlock) {
  SetMain(8, "1", "0.0005");
  SetMain(9, "4", "0.0005");
  ASSERT_TRUE(
      Rewrite(DetailKind::kSettlement, "1",
              R"([{"sjjsrq":"2026-10-01","sjjsje":"1"},{"sjjsrq":"2026-10-02","sjjsje":"2"}])", 8));
  ASSERT_TRUE(
      Rewrite(DetailKind::kSettlement, "3",
              R"([{"sjjsrq":"2026-10-03","sjjsje":"3"},{"sjjsrq":"2026-10-04","sjjsje":"4"}])"));
  ASSERT_TRUE(
      Rewrite(DetailKind::kSettlement, "4", R"([{"sjjsrq":"2026-10-05","sjjsje":"5"}])", 9));
  // 3 again with one row: its block goes, the new row follows the others.
  ASSERT_TRUE(Rewrite(DetailKind::kSettlement, "3", R"([{"sjjsrq":"2026-10-06","sjjsje":"6"}])"));
  // The blocks for 1 and 4 keep their places, and the new row for 3 is added after them. Sheet
  // order therefore follows the last write, not the 序号 or the main row.
  const std::vector<std::vector<std::string>> expected{{"1", "2026-10-01", "1"},
                                                       {"1", "2026-10-02", "2"},
                                                       {"4", "2026-10-05", "5"},
                                                       {"3", "2026-10-06", "6"}};
  EXPECT_EQ(Rows("实际结算信息", 3), expected);
  // Each main row sums only its own 序号: 1 + 2 = 3 on row index 8, and 5 on row index 9.
  EXPECT_EQ(MainText("实际结算金额", 8), "3");
  EXPECT_EQ(MainText("实际结算金额", 9), "5");
  EXPECT_EQ(MainText("实际结算金额"), "6");
}

TEST_F(DetailRowsTest, AnAnswerThatIsNoArrayChangesNothing) {
  ASSERT_TRUE(Rewrite(DetailKind::kSettlement, "3", R"([{"sjjsrq":"2026-11-05","sjjsje":"9"}])"));
  const Json before = cache_;
  // Broken JSON, an object, an empty string and a bare number are all refused. Each refusal must
  // leave the cache, the one sheet row and the main amount as the first rewrite set them.
  for (const char* answer : {"{not json", R"({"sjjsrq":"2026-11-05"})", "", "7"}) {
    EXPECT_FALSE(Rewrite(DetailKind::kSettlement, "3", answer)) << answer;
    EXPECT_EQ(cache_, before) << answer;
    EXPECT_EQ(Rows("实际结算信息", 3).size(), 1u) << answer;
    EXPECT_EQ(MainText("实际结算金额"), "9") << answer;
  }
  // Without a 序号 there is nothing to attach the rows to.
  EXPECT_FALSE(Rewrite(DetailKind::kSettlement, "", "[]"));
}

TEST_F(DetailRowsTest, TheCacheIsRebuiltFromTheDetailSheets) {
  sheet::Sheet& settlement = Sheet("实际结算信息");
  // " 1 " is read as 1 and the date " 2026-10-03 " is trimmed. The third row has no 序号. Empty
  // strings are not written, so those cells stay unset.
  const std::vector<std::vector<std::string>> rows{{"1", "2026-10-01", "1"},
                                                   {" 1 ", "2026-10-02", "2"},
                                                   {"", "2026-10-09", "9"},
                                                   {"2", " 2026-10-03 ", "3"},
                                                   {"1", "2026-10-04", "4"}};
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 3; ++c)
      if (!rows[r][c].empty()) settlement.SetText(static_cast<int>(r) + 1, c, rows[r][c]);
  Sheet("对方书立人信息").SetText(1, 0, "2");
  Sheet("对方书立人信息").SetText(1, 1, "甲公司");
  // A key for another kind, sybh, is planted first to show that loading replaces the whole cache.
  cache_ = Json{{"sybh", {{"val", "x"}}}};
  LoadDetailCache(Book(), sheets_, &cache_);
  // A later run of the same 序号 stands for it; an empty 序号 is skipped.
  EXPECT_EQ(cache_["sjjsxx"]["val1"], R"([{"sjjsrq":"2026-10-04","sjjsje":"4"}])");
  EXPECT_EQ(cache_["sjjsxx"]["val2"], R"([{"sjjsrq":"2026-10-03","sjjsje":"3"}])");
  // Columns that are not filled come out as empty strings in the rebuilt JSON.
  EXPECT_EQ(cache_["slrxx"]["val2"], R"([{"dfslrmc":"甲公司","dfslrnsrsbh":"","dfslrsjje":""}])");
  EXPECT_FALSE(cache_.contains("sybh"));
  // The first two rows form one group when nothing else comes between.
  settlement.ClearCell(5, 0);
  settlement.ClearCell(5, 1);
  settlement.ClearCell(5, 2);
  LoadDetailCache(Book(), sheets_, &cache_);
  EXPECT_EQ(Json::parse(cache_["sjjsxx"]["val1"].get<std::string>()).size(), 2u);
}

TEST_F(DetailRowsTest, Renaming3To5MovesBothCachesAndBothBlocks) {
  SetMain(8, "4", "0.0005");
  ASSERT_TRUE(
      Rewrite(DetailKind::kSettlement, "3",
              R"([{"sjjsrq":"2026-10-03","sjjsje":"3"},{"sjjsrq":"2026-10-04","sjjsje":"4"}])"));
  ASSERT_TRUE(
      Rewrite(DetailKind::kSettlement, "4", R"([{"sjjsrq":"2026-10-05","sjjsje":"5"}])", 8));
  ASSERT_TRUE(Rewrite(DetailKind::kCounterparty, "3",
                      R"([{"dfslrmc":"甲","dfslrnsrsbh":"A","dfslrsjje":"1"}])"));
  const Json settlement3 = cache_["sjjsxx"]["val3"];
  const Json counterparty3 = cache_["slrxx"]["val3"];
  // Both kinds' val3 entries move unchanged to val5. Column A of each 3 row is rewritten in place,
  // so the settlement sheet reads 5, 5, 4 in its old order.
  RenameDetailNo(Book(), sheets_, "3", "5", &cache_);
  EXPECT_FALSE(cache_["sjjsxx"].contains("val3"));
  EXPECT_FALSE(cache_["slrxx"].contains("val3"));
  EXPECT_EQ(cache_["sjjsxx"]["val5"], settlement3);
  EXPECT_EQ(cache_["slrxx"]["val5"], counterparty3);
  const auto settlement = Rows("实际结算信息", 1);
  EXPECT_EQ(settlement, (std::vector<std::vector<std::string>>{{"5"}, {"5"}, {"4"}}));
  EXPECT_EQ(Rows("对方书立人信息", 1), (std::vector<std::vector<std::string>>{{"5"}}));
  // Empty or equal numbers rename nothing.
  const Json before = cache_;
  for (auto [from, to] : {std::pair{"", "5"}, std::pair{"5", "5"}, std::pair{"5", ""}}) {
    RenameDetailNo(Book(), sheets_, from, to, &cache_);
    EXPECT_EQ(cache_, before) << from << "->" << to;
    EXPECT_EQ(Rows("实际结算信息", 1), settlement) << from << "->" << to;
  }
}

TEST_F(DetailRowsTest, MarkingAnEditLeavesOneKindCurrent) {
  cache_ = Json{{"sjjsxx", {{"val3", "[]"}}}};
  // Marking a counterparty edit gives slrxx a "now" of "1" and a "row" of the 序号, creating the
  // entry if it is missing. sjjsxx gets a "now" of "0" and keeps its values. Marking the other
  // kind flips the two.
  MarkDetailEdit(&cache_, DetailKind::kCounterparty, "3");
  EXPECT_EQ(cache_["sjjsxx"]["now"], "0");
  EXPECT_EQ(cache_["sjjsxx"]["val3"], "[]");
  EXPECT_EQ(cache_["slrxx"]["now"], "1");
  EXPECT_EQ(cache_["slrxx"]["row"], "3");
  MarkDetailEdit(&cache_, DetailKind::kSettlement, "7");
  EXPECT_EQ(cache_["sjjsxx"]["now"], "1");
  EXPECT_EQ(cache_["sjjsxx"]["row"], "7");
  EXPECT_EQ(cache_["slrxx"]["now"], "0");
}

}  // namespace
}  // namespace mbtq::workbook
