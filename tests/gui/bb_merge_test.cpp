/*
 * Exercises the workbook window end to end: each menu function opening its template with its title
 * and buttons, the main window's entries, and the in-cell editors for text, numbers, lists, check
 * lists and dates. It also covers the cached save and a failed check moving the active cell.
 * OpenWindow registers the menu, loads the filtered workbook through SetInfo, shows the window and
 * processes events. A timer started in SetUp keeps rejecting any quick-selection dialog that
 * becomes modal, so a test that opens such a workbook is never left waiting on it.
 */
#include "gui/workbook/bb_merge.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "core/sheet/xlsx/xlsx_reader.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/qt_ui_port.h"
#include "gui/mainwin/main_window.h"
#include "qt_app.h"
#include "report_fixture.h"

namespace mbtq::gui {
namespace {

class BBMergeTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    test::App();
    ReportFixture::SetUp();
    // Environmental workbooks open the quick selection once shown; these tests close it.
    dismiss_.callOnTimeout([] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (modal && modal->inherits("mbtq::gui::TfrmQuickSel")) modal->reject();
    });
    dismiss_.start(20);
  }
  std::unique_ptr<TfrmBBMerge> OpenWindow(const std::string& sbxmdm,
                                          const std::string& sbbddm = "") {
    auto window = std::make_unique<TfrmBBMerge>();
    OpenMenu(sbxmdm, sbbddm);
    // The last fixture message is streamed, so a refused SetInfo reports its reason.
    EXPECT_TRUE(window->SetInfo(QString::fromStdString(Filter(sbxmdm, sbbddm))))
        << (Messages().empty() ? "" : Messages().back());
    window->show();
    // Pending events are processed after show, before the test starts driving the window.
    QApplication::processEvents();
    return window;
  }
  QTimer dismiss_;
  // Clicks the middle of a cell of the view.
  static void ClickCell(SpreadsheetView* view, int row, int col) {
    const QRect rect = view->CellRectIn(view->viewport(), row, col);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
};

TEST_F(BBMergeTest, EveryMenuFunctionOpensItsTemplateWithTitleAndButtons) {
  // save is the caption expected on bt_save, and quick says whether both bt_quick and bt_temp are
  // visible for that function.
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    const char* save;
    bool quick;
  };
  const Case cases[] = {
      {"cztdsyssycj", "", "上传至电子税务局", false},
      {"fcssycj", "", "上传至电子税务局", false},
      {"tdzzsfyxx", "", "保 存", false},
      {"ccssyxxcj", "ccssyxxcj_clxxcj", "上传至电子税务局", false},
      {"ndywwl", "", "上传至电子税务局", true},
  };
  for (const Case& c : cases) {
    auto window = OpenWindow(c.sbxmdm, c.sbbddm);
    ASSERT_NE(window->dxExcel()->workbook(), nullptr) << c.sbxmdm;
    EXPECT_EQ(window->bt_save()->text(), QString::fromUtf8(c.save)) << c.sbxmdm;
    EXPECT_EQ(window->bt_quick()->isVisible(), c.quick) << c.sbxmdm;
    EXPECT_EQ(window->bt_temp()->isVisible(), c.quick) << c.sbxmdm;
    // Every case expects the same period text. The content label must sit 20 pixels right of the
    // title's right edge.
    EXPECT_EQ(window->lblExcelTitle()->text(),
              QString::fromUtf8("所属时期：2026-10-01 - 2026-12-31"));
    EXPECT_EQ(window->lbl_nr()->x(), window->lblExcelTitle()->geometry().right() + 20);
  }
}

TEST_F(BBMergeTest, TheMainWindowsEntriesOpenTheirWorkbooks) {
  TfrmMain window;
  window.show();
  ASSERT_TRUE(test::WaitFor([&] { return window.isVisible(); }, 2000));
  int opened = 0;
  for (const QString& group : window.GroupCaptions()) {
    for (const QString& caption : window.ItemCaptions(group)) {
      // These two captions are skipped. Every other entry must leave an owned frmBBMerge form
      // after its click.
      if (caption == QString::fromUtf8("税务数据采集") ||
          caption == QString::fromUtf8("印花税台账"))
        continue;
      window.ClickItem(group, caption);
      auto* form = qobject_cast<TfrmBBMerge*>(FindOwnedForm("frmBBMerge"));
      ASSERT_NE(form, nullptr) << caption.toStdString();
      // An entry with an empty template title is neither checked nor counted, and at least 8
      // entries must open a workbook.
      if (form->Book().sTemplateTitle().empty()) continue;  // a function still to come
      EXPECT_TRUE(form->isVisible()) << caption.toStdString();
      EXPECT_NE(form->dxExcel()->workbook(), nullptr) << caption.toStdString();
      EXPECT_TRUE(form->lblExcelTitle()->text().startsWith(QString::fromUtf8("所属时期：")))
          << caption.toStdString();
      ++opened;
    }
  }
  EXPECT_GE(opened, 8);
  // Releases the forms that the clicks created.
  FreeOwnedForms();
}

