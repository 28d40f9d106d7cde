/*
 * Tests DeleteSelectedRows. The selection is clamped to the sheet's data rows or refused, and the
 * clerk confirms through a message box. Marker text in an untouched column shows which rows moved
 * up. RecordingView logs the view callbacks in order. Further cases cover a DataFirstRow setting
 * that is missing or not a number, and the stamp-duty main sheet, where deleting rows also removes
 * the matching detail rows and detail-cache entries.
 */
#include "core/workbook/book/row_deletion.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/book/detail_removal.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// Turns each view callback into a string, so a test can compare both the calls made and their
// exact order.
class RecordingView : public RowDeletionView {
 public:
  void DetachDataChanged() override { calls.push_back("detach"); }
  void AttachDataChanged() override { calls.push_back("attach"); }
  void ClearSelection(int sheet) override { calls.push_back("clear " + std::to_string(sheet)); }
  std::vector<std::string> calls;
};

class RowDeletionTest : public test::ReportFixture {
 protected:
  // Column `col` of rows 0..count-1 as "m<row>" markers.
  static void Mark(sheet::Sheet& sheet, int count, int col) {
    // Distinct text per row lets Markers reveal, after a deletion, which original row now sits at
    // each index.
    for (int row = 0; row < count; ++row) sheet.SetText(row, col, "m" + std::to_string(row));
  }
  static std::vector<std::string> Markers(const sheet::Sheet& sheet, int count, int col) {
    std::vector<std::string> out;
    for (int row = 0; row < count; ++row) out.push_back(sheet.DisplayText(row, col));
    return out;
  }
  // The markers left after deleting rows first..last (0-based) from 0..count-1.
  static std::vector<std::string> Without(int count, int first, int last) {
    // Passing first = last = count deletes nothing, which gives the untouched list. Deleted rows
    // reappear as empty strings at the end, keeping the length at count. For example, count 14,
    // first 5, last 7 gives m0..m4, m8..m13 and three empties.
    std::vector<std::string> out;
    for (int row = 0; row < count; ++row)
      if (row < first || row > last) out.push_back("m" + std::to_string(row));
    while (static_cast<int>(out.size()) < count) out.push_back("");
    return out;
  }
};

TEST_F(RowDeletionTest, SelectionsAreClampedToTheDataRowsOrRefused) {
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "cztdsyssycj"));  // data from row 6
  constexpr int kCol = 30;                 // a column the template leaves alone
  struct Case {
    int top;
    int bottom;
    base::MsgAnswer answer;
    const char* message;
    RowDeletion outcome;
    int first_deleted;
    int last_deleted;
  };
  // top and bottom are 0-based and may come in either order; rows above index 5 are cut off. {2,7}
  // deletes 5..7, and the message counts from one ("6 到 8"). {9,6} is swapped to 6..9. {1,4} lies
  // wholly above the data and is refused.
  const Case cases[] = {
      {1, 4, base::MsgAnswer::kYes, "当前选择行不可删除！", RowDeletion::kRefused, -1, -1},
      {0, 0, base::MsgAnswer::kYes, "当前选择行不可删除！", RowDeletion::kRefused, -1, -1},
      {5, 5, base::MsgAnswer::kYes, "是否确认需要删除第 6 行信息", RowDeletion::kDeleted, 5, 5},
      {2, 7, base::MsgAnswer::kYes, "是否确认需要删除第 6 到 8 行信息", RowDeletion::kDeleted, 5,
       7},
      {4, 5, base::MsgAnswer::kYes, "是否确认需要删除第 6 行信息", RowDeletion::kDeleted, 5, 5},
      {9, 6, base::MsgAnswer::kYes, "是否确认需要删除第 7 到 10 行信息", RowDeletion::kDeleted, 6,
       9},
      {6, 8, base::MsgAnswer::kNo, "是否确认需要删除第 7 到 9 行信息", RowDeletion::kDeclined, -1,
       -1},
  };
  constexpr int kRows = 14;
  for (const Case& c : cases) {
    sheet::Sheet& sheet = book.Book()->GetSheet(0);
    // Each case re-marks the column because the previous case's deletion shifted the markers up.
    Mark(sheet, kRows, kCol);
    const size_t before = ui_.messages().size();
    // A refusal shows a plain message and asks nothing, so an answer is queued only for cases that
    // reach the confirmation question.
    if (c.outcome != RowDeletion::kRefused) ui_.QueueAnswer(c.answer);
    RecordingView view;
    EXPECT_EQ(DeleteSelectedRows(book, {0, c.top, c.bottom}, &view), c.outcome) << c.top;
    const auto shown = ui_.messages();
    // Each case shows exactly one box: the refusal, or the question whatever its answer.
    ASSERT_EQ(shown.size(), before + 1) << c.top;
    EXPECT_EQ(shown.back().box.text, c.message) << c.top;
    EXPECT_EQ(Markers(sheet, kRows, kCol), c.first_deleted < 0
                                               ? Without(kRows, kRows, kRows)
                                               : Without(kRows, c.first_deleted, c.last_deleted))
        << c.top;
    // The sheet is protected again after every outcome, including refusals and declines.
    EXPECT_TRUE(sheet.IsProtected());
    // Only the stamp duty's linked details detach the cell rules.
    const std::vector<std::string> calls = c.outcome == RowDeletion::kDeleted
                                               ? std::vector<std::string>{"clear 0"}
                                               : std::vector<std::string>{};
    EXPECT_EQ(view.calls, calls) << c.top;
  }
}

