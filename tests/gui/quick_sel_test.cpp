/*
 * Tests TfrmQuickSel, the picker that offers cached drafts, submitted periods and, for hbssycj
 * alone, the environmental tax sources. SetUp builds a saved-folder tree in a temp dir holding
 * three drafts with known modification times and two period folders, puts three noise sources in
 * the session, and makes caller_ the caller window. Each test opens the picker through SetInfo
 * with a JSON filter that points at that tree. It then reads the tabs, lists and the
 * FormResultEvents that caller_ records.
 */
#include "gui/pickers/quick_sel.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "core/base/date_text.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "fake_ui.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {

namespace fs = std::filesystem;
using base::Json;
using base::NoticeCode;

QString U(const char* text) { return QString::fromUtf8(text); }

// The window that opened the picker: it records the notices it receives and whether the
// picker was still visible when each arrived.
class Caller : public QWidget {
 public:
  struct Received {
    NoticeCode code;
    QString text;
    // Records whether the picker was still showing when the notice arrived, so tests can check
    // that it hides before it answers.
    bool picker_visible;
  };
  std::vector<Received> received;
  QPointer<QWidget> picker;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != FormResultEvent::EventType()) return QWidget::event(event);
    const auto* notice = static_cast<FormResultEvent*>(event);
    // picker is a QPointer, so a destroyed picker reads as not visible rather than dangling.
    received.push_back({notice->code(), notice->text(), picker && picker->isVisible()});
    return true;
  }
};

class QuickSelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    bureau::Session().CreateSharedObjects();
    // The period start and end given here name the period folder that holds the drafts.
    bureau::Session().SetMenuAttrs({"hbssycj", "hbszcjsb", "2025-01-01", "2025-03-31"});
    // Clears the source sort order so a test does not inherit the order a previous one left.
    bureau::Session().QuickSourceSort() = {};
    basedir_ = dir_.path() / "saved" / "噪声计算";
    Json sources = Json::array();
    const char* outlets[] = {"北厂界", "东厂界", "南厂界"};
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i + 1);
      sources.push_back(Json{{"唯一编号", "U" + n},
                             {"税源编号", "S00" + n},
                             {"污染物类别", "N"},
                             {"排放量计算方法", "1"},
                             {"有效期起", "2020-01-01"},
                             {"有效期止", "2099-12-31"},
                             {"噪声昼夜产生", "昼"},
                             {"噪声标准值_昼间", "65"},
                             {"噪声标准值_夜间", "55"},
                             {"排放口编号", "K0" + n},
                             {"排放口名称", outlets[i]},
                             {"0", "S00" + n}});
    }
    bureau::Session().Shared()->jsEnvSources = sources;
    const fs::path temp = basedir_ / "2025-01-01_2025-03-31" / "temp";
    // The drafts are created out of time order (10, 30, 20 minutes), so a newest-first list shows
    // the picker sorts by time rather than keeping the order they were made in.
    Touch(temp / "temp_20250203091000.xlsx", 10);
    Touch(temp / "temp_20250203093000.xlsx", 30);
    Touch(temp / "temp_20250203092000.xlsx", 20);
    // Each period folder holds a save.xlsx, which gives two rows on the submitted tab.
    for (const char* period : {"2024-10-01_2024-12-31", "2025-01-01_2025-03-31"})
      Touch(basedir_ / period / "save.xlsx", 0);
    caller_.resize(300, 200);
    SetCallerWindow(&caller_);
  }
  void TearDown() override {
    SetCallerWindow(nullptr);
    SetCurrentWindow(nullptr);
    bureau::Session().Reset();
  }

  // Writes the file, then sets its modification time the given number of minutes after a fixed
  // base, converting the system time to file_clock.
  static void Touch(const fs::path& path, int minutes) {
    test::WriteFile(path, "x");
    const auto when = base::FromCivil({2025, 2, 3, 9, 0, 0}) + std::chrono::minutes(minutes);
    fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
  }

  QString Filter(const char* sbxmdm = "hbssycj") const {
    return QString::fromStdString(Json{
        {"quick", "true"},
        {"sbxmdm", sbxmdm},
        {"sbbddm", "hbszcjsb"},
        {"basedir",
         basedir_.string()}}.dump());
  }

  // caller_.picker is set so Caller can record visibility. Assigning a new picker to the same
  // unique_ptr destroys the old one.
  std::unique_ptr<TfrmQuickSel> Open(const char* sbxmdm = "hbssycj") {
    auto picker = std::make_unique<TfrmQuickSel>();
    EXPECT_TRUE(picker->SetInfo(Filter(sbxmdm)));
    caller_.picker = picker.get();
    picker->show();
    return picker;
  }

  static QStringList Column(QTableWidget* list, int col) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) texts << list->item(row, col)->text();
    return texts;
  }

  // Members are built in declaration order, so app_ exists before dir_, ui_ and the Caller widget.
  QApplication& app_ = test::App();  // before the caller widget, also when run alone
  test::TempDir dir_;
  test::FakeUi ui_;
  fs::path basedir_;
  Caller caller_;
};

