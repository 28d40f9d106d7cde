/*
 * Drives the grid input dialog from start to finish. Each test opens it for one detail kind by
 * seeding the session's shared detail cache and applying a schema through SetInfo, edits rows
 * through its memory table, and then confirms or cancels with buttons or keys. A confirmed dialog
 * is expected to send exactly one FormResultEvent to the window registered with SetCallerWindow,
 * here the Receiver widget, with the rows as JSON array text; a cancelled one sends nothing. The
 * fixture resets the session around every test so cache contents and shared objects don't carry
 * over. FakeUi captures message boxes so their text can be checked.
 */
#include "gui/ledger/grid_input.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "core/bureau/grid_schemas.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "fake_ui.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

using base::Json;

// The workbook window's part in the exchange: it records the notices it receives.
class Receiver : public QWidget {
 public:
  // Notices in arrival order, as code and text; tests clear this between exchanges on the same
  // dialog.
  std::vector<std::pair<base::NoticeCode, QString>> notices;

 protected:
  bool event(QEvent* event) override {
    // Only FormResultEvent is consumed, returning true so it goes no further; every other event
    // falls through to QWidget so the widget keeps behaving normally.
    if (event->type() == FormResultEvent::EventType()) {
      const auto* notice = static_cast<FormResultEvent*>(event);
      notices.emplace_back(notice->code(), notice->text());
      return true;
    }
    return QWidget::event(event);
  }
};

class GridInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    // Reset before CreateSharedObjects so a previous test's objects and cache are gone; Open later
    // writes into Shared()->jsDetailCache, so the shared objects must exist first.
    bureau::Session().Reset();
    bureau::Session().CreateSharedObjects();
    // Registered before the dialog is built so its answer has a destination; TearDown unregisters
    // it only after the dialog is destroyed.
    SetCallerWindow(&receiver_);
    dialog_ = std::make_unique<TfrmGridInput>();
  }
  void TearDown() override {
    dialog_.reset();
    SetCallerWindow(nullptr);
    bureau::Session().Reset();
  }
  // Opens the dialog for 序号 3 of `kind` with `rows` cached.
  void Open(const char* kind, const std::string& rows, std::string_view schema) {
    Json& cache = bureau::Session().Shared()->jsDetailCache;
    // Both kinds get an entry with now "0", then the requested kind is overwritten with now "1"
    // and row "3". For example, Open("slrxx", ...) leaves sjjsxx marked "0".
    cache = Json{{"sjjsxx", {{"now", "0"}}}, {"slrxx", {{"now", "0"}}}};
    cache[kind] = Json{{"now", "1"}, {"row", "3"}};
    // Cached rows sit under "val" plus the row number, so val3 for row 3; an empty rows string
    // leaves the key out, which is how the tests mean nothing cached.
    if (!rows.empty()) cache[kind]["val3"] = rows;
    // SetInfo returns true even for text that is not JSON (see the last check of the second test),
    // so failing here points to something other than a bad schema.
    ASSERT_TRUE(dialog_->SetInfo(QString::fromUtf8(schema.data(), schema.size())));
    dialog_->show();
    // show need not make the window visible at once, so this polls for up to 2000 ms.
    ASSERT_TRUE(test::WaitFor([&] { return dialog_->isVisible(); }, 2000));
  }
  db::MemTable& Table() { return dialog_->MemTableEh1(); }
  void Type(const char* field, const char* text) {
    std::string error;
    // SetText's error text is streamed into the failure message so a refused value says why.
    ASSERT_TRUE(Table().SetText(field, text, &error)) << error;
  }

  test::FakeUi ui_;
  QApplication& app_ = test::App();  // before the receiver widget, also when run alone
  Receiver receiver_;
  std::unique_ptr<TfrmGridInput> dialog_;
};