TEST_F(BBMergeTest, AnEditorWritesOnlyTheCellItWasOpenedOver) {
  auto window = OpenWindow("cztdsyssycj");
  SpreadsheetView* view = window->dxExcel();
  // Zero-based row 5, column 3 is the cell named D6: column 3 is D and row 5 is the sixth row.
  view->SetActiveCell(5, 3);  // 土地名称, a text cell
  QLineEdit* text = window->Editors()->edt_text();
  ASSERT_TRUE(text->isVisible());
  EXPECT_EQ(text->accessibleName(), "D6");
  EXPECT_EQ(window->lbl_nr()->text(), QString::fromUtf8("选中内容："));
  // The typed text stays in the editor until another cell is clicked below.
  QTest::keyClicks(text, "North field");
  // Scrolling keeps the editor over its cell.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 3);
  QApplication::processEvents();
  // After scrolling three steps, the editor's top-left must still match the cell's rectangle in
  // the editor's parent.
  EXPECT_EQ(text->geometry().topLeft(), view->CellRectIn(text->parentWidget(), 5, 3).topLeft());
  view->verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  // Clicking E7 commits "North field" to D6 only. E7 stays empty and row 6 becomes active.
  ClickCell(view, 6, 4);
  const sheet::Sheet& land = view->workbook()->GetSheet(0);
  EXPECT_EQ(land.DisplayText(5, 3), "North field");
  EXPECT_EQ(land.DisplayText(6, 4), "");
  EXPECT_EQ(view->ActiveRow(), 6);
  // A list over its cell, written through the choice.
  view->SetActiveCell(5, 15);
  QComboBox* list = window->Editors()->cbb_list();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->count(), 3);  // the empty first item, Y and N
  test::SaveShot(window.get(), "bb_merge_list");
  list->setCurrentIndex(1);
  // Emitting activated stands in for the clerk's choice; this is the path that writes "Y" into the
  // cell.
  emit list->activated(1);
  EXPECT_EQ(land.DisplayText(5, 15), "Y");
  // A locked cell opens nothing but shows its content.
  view->SetActiveCell(3, 0);
  // On a locked cell no editor is current, yet the content label changes from its empty caption.
  EXPECT_EQ(window->Editors()->Current(), nullptr);
  EXPECT_NE(window->lbl_nr()->text(), QString::fromUtf8("选中内容："));
  test::SaveShot(window.get(), "bb_merge_land");
}

TEST_F(BBMergeTest, SaveKeepsAPendingEditInTheCachedCopy) {
  bureau::Session().SetSavedDir(dir_ / "saved");
  auto window = OpenWindow("hbssycj", "hbszcjsb");  // 噪声计算 shows 保 存
  ASSERT_TRUE(window->bt_temp()->isVisible());
  SpreadsheetView* view = window->dxExcel();
  view->SetActiveCell(4, 5);  // 监测分贝数, a number cell
  QLineEdit* number = window->Editors()->edt_val();
  ASSERT_TRUE(number->isVisible());
  QTest::keyClicks(number, "65.5");
  // bt_temp writes a copy into CopiesFolder/temp while 65.5 is still in the editor. The test loads
  // the first file there and expects the number at (4,5).
  window->bt_temp()->click();
  EXPECT_EQ(Messages().back(), "已保存为缓存数据！");
  const auto folder = window->Book().CopiesFolder() / "temp";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  auto first = std::filesystem::directory_iterator(folder);
  ASSERT_NE(first, std::filesystem::directory_iterator());
  std::string error;
  auto copy = sheet::LoadXlsx(first->path(), &error);
  ASSERT_NE(copy, nullptr) << error;
  ASSERT_NE(copy->GetSheet(0).Find(4, 5), nullptr);
  EXPECT_EQ(copy->GetSheet(0).Find(4, 5)->number, 65.5);
}

