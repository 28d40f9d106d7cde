/*
 * Tests of the ledger window's management and entry pages. The fixture creates and shows a fresh
 * window for each test and deletes it afterwards. C finds named controls, and Choose picks a combo
 * entry by its item data. The tests cover the start state, entering, saving, querying and copying
 * a document, export and import through queued dialog paths and posted jobs, notices, a missing
 * schema that is retried on the next show, and closing, which only hides the window.
 */
#include "gui/ledger/ledger_window.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTabBar>
#include <QTest>

#include "core/base/date_text.h"
#include "core/ledger/default_quarter.h"
#include "ledger_fixture.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

class LedgerWindowTest : public test::LedgerFixture {
 protected:
  void SetUp() override {
    test::App();
    LedgerFixture::SetUp();
    if (HasFatalFailure()) return;
    window_ = new TfrmYhsTz;
    window_->show();
  }
  void TearDown() override {
    delete window_;
    LedgerFixture::TearDown();
  }
  template <class T>
  T* C(const char* name) {
    // A missing control is recorded as a non-fatal failure carrying its name, and null is still
    // returned to the caller.
    T* control = window_->Control<T>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  void Choose(const char* combo, const char* code) {
    auto* box = C<QComboBox>(combo);
    // findData returns -1 for an unknown code, which clears the combo. The assertion then catches
    // it, but it only returns from this helper.
    box->setCurrentIndex(box->findData(QString(code)));
    ASSERT_GE(box->currentIndex(), 0) << code;
  }

  TfrmYhsTz* window_ = nullptr;
};

TEST_F(LedgerWindowTest, StartsOnTheManagementPageWithHiddenTabs) {
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);
  EXPECT_TRUE(window_->PageControl()->tabBar()->isHidden());
  // The title text is compared including its trailing space.
  EXPECT_EQ(C<QLabel>("lbl_info")->text(), QString("印花税台账数据管理 "));
  EXPECT_FALSE(C<QPushButton>("bt_out")->isEnabled());
  EXPECT_TRUE(C<QPushButton>("bt_import")->isHidden());
  EXPECT_TRUE(C<QLabel>("lbl_ts")->isHidden());
  const auto quarter = ledger::ComputeDefaultQuarter(base::Today());
  EXPECT_EQ(C<QDateEdit>("dt_mng_1")->date().toString("yyyy-MM-dd").toStdString(), quarter.start);
  EXPECT_EQ(C<QDateEdit>("dt_mng_2")->date().toString("yyyy-MM-dd").toStdString(), quarter.end);
  // The start-date picker cannot go earlier than 2022-07-01.
  EXPECT_EQ(C<QDateEdit>("dt_mng_1")->minimumDate(), QDate(2022, 7, 1));
  EXPECT_GT(C<QComboBox>("zspm_dm")->count(), 10);
  EXPECT_EQ(C<QComboBox>("cbb_list")->count(), 4);
  EXPECT_EQ(window_->DBGridEh1()->Columns().front().field, QString("bz"));
  EXPECT_EQ(window_->DBGridEh1()->FrozenColumns(), 1);
  EXPECT_TRUE(window_->SetInfo("{\"x\":1}"));
  // A click on the title clears the column filters.
  GridView* grid = window_->DBGridEh1();
  // A filter is set on the 应税凭证 name column so that the title click has something to clear.
  grid->SetColumnFilter(grid->ColumnOfField("yspzmc"), "合同");
  QTest::mouseClick(C<QLabel>("lbl_info"), Qt::LeftButton);
  EXPECT_EQ(grid->ColumnFilter(grid->ColumnOfField("yspzmc")), QString());
  // None of the steps above showed a message.
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LedgerWindowTest, EnterQueryAndCopyADocument) {
  // The new-entry page has its own title in the same label.
  window_->btn_newClick();
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_new);
  EXPECT_EQ(C<QLabel>("lbl_info")->text(), QString("新增印花税台账 "));
  C<QLineEdit>("yspzmc")->setText("采购合同");
  Choose("zspm_dm", "101110200");
  // Entering the 子目 combo fills it for the chosen 品目, so it must come before choosing 101110203,
  // or findData finds nothing.
  window_->zszm_dmEnter();
  Choose("zszm_dm", "101110203");
  C<QDateEdit>("ynspzsllsrq")->setDate(QDate(2023, 2, 3));
  auto* amount = C<QLineEdit>("jsjehjs");
  amount->setFocus();
  // Typing is filtered: the third decimal and the minus sign are refused, which leaves 12.34.
  QTest::keyClicks(amount, "12.345-");
  EXPECT_EQ(amount->text(), QString("12.34"));
  // Leaving the amount field copies the amount into the counterparty's amount.
  window_->jsjehjsExit();
  EXPECT_EQ(C<QLineEdit>("dfslrsjje")->text(), QString("12.34"));
  C<QLineEdit>("dfslrmc")->setText("乙方");
  C<QLineEdit>("dfslrnsrsbh")->setText("91330000");
  // Ticking the actual-settlement box copies both the amount and the document date into the
  // settlement fields.
  C<QCheckBox>("sjjsrq_box")->click();
  EXPECT_EQ(C<QLineEdit>("sjjsje")->text(), QString("12.34"));
  EXPECT_EQ(C<QDateEdit>("sjjsrq")->date(), QDate(2023, 2, 3));
  test::SaveShot(window_, "ledger_entry_page");
  C<QPushButton>("bt_save")->click();
  // A successful save clears the form, unticks the box and resets the document date to today.
  ASSERT_EQ(Messages().back(), "保存成功！");
  EXPECT_EQ(C<QLineEdit>("yspzmc")->text(), QString());
  EXPECT_FALSE(C<QCheckBox>("sjjsrq_box")->isChecked());
  EXPECT_EQ(C<QDateEdit>("ynspzsllsrq")->date(), QDate::currentDate());
  // The stored row keeps the codes rather than the names, and czlx is "1" for this save.
  const auto stored =
      Rows("select yspzmc,zspm_dm,zszm_dm,jsjehjs,sjjsrq,sjjsje,czlx from SB_CXS_YHSLFSYXX");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], (std::vector<std::string>{"采购合同", "101110200", "101110203", "12.34",
                                                 "2023-02-03", "12.34", "1"}));

  // An incomplete document keeps the form.
  C<QLineEdit>("yspzmc")->setText("只有名称");
  C<QPushButton>("bt_save")->click();
  EXPECT_EQ(Messages().back(), "请输入“税目” ！");
  EXPECT_EQ(C<QLineEdit>("yspzmc")->text(), QString("只有名称"));

  window_->btn_mngClick();
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);
  // The start-date filter is set to 2023-02-01, so the document dated 2023-02-03 falls inside it.
  C<QCheckBox>("dt_mng_1_box")->setChecked(true);
  C<QDateEdit>("dt_mng_1")->setDate(QDate(2023, 2, 1));
  for (const char* box : {"rcb_wsb", "rcb_ysb", "rcb_yrd", "rcb_wrd"})
    C<QCheckBox>(box)->setChecked(true);
  C<QPushButton>("bt_search")->click();
  EXPECT_EQ(window_->Book().table.RecordCount(), 0);  // the query is a job after the click
  ui_.RunPostedJobs();
  ASSERT_EQ(window_->Book().table.RecordCount(), 1);
  EXPECT_TRUE(C<QPushButton>("bt_out")->isEnabled());
  GridView* grid = window_->DBGridEh1();
  const int zspm = grid->ColumnOfField("zspm_dm");
  // The grid shows the 品目 name, while the stored row holds its code.
  EXPECT_EQ(grid->CellText(0, zspm), QString("产权转移书据"));
  EXPECT_EQ(grid->CellText(0, grid->ColumnOfField("jsjehjs")), QString("12.34"));
  test::SaveShot(window_, "ledger_management_page");

  // The bz title twice: all, then none, and the box follows.
  const int bz = grid->ColumnOfField("bz");
  // Each click on the bz column title toggles every row. The check-all box follows, and after the
  // second click bz is back to "0".
  emit grid->TitleBtnClick(bz);
  EXPECT_TRUE(C<QCheckBox>("rcb_checkall")->isChecked());
  emit grid->TitleBtnClick(bz);
  EXPECT_FALSE(C<QCheckBox>("rcb_checkall")->isChecked());
  EXPECT_EQ(
      db::ValueText(window_->Book().table.RecordAt(0)[window_->Book().table.FieldIndex("bz")]),
      "0");

  // CopyRowToEntry copies the current record, so the cursor is moved to the first record before
  // the call.
  window_->Book().table.First();
  window_->CopyRowToEntry();
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_new);
  EXPECT_EQ(C<QLineEdit>("yspzmc")->text(), QString("采购合同"));
  EXPECT_EQ(C<QComboBox>("zspm_dm")->currentData().toString(), QString("101110200"));
  EXPECT_EQ(C<QComboBox>("zszm_dm")->currentData().toString(), QString("101110203"));
  EXPECT_EQ(C<QComboBox>("zszm_dm")->count(), 5);  // empty item and the four 子目
  EXPECT_TRUE(C<QCheckBox>("sjjsrq_box")->isChecked());
  EXPECT_EQ(C<QLineEdit>("jsjehjs")->text(), QString("12.34"));
}