// The cache tab is filled at once, newest first. The submitted and source tabs stay empty until
// first shown. pnl_last shows only on the submitted tab. The source tab has nine columns, with
// every row checked at the start.
TEST_F(QuickSelTest, ThreeTabsFilledLazilyAndTheHintsAndPanelOfEach) {
  auto picker = Open();
  EXPECT_EQ(picker->size(), QSize(1124, 534));
  EXPECT_TRUE(picker->windowFlags() & Qt::FramelessWindowHint);
  QTabWidget* tabs = picker->RzPageControl1();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), U("缓存数据"));
  EXPECT_EQ(tabs->tabText(1), U("申报数据"));
  EXPECT_EQ(tabs->tabText(2), U("税源选择"));
  EXPECT_TRUE(tabs->isTabVisible(2));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_FALSE(picker->pnl_last()->isVisible());
  EXPECT_EQ(Column(picker->LV_cache(), 1),
            QStringList({"2025-02-03 09:30:00", "2025-02-03 09:20:00", "2025-02-03 09:10:00"}));
  EXPECT_EQ(picker->LV_cache()->horizontalHeaderItem(1)->text(), U("保存时间"));
  EXPECT_EQ(picker->LV_submit()->rowCount(), 0);  // not filled before it is shown
  EXPECT_EQ(picker->LV_choose()->rowCount(), 0);
  ASSERT_NE(picker->findChild<QLabel*>("lbl_zb"), nullptr);
  test::SaveShot(picker.get(), "quick_sel_cached");

  tabs->setCurrentIndex(1);
  EXPECT_TRUE(picker->pnl_last()->isVisible());
  EXPECT_EQ(picker->LV_submit()->rowCount(), 2);
  EXPECT_EQ(picker->LV_submit()->horizontalHeaderItem(1)->text(), U("所属时期"));
  test::SaveShot(picker.get(), "quick_sel_submitted");

  tabs->setCurrentIndex(2);
  EXPECT_FALSE(picker->pnl_last()->isVisible());
  QTableWidget* choose = picker->LV_choose();
  ASSERT_EQ(choose->rowCount(), 3);
  EXPECT_EQ(choose->columnCount(), 9);
  EXPECT_EQ(choose->horizontalHeaderItem(5)->text(), U("标准值--昼间（6时至22时）"));
  EXPECT_EQ(choose->item(0, 0)->text(), "S001");
  EXPECT_EQ(choose->item(0, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(choose->item(2, 8)->text(), U("南厂界"));
  test::SaveShot(picker.get(), "quick_sel_sources");

  // Outside hbssycj there is no tax-source tab.
  auto other = Open("fcssycj");
  EXPECT_FALSE(other->RzPageControl1()->isTabVisible(2));
  EXPECT_TRUE(other->RzPageControl1()->isTabVisible(1));
}

TEST_F(QuickSelTest, ConfirmationHidesSendsToTheCallerAndCloses) {
  auto picker = Open();
  // Confirmation answers through the current window, so it is set as the launcher would set it.
  SetCurrentWindow(picker.get());  // as while the launcher runs it modally
  // Nothing selected: asked to choose, the window stays.
  picker->bt_save()->click();
  EXPECT_EQ(ui_.messages().back().box.text, "请选择税源信息！");
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(caller_.received.empty());

  picker->LV_cache()->selectRow(1);
  // Row 1 of the newest-first list is the 20-minute draft. Return confirms it with one
  // kRestoreWorkbook carrying its full path, sent only after the picker hid, and the dialog is
  // accepted.
  QTest::keyClick(picker->LV_cache(), Qt::Key_Return);
  ASSERT_EQ(caller_.received.size(), 1u);
  EXPECT_EQ(caller_.received[0].code, NoticeCode::kRestoreWorkbook);
  EXPECT_EQ(
      caller_.received[0].text,
      QString::fromStdString(
          (basedir_ / "2025-01-01_2025-03-31" / "temp" / "temp_20250203092000.xlsx").string()));
  EXPECT_FALSE(caller_.received[0].picker_visible);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->result(), QDialog::Accepted);

  // Sorted and partly unchecked sources go in the list's order.
  picker = Open();
  picker->RzPageControl1()->setCurrentIndex(2);
  QTableWidget* choose = picker->LV_choose();
  const QStringList ascending = {U("东厂界"), U("北厂界"), U("南厂界")};  // by their bytes
  choose->horizontalHeader()->sectionClicked(8);                          // 排放口名称
  EXPECT_EQ(Column(choose, 8), ascending);
  // A second click on the same header reverses the order.
  choose->horizontalHeader()->sectionClicked(8);
  EXPECT_EQ(Column(choose, 8), QStringList({ascending[2], ascending[1], ascending[0]}));
  picker->bt_all()->click();  // the first click clears every check
  for (int row = 0; row < 3; ++row) EXPECT_EQ(choose->item(row, 0)->checkState(), Qt::Unchecked);
  picker->bt_save()->click();
  EXPECT_EQ(ui_.messages().back().box.text, "请选择税源信息！");
  choose->item(2, 0)->setCheckState(Qt::Checked);
  choose->item(0, 0)->setCheckState(Qt::Checked);
  // Rows 2 and 0 are checked in that order, yet the records follow the list's row order, so 南厂界 at
  // row 0 comes first.
  QTest::keyClick(choose, Qt::Key_Enter);
  ASSERT_EQ(caller_.received.size(), 2u);
  EXPECT_EQ(caller_.received[1].code, NoticeCode::kSourceRecords);
  const Json records = Json::parse(caller_.received[1].text.toStdString());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["排放口名称"], "南厂界");
  EXPECT_EQ(records[1]["排放口名称"], "东厂界");

  // Esc cancels without an answer.
  picker = Open();
  // Esc in the list rejects the picker, and no new notice arrives.
  QTest::keyClick(picker->LV_cache(), Qt::Key_Escape);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->result(), QDialog::Rejected);
  EXPECT_EQ(caller_.received.size(), 2u);
}

