/*
 * Tests picker dialogs launched from TfrmBBMerge. On the stamp-duty template, the settlement grid
 * opens only when the row has a 序号, and its rows fill the settlement sheet, totals, tax and detail
 * cache. Those values survive a saved-copy restore and a cancelled reopening. A position-picker
 * answer fills its three columns of the active row. Launches are queued and then block modally, so
 * `WhenModal` drives each dialog from a timer and `Settle` lets the queue run. TearDown destroys
 * the window before freeing owned forms and the base fixture.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/detail_rows.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/qt_text.h"
#include "gui/ledger/grid_input.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"
#include "report_fixture.h"

namespace mbtq::gui {
namespace {

using base::Json;

// Runs `step` once a modal window is up (checked every few milliseconds, for `ms` at most).
void WhenModal(std::function<void(QWidget*)> step, int ms = 5000) {
  // Heap-allocated because it must outlive this call; the lambda copies share the tick count. The
  // default 5000 ms gives 500 polls 10 ms apart.
  auto* timer = new QTimer;
  auto left = std::make_shared<int>(ms / 10);
  QObject::connect(timer, &QTimer::timeout, [timer, step, left] {
    QWidget* modal = QApplication::activeModalWidget();
    // Keeps polling while no modal window is up; when the count runs out, the timer stops and
    // `step` is never called.
    if (modal == nullptr && --*left > 0) return;
    timer->stop();
    // deleteLater, since the timer is still inside its own timeout handler.
    timer->deleteLater();
    if (modal) step(modal);
  });
  timer->start(10);
}

class PickerWindowTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    test::App();
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    // Only copies below the saved folder are restored.
    bureau::Session().SetSavedDir(dir_ / "saved");
  }
  void TearDown() override {
    window_.reset();
    FreeOwnedForms();
    ReportFixture::TearDown();
  }
  void OpenWindow(const std::string& sbxmdm) {
    window_ = std::make_unique<TfrmBBMerge>();
    OpenMenu(sbxmdm, "");
    ASSERT_TRUE(window_->SetInfo(Q(Filter(sbxmdm, ""))));
    window_->resize(1200, 700);
    window_->show();
    ASSERT_TRUE(test::WaitFor([&] { return window_->isVisible(); }, 2000));
  }
  sheet::Workbook& Book() { return *window_->dxExcel()->workbook(); }
  sheet::Sheet& Main() { return Book().GetSheet(0); }
  // Reads main-sheet row 7 by column title.
  std::string MainText(const char* title) { return workbook::RowCellText(Main(), 7, title); }
  std::vector<std::vector<std::string>> SettlementRows() {
    std::vector<std::vector<std::string>> rows;
    const sheet::Sheet& s = *Book().FindSheet("实际结算信息");
    // Stops at the first settlement row with an empty first column and keeps the first three
    // columns.
    for (int row = 1; !s.DisplayText(row, 0).empty(); ++row)
      rows.push_back({s.DisplayText(row, 0), s.DisplayText(row, 1), s.DisplayText(row, 2)});
    return rows;
  }
  // Lets the queued picker launch run.
  static void Settle() {
    // The predicate is never true, so this just spins the event loop for 100 ms.
    test::WaitFor([] { return false; }, 100);
  }

  std::unique_ptr<TfrmBBMerge> window_;
};

TEST_F(PickerWindowTest, SettlementGridOnTheShippedStampTemplate) {
  OpenWindow("yhslfsycj");
  SpreadsheetView* view = window_->dxExcel();
  // Without a 序号 the grid does not open.
  Main().ClearCell(7, 0);
  // With 序号 cleared, moving to column 11 only shows the prompt, and no dialog opens.
  view->SetActiveCell(7, 11);
  Settle();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "请先填入“序号”！");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // 序号 3 with rate 0.001: the rows 100 and 50.5 total 150.5, and the tax is 150.5 × 0.001 =
  // 0.1505, shown as 0.15.
  Main().SetNumber(7, 0, 3);
  Main().SetNumber(7, workbook::ColumnIndexOf("税率"), 0.001);
  bool shown = false;
  // Registered before the cell change that launches the dialog, because that launch blocks until
  // the dialog closes.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmGridInput*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    db::MemTable& table = dialog->MemTableEh1();
    EXPECT_EQ(table.RecordCount(), 0);
    dialog->bt_add()->click();
    table.SetText("sjjsrq", "2026-11-05");
    table.SetText("sjjsje", "100");
    dialog->bt_add()->click();
    table.SetText("sjjsrq", "2026-11-20");
    table.SetText("sjjsje", "50.5");
    QApplication::processEvents();
    test::SaveShot(dialog, "grid_input_stamp");
    // Return accepts the grid and sends its rows back to the report.
    QTest::keyClick(dialog->DBGridEh1()->View(), Qt::Key_Return);
  });
  view->SetActiveCell(7, 12);
  ASSERT_TRUE(test::WaitFor([&] { return shown && !QApplication::activeModalWidget(); }, 5000));
  test::SaveShot(window_.get(), "bb_merge_stamp_details");

  const std::string answer =
      R"([{"sjjsrq":"2026-11-05","sjjsje":"100"},{"sjjsrq":"2026-11-20","sjjsje":"50.5"}])";
  const std::vector<std::vector<std::string>> rows{{"3", "2026-11-05", "100"},
                                                   {"3", "2026-11-20", "50.5"}};
  auto agree = [&](const char* when) {
    EXPECT_EQ(SettlementRows(), rows) << when;
    EXPECT_EQ(MainText("实际结算日期"), "2026-12-31") << when;
    EXPECT_EQ(MainText("实际结算金额"), "150.5") << when;
    EXPECT_EQ(MainText("计税金额"), "150.5") << when;
    EXPECT_EQ(MainText("应纳税额"), "0.15") << when;
    // The cache key follows the 序号, so row 3's rows are stored under `val3` as JSON text.
    EXPECT_EQ(workbook::SharedDetailCache()["sjjsxx"]["val3"], answer) << when;
  };
  agree("after the answer");

  // A saved copy, reopened, gives the same cache back.
  ASSERT_TRUE(window_->Book().SaveCached(false));
  // The saved copy is taken from the first entry of the copies' temp folder.
  const auto folder = window_->Book().CopiesFolder() / "temp";
  auto copy = std::filesystem::directory_iterator(folder);
  ASSERT_NE(copy, std::filesystem::directory_iterator());
  // The cache is cleared so the restore has to rebuild it from the copy.
  workbook::SharedDetailCache() = Json::object();
  NotifyWindow(window_.get(), QPath(copy->path()), base::NoticeCode::kRestoreWorkbook);
  agree("after reopening the saved copy");

  // The grid opens on the cached rows again.
  bool reopened = false;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmGridInput*>(modal);
    ASSERT_NE(dialog, nullptr);
    reopened = true;
    EXPECT_EQ(dialog->MemTableEh1().RecordCount(), 2);
    // Escape cancels, and the later check shows that a cancelled grid changes nothing.
    QTest::keyClick(dialog->DBGridEh1()->View(), Qt::Key_Escape);
  });
  // Moving away first makes column 11 a fresh activation, so the grid opens again.
  view->SetActiveCell(7, 0);
  view->SetActiveCell(7, 11);
  ASSERT_TRUE(test::WaitFor([&] { return reopened && !QApplication::activeModalWidget(); }, 5000));
  agree("after a cancelled grid");
}

TEST_F(PickerWindowTest, APositionAnswerFillsItsColumnsOfTheActiveRow) {
  OpenWindow("cztdsyssycj");
  // Whatever picker window comes up is cancelled; the answer is sent as a picker would.
  WhenModal([](QWidget* modal) { modal->close(); }, 300);
  window_->dxExcel()->SetActiveCell(5, 12);
  Settle();
  ASSERT_TRUE(test::WaitFor([] { return !QApplication::activeModalWidget(); }, 2000));
  // The escaped quotes in the address come through unescaped. Columns 11–13 are filled, 14 is
  // untouched, and the label shows the active cell 12.
  NotifyWindow(window_.get(),
               Q(R"({"wz_xzqh":"330106|西湖区","wz_jdxz":"330106001|北山街道",)"
                 R"("wz_xxdz":"曙光路\"12\"号"})"),
               base::NoticeCode::kPickerAnswer);
  EXPECT_EQ(Main().DisplayText(5, 11), "330106|西湖区");
  EXPECT_EQ(Main().DisplayText(5, 12), "330106001|北山街道");
  EXPECT_EQ(Main().DisplayText(5, 13), R"(曙光路"12"号)");
  EXPECT_EQ(Main().DisplayText(5, 14), "");
  EXPECT_EQ(window_->lbl_nr()->text(), QString::fromUtf8("选中内容：330106001|北山街道"));
}

}  // namespace
}  // namespace mbtq::gui
