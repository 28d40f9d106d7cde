/*
 * Drives the workbook window's cell rules through its spreadsheet view. A pasted rectangle must
 * run the rules once per cell, in row order. A duplicate 序号 in the stamp-tax sheet must be refused
 * and restored, while the amount rule fills in the tax. Each test opens the window with
 * OpenWindow, writes cells with EnterText and reads them back with DisplayText on sheet 0.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "core/workbook/address/cell_values.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"
#include "report_fixture.h"

namespace mbtq::gui {
namespace {

class BBMergeRulesTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    test::App();
    ReportFixture::SetUp();
  }
  // OpenMenu runs first, then SetInfo gets Filter's text for the same sbxmdm. A refused SetInfo is
  // only an EXPECT, so the window is still returned and shown.
  std::unique_ptr<TfrmBBMerge> OpenWindow(const std::string& sbxmdm) {
    auto window = std::make_unique<TfrmBBMerge>();
    OpenMenu(sbxmdm, "");
    EXPECT_TRUE(window->SetInfo(QString::fromStdString(Filter(sbxmdm, ""))));
    window->resize(1100, 700);
    window->show();
    return window;
  }
  static void ClickCell(SpreadsheetView* view, int row, int col) {
    const QRect rect = view->CellRectIn(view->viewport(), row, col);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(BBMergeRulesTest, APastedRectangleRunsRowByRowLeftToRight) {
  auto window = OpenWindow("yhslfsycj");
  SpreadsheetView* view = window->dxExcel();
  const sheet::Sheet& main = view->workbook()->GetSheet(0);
  // Subtracting one gives the row index that SelectRange and EnterText take below.
  const int first = window->Book().DataFirstRow("印花税税源信息采集表", 8) - 1;
  std::vector<std::pair<int, int>> runs;
  // Each rule run is logged as (row, col), so the order can be compared once EndUpdate has
  // returned.
  window->Rules().SetRunObserver([&](int row, int col) { runs.emplace_back(row, col); });
  // What a paste does: the rectangle selected, its cells written in one update.
  view->SelectRange({first, 0, first + 2, 1});
  // The six writes between BeginUpdate and EndUpdate form one update. The expected runs show the
  // rules firing row by row, left to right, for example (first,0) then (first,1) and then
  // (first+1,0).
  view->BeginUpdate();
  // Rows two and three both carry 序号 "2", which is what makes the duplicate.
  const char* texts[3][2] = {{"1", "PZ1"}, {"2", "PZ2"}, {"2", "PZ3"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) ASSERT_TRUE(view->EnterText(first + r, c, texts[r][c]));
  view->EndUpdate();
  EXPECT_EQ(
      runs,
      (std::vector<std::pair<int, int>>{
          {first, 0}, {first, 1}, {first + 1, 0}, {first + 1, 1}, {first + 2, 0}, {first + 2, 1}}));
  // The second row's 序号 is found again in the third: it goes back to its earlier text
  // (none), and the third keeps it.
  EXPECT_EQ(main.DisplayText(first + 1, 0), "");
  EXPECT_EQ(main.DisplayText(first + 2, 0), "2");
  // The data-changed handler must be attached again after the update ends.
  EXPECT_TRUE(view->DataChangedAttached());
}

TEST_F(BBMergeRulesTest, ADuplicateNumberTypedInTheStampSheetComesBack) {
  auto window = OpenWindow("yhslfsycj");
  SpreadsheetView* view = window->dxExcel();
  const sheet::Sheet& main = view->workbook()->GetSheet(0);
  const int first = window->Book().DataFirstRow("印花税税源信息采集表", 8) - 1;
  const int no = workbook::ColumnIndexOf("序号");
  ASSERT_TRUE(view->EnterText(first, no, "1"));
  view->SetActiveCell(first + 1, no);
  ASSERT_TRUE(view->EnterText(first + 1, no, "2"));
  // Making the cell active again sets "2" as the value the next edit starts from. The refused "1"
  // therefore restores "2", not an empty cell.
  view->SetActiveCell(first + 1, no);  // the next change starts from "2"
  ASSERT_TRUE(view->EnterText(first + 1, no, "1"));
  EXPECT_EQ(main.DisplayText(first + 1, no), "2");
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "关键信息重复，请重新输入！");
  // The amount's rule: the tax from the rate.
  const int rate = workbook::ColumnIndexOf("税率");
  const int amount = workbook::ColumnIndexOf("计税金额");
  // Detaching around SetText writes the rate without running any rule. Reattaching before the
  // amount makes that edit run the tax rule: 10000 × 0.0003 = 3.
  view->DetachDataChanged();
  view->workbook()->GetSheet(0).SetText(first, rate, "0.0003");
  view->AttachDataChanged();
  view->SetActiveCell(first, workbook::ColumnIndexOf("计税金额"));
  ASSERT_TRUE(view->EnterText(first, amount, "10000"));
  EXPECT_EQ(main.DisplayText(first, workbook::ColumnIndexOf("应纳税额")), "3");
  test::SaveShot(window.get(), "bb_merge_rules_stamp");
}

}  // namespace
}  // namespace mbtq::gui