// N1 deletes the selected draft's file and its row, and row 0 is the newest draft. N2 clears every
// draft. The popup holds exactly two actions. Pressing on pnl_all and moving 40 by 30 with the
// button held moves the picker by the same amount.
TEST_F(QuickSelTest, DraftsAreDeletedFromThePopupAndTheWindowIsDraggedByItsPanels) {
  auto picker = Open("fcssycj");
  QTableWidget* cache = picker->LV_cache();
  ASSERT_EQ(cache->rowCount(), 3);
  cache->selectRow(0);
  picker->N1()->trigger();
  EXPECT_EQ(Column(cache, 1), QStringList({"2025-02-03 09:20:00", "2025-02-03 09:10:00"}));
  EXPECT_FALSE(
      fs::exists(basedir_ / "2025-01-01_2025-03-31" / "temp" / "temp_20250203093000.xlsx"));
  picker->N2()->trigger();
  EXPECT_EQ(cache->rowCount(), 0);
  EXPECT_EQ(picker->PopupMenu1()->actions().size(), 2);
  EXPECT_EQ(picker->N2()->text(), U("清空所有缓存"));

  QWidget* panel = picker->findChild<QWidget*>("pnl_all");
  ASSERT_NE(panel, nullptr);
  const QPoint before = picker->pos();
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
  // The move event is built by hand so it carries the held left button in its buttons, and the
  // panel sees the button still down during the move.
  QMouseEvent move(QEvent::MouseMove, QPointF(45, 35), panel->mapToGlobal(QPointF(45, 35)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(panel, &move);
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(45, 35));
  EXPECT_EQ(picker->pos(), before + QPoint(40, 30));
}

}  // namespace
}  // namespace mbtq::gui
