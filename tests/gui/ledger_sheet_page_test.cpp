// The ledger window's filing: the buttons post the generation, the sheet page shows the
// collection sheet and the 子目 drop-down over the 产权转移书据 row.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <QTest>
#include <cstdlib>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/bureau/shared_objects.h"
#include "core/ledger/default_quarter.h"
#include "gui/ledger/ledger_window.h"
#include "ledger_fixture.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

using base::Json;

class LedgerSheetPageTest : public test::LedgerFixture {
 protected:
  // Setup order: create the application, then the fixture, then the bureau's shared objects and
  // two periodic recognitions, then two ledger rows. Only after that is the window built, searched
  // and ticked, so the search sees both rows.
  void SetUp() override {
    test::App();
    LedgerFixture::SetUp();
    // A fatal failure in the fixture's setup leaves nothing to build on, so the window is never
    // created and TearDown deletes a null pointer.
    if (HasFatalFailure()) return;
    // The enterprise holds periodic recognitions for 产权转移书据 (no 子目) and 承揽合同.
    bureau::Session().CreateSharedObjects();
    Json types = Json::array();
    // T1 below uses 101110104, which is recognized. T2 uses 101110103, which has no recognition.
    // That difference is what lets per-occurrence filing be refused later.
    for (const char* item : {"101110200", "101110104"})
      types.push_back(Json{{"ZSXM_DM", "10111"},
                           {"ZSPM_DM", item},
                           {"ZSZM_DM", ""},
                           {"NSQX_DM", "08"},
                           {"ZSDLFS_DM", "0"},
                           {"RDYXQQ", "2022-07-01"}});
    bureau::Session().Shared()->jsTaxTypes = types;
    quarter_ = ledger::ComputeDefaultQuarter(base::Today());
    // One row falls on the first day of the default quarter and the other on its last day, so the
    // default search range includes both.
    AddRow("T1", "承揽合同", "101110104", quarter_.start, 1000);
    AddRow("T2", "买卖合同", "101110103", quarter_.end, 200);
    window_ = new TfrmYhsTz;
    // At a width of 1100 the sub-item list fits beside its cell. The test narrows the window to
    // 700 later to check that the list is pulled left.
    window_->resize(1100, 600);
    window_->show();
    // Ticking all four status boxes keeps the search from filtering out either row.
    for (const char* box : {"rcb_wsb", "rcb_ysb", "rcb_yrd", "rcb_wrd"})
      C<QCheckBox>(box)->setChecked(true);
    C<QPushButton>("bt_search")->click();
    // The search click only posts a job, so the rows arrive when the posted jobs run.
    ui_.RunPostedJobs();
    // This is clicked rather than set, so the window's handler runs and ticks every row before
    // each test.
    C<QCheckBox>("rcb_checkall")->click();
  }
  void TearDown() override {
    delete window_;
    LedgerFixture::TearDown();
  }
  // Looks up a named control of the window. A missing name is recorded as a non-fatal failure
  // together with the name, and null is still returned.
  template <class T>
  T* C(const char* name) {
    T* control = window_->Control<T>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  // Reads the enabled state of the five action buttons, in a fixed order, so that one comparison
  // with five trues checks that a generation put them all back on.
  std::vector<bool> ActionsOn() {
    std::vector<bool> on;
    for (const char* b : {"bt_search", "bt_out", "bt_in", "bt_aqsb", "bt_acsb"})
      on.push_back(C<QPushButton>(b)->isEnabled());
    return on;
  }

  ledger::QuarterRange quarter_;
  TfrmYhsTz* window_ = nullptr;
};

TEST_F(LedgerSheetPageTest, PeriodicFilingShowsTheSheetAndTheSubItemDropDown) {
  ASSERT_EQ(window_->Book().table.RecordCount(), 2);
  C<QPushButton>("bt_aqsb")->click();
  // The page is still the management page here because the switch to the sheet is itself a posted
  // job.
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);  // a job after the click
  ui_.RunPostedJobs();
  // If the page did not switch, the last message shown is printed to explain why.
  ASSERT_EQ(window_->PageControl()->currentWidget(), window_->page_show) << Messages().back();
  EXPECT_EQ(ActionsOn(), std::vector<bool>(5, true));
  EXPECT_FALSE(ui_.wait_visible());
  const auto& state = window_->Book().State();
  EXPECT_TRUE(state.FilingByPeriod);
  EXPECT_EQ(state.SubItemRow, 7);  // the zero row on top
  ASSERT_EQ(state.FilingDetails.size(), 3u);

  SpreadsheetView* view = window_->dxExcel();
  ASSERT_NE(view->workbook(), nullptr);
  // CellText takes a zero-based row and column, so (2, 1) is row 3, column B.
  EXPECT_EQ(view->CellText(2, 1), QString::fromStdString(quarter_.start));  // B3
  EXPECT_EQ(view->CellText(2, 3), QString::fromStdString(quarter_.end));    // D3
  EXPECT_EQ(view->CellText(7, 5), QString("101110200|产权转移书据"));
  EXPECT_EQ(view->CellText(7, 3), QString("00|按期申报"));
  EXPECT_FALSE(view->CanEdit(8, 10));  // locked
  EXPECT_EQ(view->contextMenuPolicy(), Qt::PreventContextMenu);