TEST_F(BBMergeTest, NumberKeysAreFilteredAndRefusedTextKeepsTheCell) {
  auto window = OpenWindow("cztdsyssycj");
  SpreadsheetView* view = window->dxExcel();
  view->SetActiveCell(5, 10);  // 占用土地面积 (ffs)
  QLineEdit* number = window->Editors()->edt_val();
  ASSERT_TRUE(number->isVisible());
  // The filter keeps "12.34" from "-12.345a": the minus sign, the third decimal and the letter are
  // all refused.
  QTest::keyClicks(number, "-12.345a");
  EXPECT_EQ(number->text(), "12.34");
  // Return commits the text, which is stored as the number 12.34.
  QTest::keyClick(number, Qt::Key_Return);
  const sheet::Sheet& land = view->workbook()->GetSheet(0);
  ASSERT_NE(land.Find(5, 10), nullptr);
  EXPECT_EQ(land.Find(5, 10)->number, 12.34);
  // A date picker over a date cell.
  view->SetActiveCell(5, 9);
  ASSERT_TRUE(window->Editors()->dt_set()->isVisible());
  // Setting the picker's date writes the cell at once, without a commit key.
  window->Editors()->dt_date()->setDate(QDate(2026, 3, 5));
  EXPECT_EQ(land.DisplayText(5, 9), "2026-03-05");
  test::SaveShot(window.get(), "bb_merge_date");
}

TEST_F(BBMergeTest, CheckListsOfferTheirItemsCheckedByTheCell) {
  // ExcelSet.json is rewritten before the window opens. Its rowb 6 and colb 4 name the cell that
  // the test uses at zero-based (5,3).
  base::Json set = base::Json::parse(test::ReadFile(dir_ / "ExcelSet.json"));
  set["城镇土地使用税采集模板"]["listVal"]["城镇土地使用税申报-土地信息采集"] =
      base::Json::parse(R"([{"cell":{"rowb":6,"colb":4},"type":"checkcbb","onlyVal":"true",
        "vals":["1=出让","2=划拨","3=租赁"]}])");
  test::WriteFile(dir_ / "ExcelSet.json", set.dump());
  auto window = OpenWindow("cztdsyssycj");
  SpreadsheetView* view = window->dxExcel();
  // The cell holds "3", so the third item (3=租赁) starts checked. Checking 出让 as well writes "1;3".
  view->workbook()->GetSheet(0).SetText(5, 3, "3");
  view->SetActiveCell(5, 3);
  QComboBox* checks = window->Editors()->checkCBB_list();
  ASSERT_TRUE(checks->isVisible());
  auto* model = qobject_cast<QStandardItemModel*>(checks->model());
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->item(0)->text(), QString::fromUtf8("出让"));
  EXPECT_EQ(model->item(2)->checkState(), Qt::Checked);
  model->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(view->workbook()->GetSheet(0).DisplayText(5, 3), "1;3");
  test::SaveShot(window.get(), "bb_merge_checklist");
}

TEST_F(BBMergeTest, AFailedCheckMakesTheFailingCellActive) {
  auto window = OpenWindow("cztdsyssycj");
  SpreadsheetView* view = window->dxExcel();
  view->SetActiveCell(5, 1);
  // Only B6 is filled. CheckWorkbook stops at the empty D6, reported as row 6, column 4 (D), and
  // moves the active cell there from (7,3) with a one-row selection.
  ASSERT_TRUE(view->EnterText(5, 1, "TD001"));
  view->SetActiveCell(7, 3);
  std::string message;
  EXPECT_FALSE(window->CheckWorkbook(&message));
  EXPECT_EQ(message, "第 6 行 4（D） 列，请输入！");
  EXPECT_EQ(view->ActiveRow(), 5);
  EXPECT_EQ(view->ActiveCol(), 3);
  EXPECT_EQ(view->Selection().top, 5);
  EXPECT_EQ(view->Selection().bottom, 5);
  test::SaveShot(window.get(), "bb_merge_check_failed");
  // A build keeps the sheet active before.
  const int active = view->ActiveSheet();
  workbook::RequestResult request;
  EXPECT_TRUE(window->BuildRequest(&request)) << request.message;
  EXPECT_EQ(request.json["tdsyxxdrGrid"][0]["djxh"], bureau::Session().Enterprise().djxh);
  EXPECT_EQ(view->ActiveSheet(), active);
}

}  // namespace
}  // namespace mbtq::gui
