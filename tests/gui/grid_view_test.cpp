/*
 * Exercises GridView bound to a MemTable. Its model shows stored values through display formats
 * and pick lists, and edits go back to the table, posting when a row is left or PostEdits is
 * called. Footers recompute as records change, and filters and the search panel narrow the shown
 * rows without leaving the table filtered. The table's cursor and the view's current row follow
 * each other. The fixture builds five fields (a tick box, a name, a code shown through a pick
 * list, an amount and a date) in a 700×360 grid, and tests that need a refused post attach the
 * session's record checks with SetBeforePost.
 */
#include "gui/kit/grid/grid_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "core/bureau/grid_schemas.h"
#include "core/bureau/session.h"
#include "fake_ui.h"
#include "gui/kit/grid/grid_view_navigator.h"
#include "gui/kit/grid/grid_view_schema.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

// The record checks the session's tables post through.
bool SessionChecks(db::MemTable& table) {
  // Hands the table to the session's record checks; a false result refuses the post.
  return bureau::Session().RecordChecks().DatasetBeforePost(table);
}

QString U(const char* text) { return QString::fromUtf8(text); }

class GridViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.AddField({"bz", db::FieldKind::kBoolean});
    table_.AddField({"mc", db::FieldKind::kText, 100, true, "名称"});
    table_.AddField({"zspm_dm", db::FieldKind::kText, 9});
    table_.AddField({"je", db::FieldKind::kCurrency});
    table_.AddField({"rq", db::FieldKind::kDate});
    table_.Open();
    grid_.SetTable(&table_);
    grid_.BuildDefaultColumns();
    GridColumn pick = grid_.Columns()[2];
    // key_list and pick_list pair by position: a stored code shows as the pick text at the same
    // index.
    pick.key_list = {"101110200", "101110501"};
    pick.pick_list = {U("产权转移书据"), U("营业账簿")};
    grid_.SetColumn(2, pick);
    grid_.resize(700, 360);
  }

  // Appends and posts one whole record, storing the tick as 1 or 0.
  void Add(bool tick, const char* name, const char* code, double amount, const char* day) {
    ASSERT_TRUE(table_.Append());
    table_.Set("bz", int64_t{tick ? 1 : 0});
    table_.SetText("mc", name);
    table_.SetText("zspm_dm", code);
    table_.Set("je", amount);
    table_.SetText("rq", day);
    ASSERT_TRUE(table_.Post());
  }

  QPoint CellCenter(int row, int column) {
    // The centre of a cell in viewport coordinates, which is what clicks on the viewport take.
    return grid_.View()->visualRect(grid_.Model()->index(row, column)).center();
  }

  QApplication& app_ = test::App();  // before any widget
  test::FakeUi ui_;
  db::MemTable table_;
  GridView grid_;
};