  QComboBox* list = window_->SubItemList();
  // The cell below the sub-item row and the 品目 cell on that row both keep the list hidden. Only
  // column 6 of row 7 opens it.
  view->SetActiveCell(8, 6);
  EXPECT_TRUE(list->isHidden());
  EXPECT_EQ(C<QLabel>("lbl_nr")->text(), QString("选中内容："));
  view->SetActiveCell(7, 5);
  EXPECT_TRUE(list->isHidden());
  EXPECT_EQ(C<QLabel>("lbl_nr")->text(), QString("选中内容：101110200|产权转移书据"));
  // The tooltip repeats the label text but shows a space where the label has the bar.
  EXPECT_EQ(C<QLabel>("lbl_nr")->toolTip(), QString("选中内容：101110200 产权转移书据"));
  view->SetActiveCell(7, 6);
  ASSERT_TRUE(list->isVisible());
  // The list is 420 px wide and is placed on the sheet page, its top level with the cell and its
  // right edge at least 10 px inside the page.
  EXPECT_EQ(list->width(), 420);
  EXPECT_EQ(list->parentWidget(), window_->page_show);
  const QRect cell = view->CellRectIn(window_->page_show, 7, 6);
  EXPECT_EQ(list->y(), cell.top());
  EXPECT_LE(list->geometry().right() + 1, window_->page_show->width() - 10);
  EXPECT_EQ(list->count(), 4);

  // Narrow: the list is pulled left to end 10 px inside the page.
  window_->resize(700, 600);
  QApplication::processEvents();
  // The list's position is worked out when its cell becomes active. Moving away and back after the
  // resize makes it recompute.
  view->SetActiveCell(7, 5);
  view->SetActiveCell(7, 6);
  EXPECT_EQ(list->geometry().right() + 1, window_->page_show->width() - 10);
  window_->resize(1100, 600);
  QApplication::processEvents();
  view->SetActiveCell(7, 5);
  view->SetActiveCell(7, 6);

  // The open popup is a separate top-level window that grab() of the main window does not capture.
  // It is grabbed separately and painted at its on-screen offset from the window.
  list->showPopup();
  QApplication::processEvents();
  // The window with the open list laid over it, as the clerk sees it.
  QPixmap shot = window_->grab();
  {
    QWidget* popup = list->view()->window();
    QPainter painter(&shot);
    painter.drawPixmap(window_->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  shot.save(QString::fromStdString((dir_ / "shot.png").string()));
  test::SaveShot(window_, "ledger_sheet_page");
  if (const char* dir = std::getenv("MBTQ_SHOT_DIR"))
    shot.save(QString(dir) + "/ledger_sheet_subitem_open.png");
  // The predicate never becomes true, so this simply keeps the window on screen for the given
  // number of milliseconds.
  if (const char* hold = std::getenv("MBTQ_SHOT_HOLD_MS"))
    test::WaitFor([] { return false; }, std::atoi(hold));
  list->hidePopup();

  const int index = list->findText("101110202", Qt::MatchStartsWith);
  ASSERT_GE(index, 0);
  // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the handler
  // that a clerk's pick would run.
  list->setCurrentIndex(index);
  emit list->activated(index);
  // The state reference taken earlier sees the change: the pick wrote both the 子目 code and its
  // rate into the first filing detail and into the sheet cells.
  const Json& row = state.FilingDetails[0];
  EXPECT_EQ(row["zszm_dm"], "101110202");
  EXPECT_EQ(row["sl_1"], "0.0005");
  EXPECT_EQ(view->CellText(7, 6), list->itemText(index));
  EXPECT_EQ(view->CellText(7, 13), QString("0.0005"));
  EXPECT_EQ(C<QLabel>("lbl_nr")->text(), "选中内容：" + list->itemText(index));
}

// Both refusals happen on the management page, and neither one leaves the action buttons disabled
// or the wait indicator showing.
TEST_F(LedgerSheetPageTest, RefusedOrFailedGenerationsLeaveTheButtonsOn) {
  // Per occurrence with a recognized 税目 ticked: refused before generating.
  C<QPushButton>("bt_acsb")->click();
  ui_.RunPostedJobs();
  EXPECT_EQ(Messages().back(), "按次申报不允许勾选已认定的税目！");
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);
  EXPECT_EQ(ActionsOn(), std::vector<bool>(5, true));

  // A broken template stops the generation; the buttons come back on.
  std::filesystem::remove(dir_ / "template" / "印花税税源信息采集.xlsx");
  C<QPushButton>("bt_aqsb")->click();
  ui_.RunPostedJobs();
  EXPECT_EQ(Messages().back(), "准备数据申报失败！");
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);
  EXPECT_EQ(ActionsOn(), std::vector<bool>(5, true));
  EXPECT_FALSE(ui_.wait_visible());
}

}  // namespace
}  // namespace mbtq::gui
