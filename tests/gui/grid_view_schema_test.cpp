/*
 * Checks ApplyGridSchema. It reads a JSON schema text and rebuilds the table's fields and the
 * grid's columns from it: captions, display formats, footers, alignment, bold titles and
 * proportional widths. It reports the schema's KEYFIELDS through its out parameter, or an error
 * message through that same parameter when it fails. The fixture binds a GridView to a MemTable
 * and registers it with SetMessageGrid. Tests then post records and read the messages FakeUi
 * captured for empty required fields and duplicate keys, including the window that owns the
 * message and where the cursor is left.
 */
#include "gui/kit/grid/grid_view_schema.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "core/bureau/grid_schemas.h"
#include "fake_ui.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/window_ref.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString U(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class GridViewSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid_.SetTable(&table_);
    grid_.resize(600, 300);
    // Cleared in TearDown along with the current window, so no test leaves a pointer to its
    // destroyed grid or window registered.
    SetMessageGrid(&grid_);
  }
  void TearDown() override {
    SetMessageGrid(nullptr);
    SetCurrentWindow(nullptr);
  }

  QApplication& app_ = test::App();  // before any widget
  test::FakeUi ui_;
  db::MemTable table_;
  GridView grid_;
};

TEST_F(GridViewSchemaTest, SettlementSchemaBuildsColumnsFootersAndFormats) {
  // keys starts non-empty to prove the call overwrites it; this schema has no KEYFIELDS, so it
  // comes back empty.
  QString keys = U("unchanged");
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSjjsxxSchema), &keys)) << keys.toStdString();
  EXPECT_EQ(keys, QString());
  ASSERT_EQ(grid_.ColumnCount(), 2);
  EXPECT_EQ(grid_.Columns()[0].caption, U("实际结算日期"));
  EXPECT_EQ(grid_.Columns()[0].display_format, U("yyyy-mm-dd"));
  EXPECT_EQ(grid_.Columns()[0].footer, db::FooterKind::kCount);
  EXPECT_EQ(grid_.Columns()[1].display_format, U("#,##0.00"));
  EXPECT_EQ(grid_.Columns()[1].alignment, Qt::AlignCenter);
  EXPECT_TRUE(grid_.FooterVisible());
  EXPECT_TRUE(grid_.View()->horizontalHeader()->font().bold());
  // Applying the schema also opens the table, with one field per column.
  EXPECT_TRUE(table_.Active());
  EXPECT_EQ(table_.Fields().size(), 2u);

  ASSERT_TRUE(table_.Append());
  table_.SetText("sjjsrq", "2022-09-30");
  table_.SetText("sjjsje", "100");
  ASSERT_TRUE(table_.Post());
  ASSERT_TRUE(table_.Append());
  table_.SetText("sjjsrq", "2022-10-08");
  table_.SetText("sjjsje", "50.5");
  ASSERT_TRUE(table_.Post());
  // Footers follow posted rows: a count of 2, and a sum of 100 + 50.5 = 150.50.
  EXPECT_EQ(grid_.FooterText(0), U("2"));
  EXPECT_EQ(grid_.FooterText(1), U("150.50"));
  EXPECT_EQ(grid_.CellText(1, 0), U("2022-10-08"));
}

TEST_F(GridViewSchemaTest, ColumnsFitTheGridWidth) {
  grid_.show();
  // Wait for exposure so the viewport has its real width before widths are fitted to it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSlrxxSchema), &keys));
  const int total = grid_.ColumnWidth(0) + grid_.ColumnWidth(1) + grid_.ColumnWidth(2);
  EXPECT_EQ(total, grid_.View()->viewport()->width());
  // In the proportions of DISPWIDTH 120 : 120 : 90.
  EXPECT_NEAR(grid_.ColumnWidth(0) * 90.0 / 120.0, grid_.ColumnWidth(2), 2.0);
}

TEST_F(GridViewSchemaTest, RowsGrowWithTheirText) {
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSlrxxSchema), &keys));
  for (const char* name :
       {"某公司", "一个名称很长很长的对方书立人，长到一行放不下，要折成几行显示才行"}) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("dfslrmc", name);
    table_.SetText("dfslrnsrsbh", "91440300MA5G000000");
    table_.SetText("dfslrsjje", "1");
    ASSERT_TRUE(table_.Post());
  }
  // Lets the deferred row-height update run before measuring.
  QCoreApplication::processEvents();
  // The long name wraps, so its row must be more than 1.5 times as tall as the short one.
  EXPECT_GT(grid_.View()->rowHeight(1), grid_.View()->rowHeight(0) * 3 / 2);
}

