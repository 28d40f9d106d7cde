/*
 * Tests that the spreadsheet view presents itself to QAccessible as a table whose rows and columns
 * cover the used part of the active sheet and the active cell. Cells are named by their address,
 * read as shown, and accept writes through their text, editable-text and value interfaces as if
 * typed. The fixture builds a three-sheet workbook: the first sheet is protected and holds
 * unlocked amount cells, a formula and the merge B10:C10. Each test queries the table afresh
 * through Table(), because the table's size follows later writes, sheet switches and workbook
 * swaps. The last test covers the sheet tab bar and the in-cell editor.
 */
#include "gui/kit/spreadsheet/spreadsheet_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <functional>
#include <memory>
#include <vector>

#include "core/sheet/style.h"
#include "core/sheet/workbook.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

class SpreadsheetAccessibleTest : public testing::Test {
 protected:
  // Creates the application before any widget. It then fills sheet one so that its data reaches
  // row 8 and column D: A1 holds text, C8 holds a formatted number and D8 holds a formula. C9, B10
  // and C10 only carry the unlocked style. The third sheet is hidden and so gets no tab.
  void SetUp() override {
    test::App();
    view_ = std::make_unique<SpreadsheetView>();
    book_ = std::make_shared<sheet::Workbook>();
    sheet::Sheet& s = *book_->AddSheet("表一");
    sheet::Style amount;
    amount.num_fmt = "#,##0.00";
    amount.num_fmt_id = 164;
    // Unlocked, so C8 stays writable once the sheet is protected.
    amount.locked = false;
    sheet::Style open;
    open.locked = false;
    const uint32_t amount_style = book_->styles().Intern(amount);
    const uint32_t open_style = book_->styles().Intern(open);
    s.SetText(0, 0, "标题");
    s.SetNumber(7, 2, 1234.5);
    s.SetStyle(7, 2, amount_style);
    s.SetFormula(7, 3, "C8*2");
    // Gives the formula a stored result, 1234.5 × 2 = 2469, so D8 has a value to show.
    s.SetCachedValue(7, 3, sheet::CellValue::Number(2469));
    s.SetStyle(8, 2, open_style);
    s.SetStyle(9, 1, open_style);
    s.SetStyle(9, 2, open_style);
    s.AddMerge({9, 1, 9, 2});  // B10:C10
    sheet::SheetProtection protection;
    protection.enabled = true;
    s.SetProtection(protection);
    sheet::Sheet& second = *book_->AddSheet("表二");
    second.SetText(2, 1, "乙");
    book_->AddSheet("隐藏")->SetState(sheet::SheetState::kHidden);
    view_->SetWorkbook(book_);
    view_->resize(600, 400);
    view_->show();
  }
  // Returns null when the view has no accessible interface or that interface is not a table. Each
  // call looks the table up again, so a caller sees its current size.
  QAccessibleTableInterface* Table() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view_.get());
    return iface ? iface->tableInterface() : nullptr;
  }

  // Shared with the view through SetWorkbook. It is declared first, so it is destroyed after
  // view_.
  std::shared_ptr<sheet::Workbook> book_;
  std::unique_ptr<SpreadsheetView> view_;
};

TEST_F(SpreadsheetAccessibleTest, CellsReadAsShownWithAddressAndFormula) {
  QAccessibleTableInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view_.get())->role(), QAccessible::Table);
  // Data ends at row index 7, so 8 rows and one blank row make 9. The styled-only cells in row 10
  // do not widen the table.
  EXPECT_EQ(table->rowCount(), 9);  // the used part and the blank row below it
  EXPECT_EQ(table->columnCount(), 4);
  EXPECT_EQ(table->columnDescription(2), "C");
  EXPECT_EQ(table->rowDescription(7), "8");
  QAccessibleInterface* c8 = table->cellAt(7, 2);
  ASSERT_NE(c8, nullptr);
  EXPECT_EQ(c8->role(), QAccessible::Cell);
  EXPECT_EQ(c8->text(QAccessible::Name), "C8");
  EXPECT_EQ(c8->text(QAccessible::Value), "1,234.50");
  EXPECT_FALSE(c8->state().readOnly);
  QAccessibleInterface* d8 = table->cellAt(7, 3);
  EXPECT_EQ(d8->text(QAccessible::Description), "=C8*2");
  EXPECT_TRUE(table->cellAt(0, 0)->state().readOnly);  // locked on a protected sheet
  EXPECT_EQ(table->cellAt(7, 2), c8);                  // one interface per cell
  ASSERT_NE(table->cellAt(8, 0), nullptr);             // the next row to fill
  EXPECT_EQ(table->cellAt(8, 0)->text(QAccessible::Name), "A9");
  EXPECT_EQ(table->cellAt(8, 0)->text(QAccessible::Value), "");
  // Row index 9 is beyond the nine rows, even though B10:C10 carries styles.
  EXPECT_EQ(table->cellAt(9, 0), nullptr);  // outside the used range
  EXPECT_EQ(table->cellAt(99, 0), nullptr);
  EXPECT_EQ(table->cellAt(-1, 0), nullptr);
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(view_.get());
  // Children are numbered row by row: row 7 × 4 columns + column 2 gives 30.
  EXPECT_EQ(root->indexOfChild(c8), 7 * 4 + 2);
  EXPECT_EQ(root->child(7 * 4 + 2), c8);
}