TEST_F(RowDeletionTest, SheetsWithoutOrWithABrokenFirstDataRow) {
  const auto set = dir_ / "ExcelSet.json";
  Json config = Json::parse(test::ReadFile(set));
  // An empty object gives the sheet no DataFirstRow entry, which is treated like a selection above
  // the data: refused with the ordinary message.
  config["城镇土地使用税采集模板"]["DataFirstRow"] = Json::object();
  test::WriteFile(set, config.dump());
  ReportBook missing(nullptr, nullptr);
  ASSERT_TRUE(Open(missing, "cztdsyssycj"));
  EXPECT_EQ(DeleteSelectedRows(missing, {0, 10, 12}, nullptr), RowDeletion::kRefused);
  EXPECT_EQ(Messages().back(), "当前选择行不可删除！");

  // A value that is not a number is a failure rather than a refusal, and the message quotes the
  // value. Both workbooks here are given a null view.
  config["城镇土地使用税采集模板"]["DataFirstRow"] =
      Json{{"城镇土地使用税申报-土地信息采集", "六"}};
  test::WriteFile(set, config.dump());
  ReportBook broken(nullptr, nullptr);
  ASSERT_TRUE(Open(broken, "cztdsyssycj"));
  EXPECT_EQ(DeleteSelectedRows(broken, {0, 10, 12}, nullptr), RowDeletion::kFailed);
  EXPECT_EQ(Messages().back(), "无法删除指定行，请联系客服热线4000-000000！DataFirstRow：\"六\"");
}

TEST_F(RowDeletionTest, StampRowsTakeTheirDetailRowsAndCacheEntries) {
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "yhslfsycj"));
  sheet::Workbook& workbook = *book.Book();
  const int main_index = workbook.SheetIndex(kStampMainSheet);
  sheet::Sheet& main = workbook.GetSheet(main_index);
  // Main-sheet rows 7..11 carry 序号 1..5, so the selection 9..10 covers 序号 3 and 4.
  for (int i = 0; i < 5; ++i) main.SetText(7 + i, 0, std::to_string(i + 1));  // 序号 1..5
  // Split blocks of 3 and 4 in both detail sheets.
  const std::vector<std::string> details = {"1", "3", "4", "2", "3", "5", "4"};
  for (std::string_view caption : {kSettlementSheet, kCounterpartySheet}) {
    sheet::Sheet& sheet = *workbook.FindSheet(caption);
    for (size_t i = 0; i < details.size(); ++i)
      sheet.SetText(static_cast<int>(i) + 1, 0, details[i]);
  }
  Json& cache = bureau::Session().Shared()->jsDetailCache;
  for (const char* kind : {"sjjsxx", "slrxx"})
    cache[kind] = Json{{"now", "0"}, {"row", "3"}, {"val3", "[]"}, {"val4", "[]"}, {"val5", "[]"}};

  RecordingView view;
  // Every detail row numbered 3 or 4 goes, leaving 1, 2, 5 compacted to the top. The cache keys
  // val3 and val4 are dropped and val5 stays. Unlike the land template, the view is detached
  // around the work.
  ASSERT_EQ(DeleteSelectedRows(book, {main_index, 9, 10}, &view), RowDeletion::kDeleted);
  EXPECT_EQ(Messages().back(), "是否确认需要删除第 10 到 11 行信息");
  EXPECT_EQ(view.calls,
            (std::vector<std::string>{"detach", "clear " + std::to_string(main_index), "attach"}));
  // Row 9 now holds the former row 11.
  EXPECT_EQ(main.DisplayText(9, 0), "5");
  for (std::string_view caption : {kSettlementSheet, kCounterpartySheet}) {
    const sheet::Sheet& sheet = *workbook.FindSheet(caption);
    std::vector<std::string> left;
    for (int row = 1; row <= 7; ++row) left.push_back(sheet.DisplayText(row, 0));
    EXPECT_EQ(left, (std::vector<std::string>{"1", "2", "5", "", "", "", ""})) << caption;
    EXPECT_TRUE(sheet.IsProtected());
  }
  for (const char* kind : {"sjjsxx", "slrxx"}) {
    EXPECT_FALSE(cache[kind].contains("val3")) << kind;
    EXPECT_FALSE(cache[kind].contains("val4")) << kind;
    EXPECT_TRUE(cache[kind].contains("val5")) << kind;
  }
}

}  // namespace
}  // namespace mbtq::workbook
