/*
 * Tests TfrmBBMerge on the stamp-duty collection report. Deleting main-sheet rows also removes the
 * matching settlement rows and detail-cache entries, and the quick button restores a saved draft
 * through a modal picker. SetUp points the session's saved folder at `dir_/saved` after the base
 * fixture succeeds. OpenWindow opens the menu entry, applies its filter, shows the window and
 * drains pending events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/book/detail_removal.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/pickers/quick_sel.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"
#include "report_fixture.h"

namespace mbtq::gui {
namespace {

namespace fs = std::filesystem;
using base::Json;

class BBMergeCopiesTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    // Ensures a QApplication exists before any widget is built.
    test::App();
    ReportFixture::SetUp();
    // A fatal failure in the base setup leaves `dir_` unusable, so nothing more is set.
    if (HasFatalFailure()) return;
    bureau::Session().SetSavedDir(dir_ / "saved");
  }
  std::unique_ptr<TfrmBBMerge> OpenWindow(const std::string& sbxmdm) {
    auto window = std::make_unique<TfrmBBMerge>();
    OpenMenu(sbxmdm, "");
    // A non-fatal check, so the window is still returned and the test reports its own failures.
    EXPECT_TRUE(window->SetInfo(QString::fromStdString(Filter(sbxmdm, ""))));
    window->show();
    QApplication::processEvents();
    return window;
  }
};

TEST_F(BBMergeCopiesTest, DeleteRowsTakesTheStampDetailsAndCollapsesTheSelection) {
  auto window = OpenWindow("yhslfsycj");
  SpreadsheetView* view = window->dxExcel();
  sheet::Workbook* book = view->workbook();
  ASSERT_NE(book, nullptr);
  const int main = book->SheetIndex(workbook::kStampMainSheet);
  ASSERT_TRUE(view->SetActiveSheet(main));
  sheet::Sheet& sheet = book->GetSheet(main);
  // Main rows 7–10 get 序号 1–4, and settlement rows 1–4 get 4, 3, 2, 1. Deleting 序号 2 and 3 shifts
  // main row 10 ("4") up to row 8 and leaves the settlements "4", "1", then an empty cell.
  for (int i = 0; i < 4; ++i) sheet.SetText(7 + i, 0, std::to_string(i + 1));
  sheet::Sheet& settlements = *book->FindSheet(workbook::kSettlementSheet);
  for (int i = 0; i < 4; ++i) settlements.SetText(1 + i, 0, std::to_string(4 - i));
  // Deleting 序号 2 drops the `val2` entry, while `val4`, whose row survives, stays.
  bureau::Session().Shared()->jsDetailCache["sjjsxx"] = Json{{"val2", "[]"}, {"val4", "[]"}};

  // Zero-based rows 8–9 appear as rows 9 to 10 in the confirmation text.
  view->SelectRange({8, 0, 9, 3});  // 序号 2 and 3
  window->findChild<QAction*>("N1")->trigger();
  EXPECT_EQ(Messages().back(), "是否确认需要删除第 9 到 10 行信息");
  EXPECT_EQ(sheet.DisplayText(8, 0), "4");
  EXPECT_EQ(settlements.DisplayText(1, 0), "4");
  EXPECT_EQ(settlements.DisplayText(2, 0), "1");
  EXPECT_EQ(settlements.DisplayText(3, 0), "");
  const Json& cache = bureau::Session().Shared()->jsDetailCache["sjjsxx"];
  EXPECT_FALSE(cache.contains("val2"));
  EXPECT_TRUE(cache.contains("val4"));
  const sheet::Range selection = view->Selection();
  // After the deletion the selection collapses to a single row.
  EXPECT_EQ(selection.top, selection.bottom);
  EXPECT_TRUE(view->DataChangedAttached());

  // Above the data: refused, nothing deleted.
  view->SelectRange({2, 0, 4, 0});
  window->bt_del()->click();
  EXPECT_EQ(Messages().back(), "当前选择行不可删除！");
  EXPECT_EQ(sheet.DisplayText(7, 0), "1");
}

TEST_F(BBMergeCopiesTest, TheQuickButtonOpensThePickerModallyAndRestoresTheChosenDraft) {
  auto window = OpenWindow("yhslfsycj");
  ASSERT_TRUE(window->bt_quick()->isVisible());
  // The written value is saved as a cached copy and then cleared by Reset, so seeing it again
  // proves the picker restored the copy.
  ASSERT_TRUE(window->Book().WriteCell(0, 7, 1, sheet::CellValue::Text("HT-0001")));
  ASSERT_TRUE(window->Book().SaveCached(false));
  ASSERT_TRUE(window->Book().Reset());
  EXPECT_NE(window->dxExcel()->workbook()->GetSheet(0).DisplayText(7, 1), "HT-0001");

  QString basedir;
  bool current_is_picker = false;
  QTimer chooser;
  // The click below blocks while the picker runs modally, so a timer polls for it. It records the
  // picker's base folder and whether the picker was the current window, then picks the first
  // cached copy and saves.
  chooser.callOnTimeout([&] {
    auto* picker = qobject_cast<TfrmQuickSel*>(QApplication::activeModalWidget());
    if (picker == nullptr || !picker->isVisible()) return;
    chooser.stop();
    basedir = QString::fromStdString(picker->Logic().basedir().string());
    current_is_picker = CurrentWindow() == picker;
    picker->LV_cache()->selectRow(0);
    picker->bt_save()->click();
  });
  // Started before the click, because the click does not return until the picker closes.
  chooser.start(10);
  window->bt_quick()->click();
  EXPECT_EQ(basedir, QString::fromStdString((dir_ / "saved" / "印花税税源信息采集模板").string()));
  EXPECT_TRUE(current_is_picker);
  EXPECT_EQ(window->dxExcel()->workbook()->GetSheet(0).DisplayText(7, 1), "HT-0001");
  // Once the picker closes, the report window is current again.
  EXPECT_EQ(CurrentWindow(), window.get());
}

}  // namespace
}  // namespace mbtq::gui
