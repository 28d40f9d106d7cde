/*
 * Tests QueryLedger and the helpers that tick, select and delete rows of book_.table. SetUp
 * inserts seven rows, and the Query helper reduces each result to a sorted uuid-plus-tick code.
 * The criteria are four boxes, in the order 未申报, 已申报, 已认定, 未认定, then an optional start date and
 * end date. Later tests query first and then act on the loaded table.
 */
#include "core/ledger/ledger_query.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/db/database.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

class LedgerQueryTest : public test::LedgerFixture {
 protected:
  void SetUp() override {
    LedgerFixture::SetUp();
    if (HasFatalFailure()) return;
    // Only 101110103 is recognised, so rows using 101110108 are unrecognised.
    State().RecognizedItems = {"101110103"};
    // Signed inside the first quarter of 2023 or around it; filed or not; recognised or not.
    AddRow("A", "a 未申报 认定", "101110103", "2023-02-01", 100);
    AddRow("B", "b 已申报 认定", "101110103", "2023-02-02", 200, nullptr, "2023-04-10 09:00:00");
    AddRow("C", "c 未申报 未认定", "101110108", "2023-03-03", 300);
    AddRow("D", "d 已申报 未认定", "101110108", "2023-03-04", 400, nullptr, "2023-04-10 09:00:00");
    // E was signed before the quarter and settled inside it, on 2023-01-10.
    AddRow("E", "e 前签后结", "101110108", "2022-12-20", 500, "2023-01-10");
    AddRow("F", "f 季度后", "101110103", "2023-04-02", 600);
    // G belongs to another enterprise and is never returned, which is why a full query gives six
    // rows.
    AddRow("G", "g 其他企业", "101110103", "2023-02-01", 700, nullptr, nullptr, "X", "Y");
  }

  // Each row becomes its uuid plus "+" when bz is "1" and "-" otherwise, so "B+" is B ticked. The
  // list is sorted, so the comparisons do not depend on row order.
  std::vector<std::string> Query(const LedgerCriteria& c) {
    EXPECT_TRUE(QueryLedger(c, kDjxh, State(), db::qryMain(), &book_.table));
    std::vector<std::string> out;
    const auto uuids = Column("uuid");
    const auto ticks = Column("bz");
    for (size_t i = 0; i < uuids.size(); ++i)
      out.push_back(uuids[i] + (ticks[i] == "1" ? "+" : "-"));
    std::sort(out.begin(), out.end());
    return out;
  }
  using V = std::vector<std::string>;
};

