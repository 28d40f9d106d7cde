/*
 * Checks that a GridView exposes itself to accessibility clients. Its view reads as a table whose
 * cells carry texts and check states under the column captions, and its footer reads as a summary
 * row giving each column's caption with its footer text. The search field has its own accessible
 * name. Three rows are built, with only the middle one ticked and amounts of 1000.5, 2001 and
 * 3001.5.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>

#include "core/db/mem_table.h"
#include "fake_ui.h"
#include "gui/kit/grid/grid_view.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

TEST(GridViewAccessibleTest, TheGridReadsAsATableWithCaptionsChecksAndASummaryRow) {
  test::App();
  test::FakeUi ui;
  db::MemTable table;
  table.AddField({"bz", db::FieldKind::kBoolean});
  table.AddField({"mc", db::FieldKind::kText, 100, true, "名称"});
  table.AddField({"je", db::FieldKind::kCurrency});
  table.Open();
  GridView grid;
  grid.SetTable(&table);
  grid.BuildDefaultColumns();
  // Changed on a copy of the column and written back with SetColumn, giving column 2 a caption and
  // a summed footer.
  GridColumn amount = grid.Columns()[2];
  amount.caption = U("金额");
  amount.footer = db::FooterKind::kSum;
  amount.footer_format = "#,##0.00";
  grid.SetColumn(2, amount);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(table.Append());
    // Only row 1 is ticked, so cell (1,0) reads checked and (0,0) does not.
    table.Set("bz", int64_t{i == 1 ? 1 : 0});
    table.SetText("mc", "行" + std::to_string(i));
    table.Set("je", 1000.5 * (i + 1));
    ASSERT_TRUE(table.Post());
  }
  grid.SetFooterVisible(true);
  grid.SetSearchPanel(true);
  grid.resize(600, 300);
  grid.show();

  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(grid.View());
  ASSERT_NE(view, nullptr);
  QAccessibleTableInterface* cells = view->tableInterface();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->rowCount(), 3);
  // The boolean field counts as a column too: three fields give three columns.
  EXPECT_EQ(cells->columnCount(), 3);
  EXPECT_EQ(cells->columnDescription(1), U("名称"));
  QAccessibleInterface* name = cells->cellAt(0, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(QAccessible::Name), U("行0"));
  QAccessibleInterface* tick = cells->cellAt(1, 0);
  ASSERT_NE(tick, nullptr);
  EXPECT_TRUE(tick->state().checkable);
  EXPECT_TRUE(tick->state().checked);
  EXPECT_FALSE(cells->cellAt(0, 0)->state().checked);

  QAccessibleInterface* footer = QAccessible::queryAccessibleInterface(grid.Footer());
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(footer->text(QAccessible::Name), U("合计行"));
  // The footer value must contain caption, colon and footer text, for example 金额：6,003.00 for
  // 1000.5 + 2001 + 3001.5.
  EXPECT_NE(footer->text(QAccessible::Value).indexOf(U("金额：") + grid.FooterText(2)), -1)
      << footer->text(QAccessible::Value).toStdString();
  // Guards the check above, which an empty footer text would pass trivially.
  EXPECT_FALSE(grid.FooterText(2).isEmpty());
  EXPECT_EQ(grid.SearchEdit()->accessibleName(), U("查找"));
}

}  // namespace
}  // namespace mbtq::gui