TEST_F(GridViewSchemaTest, NoColumnsRecreatesAnEmptyTable) {
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSjjsxxSchema), &keys));
  // A schema with only KEYFIELDS gives zero columns but still replaces the old table with an open
  // one that has no fields.
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(R"({"KEYFIELDS":"x"})"), &keys));
  EXPECT_EQ(keys, U("x"));
  EXPECT_EQ(grid_.ColumnCount(), 0);
  EXPECT_TRUE(table_.Active());
  EXPECT_TRUE(table_.Fields().empty());
}

TEST_F(GridViewSchemaTest, TextThatIsNotJsonLeavesTheGridAsItWas) {
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSjjsxxSchema), &keys));
  QString error;
  // On failure the message lands in the third argument and the grid keeps the two columns it had.
  EXPECT_FALSE(ApplyGridSchema(&grid_, U("{not json"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(grid_.ColumnCount(), 2);
  GridView no_table;
  // A grid with no table bound fails even with a valid schema.
  EXPECT_FALSE(ApplyGridSchema(&no_table, U(bureau::kSjjsxxSchema), &error));
}

TEST_F(GridViewSchemaTest, RequiredEmptyTextNamesItsCaptionToTheCurrentWindow) {
  QWidget window;
  SetCurrentWindow(&window);
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(bureau::kSlrxxSchema), &keys));
  ASSERT_TRUE(table_.Append());
  table_.SetText("dfslrmc", "");
  // An empty required text makes Post fail with one message naming the column caption, owned by
  // the window set with SetCurrentWindow.
  EXPECT_FALSE(table_.Post());
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text, "请输入 对方书立人名称");
  EXPECT_EQ(ui_.messages()[0].box.caption, "系统提示");
  EXPECT_EQ(ui_.messages()[0].owner, RefOf(&window));
}

TEST_F(GridViewSchemaTest, DuplicateKeyUsesTheGridCaptionsAndFocusesTheFirstKey) {
  QString keys;
  // JE comes first, so the key fields FPDM and FPHM are columns 1 and 2.
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(R"({"COLUMNS":[
      {"NAME":"JE","CHSNAME":"金额","DATATYPE":"CURRENCY"},
      {"NAME":"FPDM","CHSNAME":"发票代码"},
      {"NAME":"FPHM","CHSNAME":"发票号码"}],"KEYFIELDS":"FPDM;FPHM"})"),
                              &keys));
  EXPECT_EQ(keys, U("FPDM;FPHM"));
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("FPDM", "044001");
    table_.SetText("FPHM", "00000001");
    table_.SetText("JE", "1");
    const bool posted = table_.Post();
    // The first post succeeds; the second repeats both key values and is refused.
    EXPECT_EQ(posted, i == 0);
  }
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text,
            "关键信息【 “发票代码” “发票号码”  】 重复，请检查并重新输入！");
  // The cursor is put on column 1, the first key field, in the new row 1, which stays in insert
  // state so it can be corrected.
  EXPECT_EQ(grid_.CurrentColumn(), 1);
  EXPECT_EQ(grid_.View()->currentIndex().row(), 1);
  EXPECT_EQ(table_.State(), db::TableState::kInsert);
}

TEST_F(GridViewSchemaTest, ClientDatasetKindReportsKeyViolationsThroughItsHandler) {
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(&grid_, U(R"({"COLUMNS":[
      {"NAME":"FPDM","CHSNAME":"代码"},{"NAME":"FPHM","CHSNAME":"号码"}],
      "KEYFIELDS":"FPDM;FPHM"})"),
                              &keys, db::DatasetKind::kClientDataSet));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("FPDM", "1");
    table_.SetText("FPHM", "2");
    // The result isn't checked per post; the outcome is asserted after the loop.
    table_.Post();
  }
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text, "关键信息【 “代码” “号码”  】 重复，请检查并重新输入！");
  EXPECT_EQ(table_.State(), db::TableState::kBrowse);
  EXPECT_EQ(table_.RecordCount(), 1);
}

}  // namespace
}  // namespace mbtq::gui