TEST_F(LedgerWindowTest, ExportAndImportGoThroughTheDialogsAsJobs) {
  // Two rows are added beside the fixture's data, and the search shows only these two.
  AddRow("U1", "甲合同", "101110103", "2023-01-05", 10);
  AddRow("U2", "乙合同", "101110108", "2023-01-06", 20);
  for (const char* box : {"rcb_wsb", "rcb_ysb", "rcb_yrd", "rcb_wrd"})
    C<QCheckBox>(box)->setChecked(true);
  C<QPushButton>("bt_search")->click();
  ui_.RunPostedJobs();
  ASSERT_EQ(window_->Book().table.RecordCount(), 2);
  std::filesystem::create_directories(dir_ / "out");
  // The queued path answers the next file dialog, so export writes into the out directory without
  // asking.
  ui_.QueueChosenPath(dir_ / "out");
  C<QPushButton>("bt_out")->click();
  ui_.RunPostedJobs();
  // The export file name is the enterprise's credit code followed by "_yhstz.xlsx".
  const auto exported = dir_ / "out" / (std::string(kShxydm) + "_yhstz.xlsx");
  ASSERT_TRUE(std::filesystem::exists(exported)) << Messages().back();
  EXPECT_EQ(ui_.dialogs().back().request.title, "请选择路径");

  ui_.QueueChosenPath(exported);
  C<QPushButton>("bt_in")->click();
  ui_.RunPostedJobs();  // the import; it queues the saving job
  EXPECT_EQ(ui_.dialogs().back().request.filter, "印花税台账|*.xlsx");
  // Importing the file just exported finds both rows already stored. It imports none and lists
  // sheet rows 4 and 5 as the duplicates it filtered out.
  EXPECT_EQ(Messages().back(), "导入成功 0 条。\n有 2 条导出的重复信息已过滤：分别为 4,5 行\n");
  // Between the import and its saving job, export is disabled and the import button is on. The
  // saving job turns the import button off again, and the table still holds two rows.
  EXPECT_FALSE(C<QPushButton>("bt_out")->isEnabled());
  EXPECT_TRUE(C<QPushButton>("bt_import")->isEnabled());
  ui_.RunPostedJobs();  // the saving job
  EXPECT_FALSE(C<QPushButton>("bt_import")->isEnabled());
  EXPECT_EQ(Rows("select count(*) from SB_CXS_YHSLFSYXX")[0][0], "2");

  // A cancelled choice does nothing.
  const size_t shown = Messages().size();
  C<QPushButton>("bt_in")->click();
  ui_.RunPostedJobs();
  EXPECT_EQ(Messages().size(), shown);
}