TEST_F(GridInputTest, ConfirmingSendsTheRowsToTheCaller) {
  // Size, frameless flag and button captions are read from the freshly built dialog, before any
  // Open.
  EXPECT_EQ(dialog_->size(), QSize(1027, 673));
  EXPECT_TRUE(dialog_->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(dialog_->bt_add()->text(), "+");
  EXPECT_EQ(dialog_->bt_del()->text(), "-");
  EXPECT_EQ(dialog_->bt_save()->text(), QString::fromUtf8("确 定"));
  EXPECT_EQ(dialog_->bt_close()->text(), QString::fromUtf8("取 消"));
  struct Case {
    std::string cached;
    std::vector<std::pair<const char*, const char*>> typed;  // one more row
    std::string answer;
  };
  // Three cases: nothing cached and nothing typed answers "[]"; one typed row answers that row; a
  // cached row plus a typed row answers both, cached first. The third also shows normalising: a
  // slash-separated date comes back with dashes, and "50.50" comes back as "50.5".
  const Case cases[] = {
      {"", {}, "[]"},
      {"",
       {{"sjjsrq", "2026-11-05"}, {"sjjsje", "1234.5"}},
       R"([{"sjjsrq":"2026-11-05","sjjsje":"1234.5"}])"},
      {R"([{"sjjsrq":"2026-10-01","sjjsje":"100"}])",
       {{"sjjsrq", "2026/11/20"}, {"sjjsje", "50.50"}},
       R"([{"sjjsrq":"2026-10-01","sjjsje":"100"},{"sjjsrq":"2026-11-20","sjjsje":"50.5"}])"},
  };
  for (const Case& c : cases) {
    // The same dialog object is reopened per case, so clearing keeps the count check at one notice
    // per case.
    receiver_.notices.clear();
    Open("sjjsxx", c.cached, bureau::kSjjsxxSchema);
    // A row is added only when there is something to type, so the first case confirms a grid with
    // no rows.
    if (!c.typed.empty()) {
      dialog_->bt_add()->click();
      for (auto [field, text] : c.typed) Type(field, text);
    }
    dialog_->bt_save()->click();  // the pending row is posted first
    // The expected answer is printed on failure to show which case broke.
    ASSERT_EQ(receiver_.notices.size(), 1u) << c.answer;
    EXPECT_EQ(receiver_.notices[0].first, base::NoticeCode::kDetailRows);
    EXPECT_EQ(receiver_.notices[0].second.toStdString(), c.answer);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  }
}

TEST_F(GridInputTest, KeysRowsAndABadSchema) {
  // "-" on an empty grid does nothing; Esc closes without an answer.
  Open("slrxx", "", bureau::kSlrxxSchema);
  // The slrxx schema gives three columns.
  EXPECT_EQ(dialog_->DBGridEh1()->ColumnCount(), 3);
  dialog_->bt_del()->click();
  EXPECT_EQ(Table().RecordCount(), 0);
  // Keys go to the grid's view, where the dialog is expected to react to Esc, Return and Enter.
  QTest::keyClick(dialog_->DBGridEh1()->View(), Qt::Key_Escape);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(dialog_->result(), QDialog::Rejected);
  EXPECT_TRUE(receiver_.notices.empty());

  // Enter on a half-typed row keeps the dialog open with the check's message.
  Open("slrxx", R"([{"dfslrmc":"甲","dfslrnsrsbh":"A","dfslrsjje":"1"}])", bureau::kSlrxxSchema);
  // The cached row fills the table before anything is typed.
  EXPECT_EQ(Table().RecordCount(), 1);
  dialog_->bt_add()->click();
  Type("dfslrmc", "乙公司");
  // Only the name was typed, so the record check fails on posting; the dialog stays open and sends
  // nothing.
  QTest::keyClick(dialog_->DBGridEh1()->View(), Qt::Key_Return);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_TRUE(receiver_.notices.empty());
  ASSERT_FALSE(ui_.messages().empty());
  // The message must name the caption of a field left empty.
  EXPECT_NE(ui_.messages().back().box.text.find("对方书立人纳税人识别号"), std::string::npos)
      << ui_.messages().back().box.text;
  // "-" drops the pending row; Enter then answers with the cached row.
  dialog_->bt_del()->click();
  // After "-" only the cached row remains, so the answer below equals the cached text.
  EXPECT_EQ(Table().RecordCount(), 1);
  // Key_Enter confirms just as Key_Return would have.
  QTest::keyClick(dialog_->DBGridEh1()->View(), Qt::Key_Enter);
  ASSERT_EQ(receiver_.notices.size(), 1u);
  EXPECT_EQ(receiver_.notices[0].second.toStdString(),
            R"([{"dfslrmc":"甲","dfslrnsrsbh":"A","dfslrsjje":"1"}])");

  // A schema that is no JSON: the message, and an empty grid that still opens.
  receiver_.notices.clear();
  // Applied to the open dialog without Open, so the cache still holds the slrxx row, yet the grid
  // is expected to be empty.
  ASSERT_TRUE(dialog_->SetInfo("{broken"));
  // rfind with position 0 returning 0 means the message starts with this text.
  EXPECT_EQ(ui_.messages().back().box.text.rfind("信息初始化失败！", 0), 0u);
  EXPECT_EQ(Table().RecordCount(), 0);
}

TEST_F(GridInputTest, ScreenshotWithTwoSettlementRows) {
  Open("sjjsxx",
       R"([{"sjjsrq":"2026-11-05","sjjsje":"100"},{"sjjsrq":"2026-11-20","sjjsje":"50.5"}])",
       bureau::kSjjsxxSchema);
  // Lets pending layout and paint events run so the screenshot shows the filled grid.
  QApplication::processEvents();
  // Row 1, column 1 is the second amount; the stored "50.5" shows as "50.50" through the schema's
  // display format.
  EXPECT_EQ(dialog_->DBGridEh1()->CellText(1, 1), QString::fromUtf8("50.50"));
  test::SaveShot(dialog_.get(), "grid_input");
  // Closes without an answer so the next test starts with a hidden dialog.
  dialog_->reject();
}

}  // namespace
}  // namespace mbtq::gui