TEST_F(LedgerQueryTest, TickAndDateCombinations) {
  const std::string q1 = "2023-01-01", q1_end = "2023-03-31";
  struct Case {
    const char* what;
    LedgerCriteria criteria;
    std::vector<std::string> rows;
  };
  // With both filing boxes off, the rows in range are listed but unticked. With one box on, only
  // the matching rows come back, ticked. E falls inside the quarter through its settlement date.
  // An end date of 2023-02-01 keeps A, signed that day, and E, and leaves out B, signed
  // 2023-02-02.
  const Case cases[] = {
      {"both filing boxes unticked: all rows unticked",
       {false, false, true, true, q1, q1_end},
       {"A-", "B-", "C-", "D-", "E-"}},
      {"only 已申报: filed rows, ticked", {false, true, true, true, q1, q1_end}, {"B+", "D+"}},
      {"only 未申报 and 已认定", {true, false, true, false, q1, q1_end}, {"A+"}},
      {"only 未认定, both filing boxes", {true, true, false, true, q1, q1_end}, {"C+", "D+", "E+"}},
      {"only 日期止: signed or settled on or before",
       {true, true, true, true, std::nullopt, "2023-02-01"},
       {"A+", "E+"}},
      {"only 日期起", {true, true, true, true, "2023-03-04", std::nullopt}, {"D+", "F+"}},
      {"signed before, settled inside",
       {true, true, true, true, "2023-01-05", "2023-01-31"},
       {"E+"}},
      {"no dates, no boxes: every row of the enterprise unticked",
       {false, false, false, false, std::nullopt, std::nullopt},
       {"A-", "B-", "C-", "D-", "E-", "F-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Query(c.criteria), c.rows) << c.what;
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LedgerQueryTest, NothingRecognisedFindsNoRecognisedRows) {
  State().RecognizedItems.clear();
  // With nothing recognised, 已认定 alone finds nothing, and 未认定 alone finds all six rows of the
  // enterprise.
  EXPECT_EQ(Query({true, true, true, false, std::nullopt, std::nullopt}), V{});
  EXPECT_EQ(Query({true, true, false, true, std::nullopt, std::nullopt}).size(), 6u);
}

TEST_F(LedgerQueryTest, ValuesAreBoundNotPasted) {
  const auto sql = LedgerQuerySql({true, false, true, false, "2023-01-01", std::nullopt},
                                  "1' or '1'='1", {"101110103", "x') or 1=1 --"});
  // The quoted values do not appear in the SQL text, and the five values travel as parameters.
  EXPECT_EQ(sql.sql.find("1'"), std::string::npos);
  EXPECT_EQ(sql.params.size(), 5u);
  EXPECT_EQ(Query({true, true, true, true, std::nullopt, std::nullopt}).size(), 6u);
  EXPECT_TRUE(
      QueryLedger({true, true, true, true}, "1' or '1'='1", State(), db::qryMain(), &book_.table));
  // The quoted enterprise id matches no row, so the query succeeds with zero records.
  EXPECT_EQ(book_.table.RecordCount(), 0);
}

TEST_F(LedgerQueryTest, SelectionRulesFollowTheBoxes) {
  LedgerCriteria c{true, true, true, true, std::nullopt, std::nullopt};
  Query(c);
  book_.table.MoveTo(2);
  const auto here = book_.table.GetBookmark();
  c.ysb = false;
  // Clearing the 已申报 box unticks the filed rows B and D and ticks the rest. The current record is
  // kept, as the bookmark check shows.
  ApplySelectionRules(c, State(), &book_.table);
  EXPECT_EQ(book_.table.GetBookmark(), here);
  const auto uuids = Column("uuid");
  const auto ticks = Column("bz");
  for (size_t i = 0; i < uuids.size(); ++i)
    EXPECT_EQ(ticks[i], (uuids[i] == "B" || uuids[i] == "D") ? "0" : "1") << uuids[i];
}

TEST_F(LedgerQueryTest, QueryErrorKeepsRowsSoFarAndNamesTheField) {
  // A text the date field cannot take.
  Exec("update SB_CXS_YHSLFSYXX set sjjsrq='not a date' where uuid='C'");
  EXPECT_FALSE(QueryLedger({true, true, true, true}, kDjxh, State(), db::qryMain(), &book_.table));
  ASSERT_EQ(Messages().size(), 1u);
  // The message names the field that failed.
  EXPECT_EQ(Messages()[0].rfind("查询数据出错！sjjsrq\n", 0), 0u) << Messages()[0];
  // The rows found before C stay; C itself is not half-added.
  const auto uuids = Column("uuid");
  EXPECT_GE(uuids.size(), 1u);
  EXPECT_LT(uuids.size(), 6u);
  EXPECT_EQ(std::count(uuids.begin(), uuids.end(), "C"), 0);
  EXPECT_EQ(book_.table.State(), db::TableState::kBrowse);
}

TEST_F(LedgerQueryTest, DeleteAsksWithTheCountAndRemovesTickedRows) {
  Query({true, true, true, true, std::nullopt, std::nullopt});
  SelectAll(false, &State(), &book_.table);
  // With nothing ticked, DeleteTicked returns false without asking.
  EXPECT_FALSE(DeleteTicked(db::qryMain(), &book_.table));  // nothing ticked: no question
  EXPECT_TRUE(ui_.messages().empty());
  for (int row : {0, 2, 4}) {
    book_.table.MoveTo(row);
    book_.table.Edit();
    book_.table.Set("bz", db::Value(int64_t{1}));
    book_.table.Post();
  }
  ui_.QueueAnswer(base::MsgAnswer::kNo);
  // Answering No removes nothing. The question names the ticked count, 3.
  EXPECT_FALSE(DeleteTicked(db::qryMain(), &book_.table));
  EXPECT_EQ(Messages().back(), "确定要删除勾选的 3 条记录吗？");
  EXPECT_EQ(book_.table.RecordCount(), 6);
  // The next call, with no No queued, removes the three ticked rows. The database keeps 4 of its 7
  // rows, G included, and the rows left are unticked.
  EXPECT_TRUE(DeleteTicked(db::qryMain(), &book_.table));
  EXPECT_EQ(book_.table.RecordCount(), 3);
  EXPECT_EQ(Rows("select count(*) from SB_CXS_YHSLFSYXX")[0][0], "4");
  for (const std::string& t : Column("bz")) EXPECT_EQ(t, "0");
}

TEST_F(LedgerQueryTest, FailedDeleteKeepsEveryRow) {
  Query({true, true, true, true, std::nullopt, std::nullopt});
  Exec(
      "CREATE TRIGGER keep BEFORE DELETE ON SB_CXS_YHSLFSYXX BEGIN SELECT "
      "RAISE(ABORT, 'kept'); END");
  SelectAll(true, &State(), &book_.table);
  // A trigger aborts every delete, so the message starts with 删除数据出错！ and carries the trigger's
  // text. All six rows stay in the table.
  EXPECT_FALSE(DeleteTicked(db::qryMain(), &book_.table));
  EXPECT_EQ(Messages().back().rfind("删除数据出错！", 0), 0u);
  EXPECT_NE(Messages().back().find("kept"), std::string::npos);
  EXPECT_EQ(book_.table.RecordCount(), 6);
}

TEST_F(LedgerQueryTest, TitleButtonTwiceSelectsThenClears) {
  Query({false, false, true, true, std::nullopt, std::nullopt});
  // The first toggle ticks every row and returns true, and the second clears them all and returns
  // false.
  EXPECT_TRUE(ToggleSelectAll(&State(), &book_.table));
  for (const std::string& t : Column("bz")) EXPECT_EQ(t, "1");
  EXPECT_FALSE(ToggleSelectAll(&State(), &book_.table));
  for (const std::string& t : Column("bz")) EXPECT_EQ(t, "0");
}

TEST_F(LedgerQueryTest, TemplateDownload) {
  test::WriteFile(dir_ / "template.xlsx", "PK-bytes");
  std::filesystem::create_directories(dir_ / "out");
  // The template is copied into the target directory under kTemplateCopyName, and the message
  // gives the full path.
  EXPECT_TRUE(DownloadTemplate(dir_ / "template.xlsx", dir_ / "out"));
  EXPECT_EQ(test::ReadFile(dir_ / "out" / kTemplateCopyName), "PK-bytes");
  EXPECT_EQ(Messages().back(), "模板下载成功！\n" + (dir_ / "out" / kTemplateCopyName).string());
  // When the target directory is missing, the copy fails with 模板下载失败！ and the earlier copy is left
  // as it was.
  EXPECT_FALSE(DownloadTemplate(dir_ / "template.xlsx", dir_ / "missing"));
  EXPECT_EQ(Messages().back().rfind("模板下载失败！", 0), 0u);
  EXPECT_EQ(test::ReadFile(dir_ / "out" / kTemplateCopyName), "PK-bytes");
}

}  // namespace
}  // namespace mbtq::ledger