TEST_F(SpreadsheetAccessibleTest, WritesGoThroughTypingAndLockedOrMergedAwayCellsRefuse) {
  // Makes C10 the active cell, which extends the table to row 10 so that cellAt can reach B10 and
  // C10.
  view_->SetActiveCell(9, 2);  // reached as a person reaches it: the table now spans row 10
  struct Case {
    int row, col;
    const char* typed;
    bool stored;  // a data-changed notification and the cell's new content
    sheet::CellType type;
    const char* shown;
  };
  const Case cases[] = {
      {8, 2, "12.5", true, sheet::CellType::kNumber, "12.5"},  // unlocked blank below the data
      {8, 2, "", true, sheet::CellType::kEmpty, ""},           // empty text empties the cell
      {0, 0, "改", false, sheet::CellType::kText, "标题"},     // locked on a protected sheet
      {9, 2, "7", false, sheet::CellType::kEmpty, ""},         // hidden part of B10:C10
      {9, 1, "合并", true, sheet::CellType::kText, "合并"},    // the merged area's own cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QSignalSpy changed(view_.get(), &SpreadsheetView::DataChanged);
    QAccessibleInterface* cell = Table()->cellAt(c.row, c.col);
    ASSERT_NE(cell, nullptr);
    // A cell is read-only exactly when a write would be refused, and only writable cells offer an
    // editable-text interface.
    EXPECT_EQ(cell->state().readOnly, !c.stored);
    EXPECT_EQ(cell->editableTextInterface() != nullptr, c.stored);
    cell->setText(QAccessible::Value, QString::fromUtf8(c.typed));
    EXPECT_EQ(changed.count(), c.stored ? 1 : 0);
    // A cell that was never written has no entry, which counts as empty.
    const sheet::Cell* stored = book_->GetSheet(0).Find(c.row, c.col);
    EXPECT_EQ(stored ? stored->type : sheet::CellType::kEmpty, c.type);
    EXPECT_EQ(cell->text(QAccessible::Value), QString::fromUtf8(c.shown));
  }
  EXPECT_TRUE(book_->GetSheet(0).Find(9, 2) == nullptr || book_->GetSheet(0).Find(9, 2)->IsBlank());
  // The text, editable-text and value interfaces read the shown text and write as typed.
  QAccessibleTextInterface* text = Table()->cellAt(7, 2)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), "1,234.50");
  // Refills C9, which the second case emptied, so the edits below have text to work on.
  Table()->cellAt(8, 2)->setText(QAccessible::Value, "12.5");
  QAccessibleEditableTextInterface* edit = Table()->cellAt(8, 2)->editableTextInterface();
  ASSERT_NE(edit, nullptr);
  // Replaces all four characters of "12.5" with "3", which stores the number 3.
  edit->replaceText(0, Table()->cellAt(8, 2)->textInterface()->characterCount(), "3");
  EXPECT_EQ(book_->GetSheet(0).Find(8, 2)->number, 3);
  // Inserting "0" after the "3" makes "30", stored as a number.
  edit->insertText(1, "0");
  EXPECT_EQ(book_->GetSheet(0).Find(8, 2)->number, 30);
  QAccessibleValueInterface* value = Table()->cellAt(8, 2)->valueInterface();
  ASSERT_NE(value, nullptr);
  // A value that starts with "=" is stored as a formula without the sign, and the Description
  // shows it with the sign.
  value->setCurrentValue(QString("=C8*2"));
  EXPECT_EQ(book_->GetSheet(0).Find(8, 2)->formula, "C8*2");
  EXPECT_EQ(Table()->cellAt(8, 2)->text(QAccessible::Description), "=C8*2");
}