TEST_F(GridViewTest, CellsShowFormatsAndPickTexts) {
  Add(true, "甲公司", "101110200", 1234.5, "2022-09-30");
  Add(false, "乙公司", "999", 0.005, "");
  EXPECT_EQ(grid_.Model()->rowCount(), 2);
  EXPECT_EQ(grid_.CellText(0, 1), U("甲公司"));
  EXPECT_EQ(grid_.CellText(0, 2), U("产权转移书据"));
  EXPECT_EQ(grid_.CellText(1, 2), U("999"));  // not in the key list: the value itself
  // Amounts are grouped with two decimals: 1234.5 shows as 1,234.50, and 0.005 rounds to 0.01.
  EXPECT_EQ(grid_.CellText(0, 3), U("1,234.50"));
  EXPECT_EQ(grid_.CellText(1, 3), U("0.01"));
  EXPECT_EQ(grid_.CellText(0, 4), U("2022-09-30"));
  // An empty date gives empty text.
  EXPECT_EQ(grid_.CellText(1, 4), QString());
  // The tick column answers through CheckStateRole, not display text.
  EXPECT_EQ(grid_.Model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(grid_.Model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(grid_.Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), U("名称"));
}

TEST_F(GridViewTest, ClickingATickBoxTogglesAndPostsIt) {
  Add(false, "甲", "101110200", 1, "2022-09-01");
  Add(false, "乙", "101110200", 2, "2022-09-02");
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  // One click on a tick toggles and posts at once: the table is back in browse, row 1 stores 1,
  // and the cursor has moved to it.
  QTest::mouseClick(grid_.View()->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
  EXPECT_EQ(table_.State(), db::TableState::kBrowse);
  EXPECT_EQ(db::ValueText(table_.StoredAt(1)[0]), "1");
  EXPECT_EQ(table_.RecNo(), 1);
  QTest::mouseClick(grid_.View()->viewport(), Qt::LeftButton, {}, CellCenter(1, 0));
  EXPECT_EQ(db::ValueText(table_.StoredAt(1)[0]), "0");

  // Without in-place editing ticks still toggle; a read-only grid keeps them.
  grid_.SetInPlaceEditing(false);
  QTest::mouseClick(grid_.View()->viewport(), Qt::LeftButton, {}, CellCenter(0, 0));
  EXPECT_EQ(db::ValueText(table_.StoredAt(0)[0]), "1");
  grid_.SetReadOnly(true);
  QTest::mouseClick(grid_.View()->viewport(), Qt::LeftButton, {}, CellCenter(0, 0));
  EXPECT_EQ(db::ValueText(table_.StoredAt(0)[0]), "1");
  // Read-only also drops the editable flag from ordinary cells.
  EXPECT_FALSE(grid_.Model()->flags(grid_.Model()->index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(GridViewTest, PickListEditsThroughADropDownAndStoresTheKey) {
  Add(false, "甲", "101110200", 1, "2022-09-01");
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  const QModelIndex cell = grid_.Model()->index(0, 2);
  grid_.View()->setCurrentIndex(cell);
  grid_.View()->edit(cell);
  // edit opens the cell's editor, found as a QComboBox child of the viewport.
  auto* box = grid_.View()->viewport()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  // The editor starts on the text that matches the stored key.
  EXPECT_EQ(box->currentText(), U("产权转移书据"));
  box->setCurrentIndex(1);
  // PostEdits commits the editor: index 1 stores the second key, and the cell shows the second
  // pick text.
  ASSERT_TRUE(grid_.PostEdits());
  EXPECT_EQ(db::ValueText(table_.StoredAt(0)[2]), "101110501");
  EXPECT_EQ(grid_.CellText(0, 2), U("营业账簿"));
}

TEST_F(GridViewTest, TypedTextThatDoesNotConvertIsRefusedWithAMessage) {
  Add(false, "甲", "101110200", 1, "2022-09-01");
  // Text that doesn't convert to currency is refused with one message that quotes it.
  EXPECT_FALSE(grid_.Model()->setData(grid_.Model()->index(0, 3), U("abc"), Qt::EditRole));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(ui_.messages()[0].box.text.find("abc"), std::string::npos);
  // Grouped input such as "2,000.5" converts.
  EXPECT_TRUE(grid_.Model()->setData(grid_.Model()->index(0, 3), U("2,000.5"), Qt::EditRole));
  EXPECT_EQ(table_.State(), db::TableState::kEdit);  // posted when the row is left
  EXPECT_TRUE(grid_.PostEdits());
  EXPECT_EQ(grid_.CellText(0, 3), U("2,000.50"));
}

TEST_F(GridViewTest, LeavingARowThatFailsItsCheckKeepsTheCursorOnIt) {
  Add(false, "甲", "101110200", 1, "2022-09-01");
  Add(false, "乙", "101110200", 2, "2022-09-02");
  // Checks are attached only now, after the valid rows are in.
  table_.SetBeforePost(SessionChecks);
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  grid_.View()->setCurrentIndex(grid_.Model()->index(0, 1));
  // Clearing the name leaves the record in edit; moving to row 1 then tries to post it, the check
  // refuses, and one message is shown.
  ASSERT_TRUE(grid_.Model()->setData(grid_.Model()->index(0, 1), QString(), Qt::EditRole));
  grid_.View()->setCurrentIndex(grid_.Model()->index(1, 1));
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text, "请输入 名称");
  EXPECT_EQ(table_.RecNo(), 0);
  EXPECT_EQ(table_.State(), db::TableState::kEdit);
  // The view's current row returns to 0 later rather than within the same call, so this polls.
  EXPECT_TRUE(test::WaitFor([&] { return grid_.View()->currentIndex().row() == 0; }, 2000));
}

TEST_F(GridViewTest, FootersSumCountAndShowTextsLive) {
  std::vector<GridColumn> columns = grid_.Columns();
  columns[1].footer = db::FooterKind::kText;
  columns[1].footer_text = U("合计");
  columns[2].footer = db::FooterKind::kCount;
  columns[2].footer_format = U("共#,##0笔");
  columns[3].footer = db::FooterKind::kSum;
  columns[3].footer_format = U("￥#,##0.00");
  grid_.SetColumns(columns);
  grid_.SetFooterVisible(true);
  // Before any row the sum already shows zero in its format.
  EXPECT_EQ(grid_.FooterText(3), U("￥0.00"));
  Add(false, "甲", "101110200", 1000, "2022-09-01");
  Add(false, "乙", "101110200", 234.5, "2022-09-02");
  EXPECT_EQ(grid_.FooterText(1), U("合计"));
  EXPECT_EQ(grid_.FooterText(2), U("共2笔"));
  EXPECT_EQ(grid_.FooterText(3), U("￥1,234.50"));
  // Column 4 has no footer, so its text is empty.
  EXPECT_EQ(grid_.FooterText(4), QString());
  // A pending edit counts at once.
  ASSERT_TRUE(table_.Edit());
  table_.Set("je", 0.5);
  EXPECT_EQ(grid_.FooterText(3), U("￥1,000.50"));
  table_.Cancel();
  EXPECT_EQ(grid_.FooterText(3), U("￥1,234.50"));
}

TEST_F(GridViewTest, ColumnFiltersAndTheSearchPanelNarrowTheRows) {
  Add(false, "北京甲公司", "101110200", 1, "2022-09-01");
  Add(false, "上海乙公司", "101110501", 2, "2022-09-02");
  Add(false, "北京丙公司", "101110501", 3, "2022-10-03");
  grid_.SetFilterRow(true);
  grid_.SetSearchPanel(true);
  // Filters combine: the name filter leaves two rows, and the pick column then filters by its
  // shown text, not the stored code.
  grid_.SetColumnFilter(1, U("北京"));
  EXPECT_EQ(grid_.Model()->rowCount(), 2);
  grid_.SetColumnFilter(2, U("营业"));  // the shown pick text is what filters
  EXPECT_EQ(grid_.Model()->rowCount(), 1);
  EXPECT_EQ(grid_.CellText(0, 1), U("北京丙公司"));
  grid_.ClearFilters();
  EXPECT_EQ(grid_.Model()->rowCount(), 3);
  EXPECT_EQ(grid_.ColumnFilter(1), QString());

  // The search matches any shown cell text; two rows have dates in that month.
  grid_.SetSearchText(U("2022-09"));
  EXPECT_EQ(grid_.Model()->rowCount(), 2);
  grid_.SetSearchText(U("上海"));
  EXPECT_EQ(grid_.Model()->rowCount(), 1);
  grid_.SearchEdit()->clear();
  EXPECT_EQ(grid_.Model()->rowCount(), 3);
  // The narrowing lives in the grid, so the table is not left filtered.
  EXPECT_FALSE(table_.Filtered());
}

TEST_F(GridViewTest, TitlesAreBoldButtons) {
  grid_.SetTitleBold(true);
  EXPECT_TRUE(grid_.View()->horizontalHeader()->font().bold());
  QSignalSpy clicks(&grid_, &GridView::TitleBtnClick);
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  QHeaderView* header = grid_.View()->horizontalHeader();
  // The centre of header section 3 in the header viewport's coordinates.
  const QPoint title(header->sectionViewportPosition(3) + header->sectionSize(3) / 2,
                     header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  ASSERT_EQ(clicks.count(), 1);
  // The signal's first argument is the clicked column index.
  EXPECT_EQ(clicks[0][0].toInt(), 3);
}

TEST_F(GridViewTest, RowHeightRecordNumbersAndRowColours) {
  for (int i = 0; i < 12; ++i) Add(i == 3, "行", "101110200", i, "2022-09-01");
  grid_.SetRowHeight(30);
  EXPECT_EQ(grid_.RowHeight(), 30);
  EXPECT_EQ(grid_.View()->rowHeight(7), 30);
  // Numbers the first row, every fifth row and the current record: row 0 shows 1, row 4 shows 5,
  // row 9 shows 10, row 6 shows 7 only because it is current, and row 1 shows nothing.
  grid_.SetRecordNumbers(true, 5);
  ASSERT_TRUE(table_.MoveTo(6));
  QAbstractItemModel* model = grid_.Model();
  EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), U("1"));
  EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), QString());
  EXPECT_EQ(model->headerData(4, Qt::Vertical).toString(), U("5"));
  EXPECT_EQ(model->headerData(6, Qt::Vertical).toString(), U("7"));  // the current record
  EXPECT_EQ(model->headerData(9, Qt::Vertical).toString(), U("10"));

  // The hook gets the table and a row, and returning nullopt leaves the background unset; row 3 is
  // the only ticked row, so it is yellow and row 4 has no BackgroundRole value.
  grid_.SetRowColorHook([](const db::MemTable& t, int row) -> std::optional<QColor> {
    if (db::ValueText(t.RecordAt(row)[0]) == "1") return QColor(255, 255, 0);
    return std::nullopt;
  });
  EXPECT_EQ(model->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_FALSE(model->index(4, 1).data(Qt::BackgroundRole).isValid());
}

TEST_F(GridViewTest, FrozenFirstColumnStaysWhileTheRestScrolls) {
  for (int i = 0; i < 3; ++i) Add(i == 1, "很长很长的名称", "101110200", i, "2022-09-01");
  // Every column is 260 wide and the first is frozen; the frozen view shows only column 0, at the
  // same width.
  for (int c = 0; c < grid_.ColumnCount(); ++c) grid_.SetColumnWidth(c, 260);
  grid_.SetFrozenColumns(1);
  grid_.SetFooterVisible(true);
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  QTableView* frozen = grid_.FrozenView();
  EXPECT_TRUE(frozen->isVisible());
  EXPECT_EQ(frozen->width(), 260);
  EXPECT_FALSE(frozen->isColumnHidden(0));
  EXPECT_TRUE(frozen->isColumnHidden(1));
  // Scrolling by 300 leaves column 0 in place, while column 1 moves from before + 260 left by 300.
  const int before = grid_.ColumnSpan(0).first;
  grid_.View()->horizontalScrollBar()->setValue(300);
  EXPECT_EQ(grid_.ColumnSpan(0).first, before);
  EXPECT_EQ(grid_.ColumnSpan(1).first, before + 260 - 300);
  // Moving the cursor to a column under the frozen one scrolls it into view.
  grid_.View()->setCurrentIndex(grid_.Model()->index(0, 1));
  // Making column 1 current scrolls it out from under the frozen column, so it starts at 260 or
  // further right.
  EXPECT_GE(grid_.View()->visualRect(grid_.Model()->index(0, 1)).left(), 260);

  // Filter row, search panel, a filter and a scroll together, for the screenshot only.
  grid_.SetFilterRow(true);
  grid_.SetSearchPanel(true);
  grid_.SetColumnFilter(2, U("产权"));
  grid_.View()->horizontalScrollBar()->setValue(200);
  QCoreApplication::processEvents();
  test::SaveShot(&grid_, "grid_frozen_filters");
}

TEST_F(GridViewTest, ColumnWidthsFitContentOrFillTheGrid) {
  Add(false, "一个非常非常非常非常非常长的纳税人名称文本", "101110200", 1, "2022-09-01");
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  // Fitting to content widens the name column to its long text.
  grid_.FitColumnsToContent();
  EXPECT_GT(grid_.ColumnWidth(1), 150);
  // Auto-fit makes widths add up to exactly the viewport width, and it keeps doing so after a
  // resize.
  grid_.SetAutoFitColWidths(true);
  int total = 0;
  for (int c = 0; c < grid_.ColumnCount(); ++c) total += grid_.ColumnWidth(c);
  EXPECT_EQ(total, grid_.View()->viewport()->width());
  grid_.resize(900, 360);
  // Lets the resize reach the view before widths are summed again.
  QCoreApplication::processEvents();
  total = 0;
  for (int c = 0; c < grid_.ColumnCount(); ++c) total += grid_.ColumnWidth(c);
  EXPECT_EQ(total, grid_.View()->viewport()->width());
}

TEST_F(GridViewTest, TableCursorAndGridCursorFollowEachOther) {
  for (int i = 0; i < 50; ++i) Add(false, "行", "101110200", i, "2022-09-01");
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  // Moving the table to its last record moves the view's current row and scrolls it into sight.
  ASSERT_TRUE(table_.Last());
  EXPECT_EQ(grid_.View()->currentIndex().row(), 49);
  EXPECT_TRUE(grid_.View()->viewport()->rect().intersects(
      grid_.View()->visualRect(grid_.Model()->index(49, 1))));
  // The other direction: the view's current row moves the table's cursor.
  grid_.View()->setCurrentIndex(grid_.Model()->index(10, 2));
  EXPECT_EQ(table_.RecNo(), 10);
  // A pending append shows as an extra current row; Cancel removes it.
  ASSERT_TRUE(table_.Append());
  EXPECT_EQ(grid_.Model()->rowCount(), 51);
  EXPECT_EQ(grid_.View()->currentIndex().row(), 50);
  table_.Cancel();
  EXPECT_EQ(grid_.Model()->rowCount(), 50);
}

TEST_F(GridViewTest, NavigatorMovesTheCursorAndKnowsTheEnds) {
  for (int i = 0; i < 5; ++i) Add(false, "行", "101110200", i, "2022-09-01");
  grid_.SetNavigator(true);
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  using Move = GridNavigator::Move;
  GridNavigator* nav = grid_.Navigator();
  ASSERT_TRUE(nav->isVisible());
  const struct {
    Move move;
    const char* caption;
  } buttons[] = {{Move::kFirst, "第一条"},
                 {Move::kPrior, "上一条"},
                 {Move::kNext, "下一条"},
                 {Move::kLast, "最后一条"}};
  for (const auto& b : buttons) {
    EXPECT_EQ(nav->Button(b.move)->text(), U(b.caption));
    EXPECT_EQ(nav->Button(b.move)->accessibleName(), U(b.caption));
  }
  // One character per button, in first, prior, next, last order, "1" when enabled.
  const auto enabled = [&] {
    QString flags;
    for (const auto& b : buttons) flags += nav->Button(b.move)->isEnabled() ? "1" : "0";
    return flags;
  };

  // Each click: where the table and the grid's cursor are, and which buttons can still move.
  const struct {
    Move click;
    int row;
    const char* flags;
  } steps[] = {{Move::kLast, 4, "1100"},  {Move::kPrior, 3, "1111"}, {Move::kPrior, 2, "1111"},
               {Move::kFirst, 0, "0011"}, {Move::kNext, 1, "1111"},  {Move::kLast, 4, "1100"}};
  // On the first record only next and last are enabled, hence 0011; on the last record it is 1100.
  ASSERT_TRUE(table_.First());
  EXPECT_EQ(enabled(), U("0011"));
  for (const auto& step : steps) {
    QTest::mouseClick(nav->Button(step.click), Qt::LeftButton);
    EXPECT_EQ(table_.RecNo(), step.row);
    EXPECT_EQ(grid_.View()->currentIndex().row(), step.row);
    EXPECT_EQ(enabled(), U(step.flags)) << step.row;
  }

  // Filtered, the ends are those of the shown records.
  grid_.SetSearchPanel(true);
  grid_.SetSearchText("1,2");  // no cell shows this
  EXPECT_EQ(grid_.Model()->rowCount(), 0);
  // With no shown rows all four buttons are disabled.
  EXPECT_EQ(enabled(), U("0000"));
  grid_.ClearFilters();
  // The expected 0011 puts the cursor back on the first record once filters are cleared.
  EXPECT_EQ(enabled(), U("0011"));

  // A record that fails its check keeps the cursor where it is.
  table_.SetBeforePost(SessionChecks);
  // Clearing the name and clicking last tries to post; the check refuses, so the cursor stays on
  // record 0 in edit with one message.
  ASSERT_TRUE(table_.Edit());
  table_.SetText("mc", "");
  QTest::mouseClick(nav->Button(Move::kLast), Qt::LeftButton);
  EXPECT_EQ(table_.RecNo(), 0);
  EXPECT_EQ(table_.State(), db::TableState::kEdit);
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.text, "请输入 名称");
  // Cancel so the refused edit doesn't stay pending when the test ends.
  table_.Cancel();

  grid_.SetNavigator(false);
  EXPECT_FALSE(nav->isVisible());
}

TEST_F(GridViewTest, ScreenshotOfAGridWithFooterSums) {
  std::string error;
  QString keys;
  ASSERT_TRUE(ApplyGridSchema(
      &grid_, QString::fromUtf8(bureau::kSlrxxSchema.data(), bureau::kSlrxxSchema.size()), &keys));
  const char* names[] = {"深圳市前海某某供应链管理有限公司", "广州某某建筑工程有限公司",
                         "北京某某科技发展有限公司", "上海某某国际贸易有限公司"};
  const char* ids[] = {"91440300MA5F000001", "91440101MA5C000002", "91110108MA01000003",
                       "91310115MA1H000004"};
  const double amounts[] = {125000, 38650.5, 9999.99, 1200000};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("dfslrmc", names[i]);
    table_.SetText("dfslrnsrsbh", ids[i]);
    table_.Set("dfslrsjje", amounts[i]);
    ASSERT_TRUE(table_.Post());
  }
  grid_.SetRecordNumbers(true, 1);
  grid_.SetRowHeight(30);
  grid_.SetNavigator(true);
  grid_.resize(760, 330);
  grid_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
  EXPECT_TRUE(grid_.FooterVisible());
  // The schema's footers give text, a count of 4, and a sum of 125000 + 38650.5 + 9999.99 +
  // 1200000 = 1,373,650.49.
  EXPECT_EQ(grid_.FooterText(0), U("合计"));
  EXPECT_EQ(grid_.FooterText(1), U("4"));
  EXPECT_EQ(grid_.FooterText(2), U("1,373,650.49"));
  test::SaveShot(&grid_, "grid_footer_sums");
}

// When the bound table is destroyed first, the grid drops it: Table() is null, the model is empty,
// and CellText, PostEdits and ClearFilters still work without a table.
TEST(GridViewLifetimeTest, ATableThatGoesFirstLeavesAnEmptyGrid) {
  test::App();
  GridView grid;
  {
    db::MemTable table;
    table.AddField({"je", db::FieldKind::kCurrency});
    table.Open();
    grid.SetTable(&table);
    grid.BuildDefaultColumns();
    table.Append();
    table.Set("je", 5.0);
    table.Post();
    EXPECT_EQ(grid.Model()->rowCount(), 1);
  }
  EXPECT_EQ(grid.Table(), nullptr);
  EXPECT_EQ(grid.Model()->rowCount(), 0);
  EXPECT_EQ(grid.CellText(0, 0), QString());
  EXPECT_TRUE(grid.PostEdits());
  grid.ClearFilters();
}

}  // namespace
}  // namespace mbtq::gui
