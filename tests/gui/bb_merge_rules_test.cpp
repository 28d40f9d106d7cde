#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "core/workbook/cell_values.h"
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

TEST_F(BBMergeRulesTest, APasteAndATypedCellRunTheirRules) {
  auto window = OpenWindow("jypfxfs");
  SpreadsheetView* view = window->dxExcel();
  const sheet::Sheet& sales = view->workbook()->GetSheet(view->ActiveSheet());
  std::vector<std::pair<int, int>> runs;
  window->Rules().SetRunObserver([&](int row, int col) { runs.emplace_back(row, col); });
  // Three rows into F3:G5.
  QApplication::clipboard()->setText("2\t3\n4\t5\n1\t1");
  view->SetActiveCell(2, 5);
  ASSERT_TRUE(view->Paste());
  EXPECT_EQ(runs,
            (std::vector<std::pair<int, int>>{{2, 5}, {2, 6}, {3, 5}, {3, 6}, {4, 5}, {4, 6}}));
  EXPECT_EQ(sales.DisplayText(2, 7), "300");
  EXPECT_EQ(sales.DisplayText(3, 7), "1000");
  EXPECT_EQ(sales.DisplayText(4, 7), "50");
  EXPECT_TRUE(view->DataChangedAttached());
  // Typed into F3 and left by clicking another cell: the rule runs for F3, not for the cell
  // clicked.
  runs.clear();
  view->SetActiveCell(2, 5);
  auto* editor = qobject_cast<QLineEdit*>(window->Editors()->Current());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "7");
  ClickCell(view, 6, 5);
  EXPECT_EQ(sales.DisplayText(2, 5), "7");
  EXPECT_EQ(sales.DisplayText(2, 7), "1050");
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{2, 5}}));
  test::SaveShot(window.get(), "bb_merge_rules_cigarette");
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
  view->SetActiveCell(first + 1, no);  // the next change starts from "2"
  ASSERT_TRUE(view->EnterText(first + 1, no, "1"));
  EXPECT_EQ(main.DisplayText(first + 1, no), "2");
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "关键信息重复，请重新输入！");
  // The amount's rule: the tax from the rate.
  const int rate = workbook::ColumnIndexOf("税率");
  const int amount = workbook::ColumnIndexOf("计税金额");
  ASSERT_TRUE(view->EnterText(first, rate, "0.0003"));
  ASSERT_TRUE(view->EnterText(first, amount, "10000"));
  EXPECT_EQ(main.DisplayText(first, workbook::ColumnIndexOf("应纳税额")), "3");
  test::SaveShot(window.get(), "bb_merge_rules_stamp");
}

}  // namespace
}  // namespace mbtq::gui