// Checks that the row and column counts follow the sheet's extent and the active cell.
TEST_F(SpreadsheetAccessibleTest, TheTableGrowsWithTheSheetAndTheActiveCell) {
  QSignalSpy changed(view_.get(), &SpreadsheetView::DataChanged);
  view_->BeginUpdate();
  // The writes fill rows 10 to 2009, so 2010 rows plus the blank row below them make 2011.
  for (int r = 10; r < 2010; ++r) book_->GetSheet(0).SetNumber(r, 0, r);
  view_->EndUpdate();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Table()->rowCount(), 2011);
  // The active cell alone extends the table, to index 3000 + 1 rows and G + 1 = 7 columns, with no
  // extra blank row.
  view_->SetActiveCell(3000, 6);
  EXPECT_EQ(Table()->rowCount(), 3001);
  EXPECT_EQ(Table()->columnCount(), 7);
  ASSERT_NE(Table()->cellAt(3000, 6), nullptr);
  EXPECT_EQ(Table()->cellAt(3000, 6)->text(QAccessible::Name), "G3001");
  EXPECT_EQ(Table()->cellAt(3000, 6)->text(QAccessible::Value), "");
}

// The used part is kept between queries: every way the shown content changes must be seen.
TEST_F(SpreadsheetAccessibleTest, TheTableFollowsChangesAfterItWasRead) {
  auto other = std::make_shared<sheet::Workbook>();
  other->AddSheet("其他")->SetText(40, 11, "远");
  struct Step {
    const char* what;
    std::function<void()> act;
    int rows, cols;
  };
  const Step steps[] = {
      {"read once", [] {}, 9, 4},
      {"a write further out", [&] { book_->GetSheet(0).SetNumber(30, 5, 1); }, 32, 6},
      {"that cell emptied", [&] { book_->GetSheet(0).ClearCell(30, 5); }, 9, 4},
      {"a write in a batch",
       [&] {
         // The batch ends when its scope closes, and the table must still see the row-20 write.
         sheet::Batch batch(*book_);
         book_->GetSheet(0).SetNumber(19, 0, 1);
       },
       21, 4},
      {"rows deleted", [&] { book_->GetSheet(0).DeleteRows(10, 10); }, 9, 4},
      {"another sheet", [&] { view_->SetActiveSheet(1); }, 4, 2},
      {"another workbook", [&] { view_->SetWorkbook(other); }, 42, 12},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(Table()->rowCount(), step.rows);
    EXPECT_EQ(Table()->columnCount(), step.cols);
    // The first row past the end and the last cell inside it are checked at every step.
    EXPECT_EQ(Table()->cellAt(step.rows, 0), nullptr);  // outside: empty, no crash
    EXPECT_NE(Table()->cellAt(step.rows - 1, step.cols - 1), nullptr);
  }
  EXPECT_EQ(Table()->cellAt(40, 11)->text(QAccessible::Value), QString::fromUtf8("远"));
}

TEST_F(SpreadsheetAccessibleTest, CellsKeepTheirAddressWhenTheTableWidens) {
  // The interface is kept by address, not by child index. After widening, C8's index becomes 7 ×
  // 10 + 2, yet the same object must come back.
  QAccessibleInterface* c8 = Table()->cellAt(7, 2);
  ASSERT_NE(c8, nullptr);
  view_->SetActiveCell(0, 9);  // ten columns now
  ASSERT_EQ(Table()->columnCount(), 10);
  EXPECT_EQ(Table()->cellAt(7, 2), c8);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 10; ++col)
      ASSERT_EQ(Table()->cellAt(row, col)->text(QAccessible::Name),
                QString::fromStdString(sheet::CellName(row, col)));
}

// Checks that the tab bar lists only visible sheets and that the in-cell editor is named after the
// cell it edits.
TEST_F(SpreadsheetAccessibleTest, SheetTabsAPageTabListAndTheEditorNamedAfterItsCell) {
  QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(view_->SheetTabs());
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
  QStringList names;  // the visible sheets; the hidden one has no tab
  for (int i = 0; i < tabs->childCount(); ++i)
    if (tabs->child(i)->role() == QAccessible::PageTab)
      names << tabs->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, QStringList({QString::fromUtf8("表一"), QString::fromUtf8("表二")}));
  // C9 is unlocked, so editing can begin on the protected sheet.
  view_->SetActiveCell(8, 2);
  ASSERT_TRUE(view_->BeginEdit(QString(), true));
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(view_->Editor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->role(), QAccessible::EditableText);
  EXPECT_EQ(editor->text(QAccessible::Name), "C9");
  view_->CancelEdit();
  // B10 is the top-left cell of the merged area B10:C10, so it can be edited.
  view_->SetActiveCell(9, 1);
  ASSERT_TRUE(view_->BeginEdit(QString(), true));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view_->Editor())->text(QAccessible::Name), "B10");
  view_->CancelEdit();
}

}  // namespace
}  // namespace mbtq::gui