TEST_F(LedgerWindowTest, NoticesShowTextOrClose) {
  NotifyWindow(window_, QString("通知文字"), base::NoticeCode::kShowText);
  EXPECT_EQ(Messages().back(), "通知文字");
  // Closing happens after the notice is delivered, so the test waits up to 2000 ms for the window
  // to hide.
  NotifyWindow(window_, QString(), base::NoticeCode::kClose);
  test::WaitFor([this] { return window_->isHidden(); }, 2000);
  EXPECT_TRUE(window_->isHidden());
}

// The schema file is moved away and the state is reset, so the next show has to load it again and
// fail.
TEST_F(LedgerWindowTest, MissingSchemaLeavesAnEmptyGridAndIsTriedAgain) {
  const auto schema = dir_ / "DS/SchemaManager.json";
  std::filesystem::rename(schema, dir_ / "kept.json");
  window_->Book().State().Reset();
  window_->hide();
  window_->show();
  ASSERT_FALSE(Messages().empty());
  // The first message must begin with the module-initialization error.
  EXPECT_EQ(Messages().front().rfind("模块初始化出错！", 0), 0u) << Messages().front();
  EXPECT_EQ(window_->DBGridEh1()->ColumnCount(), 0);
  EXPECT_EQ(window_->Book().table.Fields().size(), 0u);
  // Once the file is back, showing the window again retries the load and the grid gets its
  // columns.
  std::filesystem::rename(dir_ / "kept.json", schema);
  window_->hide();
  window_->show();
  EXPECT_GT(window_->DBGridEh1()->ColumnCount(), 10);
}

TEST_F(LedgerWindowTest, ClosingOnlyHidesTheWindow) {
  // QPointer becomes null if the window is deleted, so it stays non-null only if close hid the
  // window without destroying it.
  QPointer<TfrmYhsTz> alive(window_);
  window_->close();
  EXPECT_FALSE(alive.isNull());
  EXPECT_TRUE(window_->isHidden());
  window_->show();  // a later show opens the management page again
  EXPECT_EQ(window_->PageControl()->currentWidget(), window_->page_mng);
}

}  // namespace
}  // namespace mbtq::gui
