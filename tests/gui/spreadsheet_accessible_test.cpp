#include "gui/kit/spreadsheet/spreadsheet_accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <memory>
#include <vector>

#include "core/sheet/style.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

class SpreadsheetAccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    test::App();
    view_ = std::make_unique<SpreadsheetView>();
    book_ = std::make_shared<sheet::Workbook>();
    sheet::Sheet& s = *book_->AddSheet("表一");
    sheet::Style amount;
    amount.num_fmt = "#,##0.00";
    amount.num_fmt_id = 164;
    amount.locked = false;
    sheet::Style open;
    open.locked = false;
    const uint32_t amount_style = book_->styles().Intern(amount);
    const uint32_t open_style = book_->styles().Intern(open);
    s.SetText(0, 0, "标题");
    s.SetNumber(7, 2, 1234.5);
    s.SetStyle(7, 2, amount_style);
    s.SetFormula(7, 3, "C8*2");
    s.SetCachedValue(7, 3, sheet::CellValue::Number(2469));
    s.SetStyle(8, 2, open_style);
    sheet::SheetProtection protection;
    protection.enabled = true;
    s.SetProtection(protection);
    view_->SetWorkbook(book_);
    view_->resize(600, 400);
    view_->show();
  }
  QAccessibleTableInterface* Table() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view_.get());
    return iface ? iface->tableInterface() : nullptr;
  }

  std::shared_ptr<sheet::Workbook> book_;
  std::unique_ptr<SpreadsheetView> view_;
};

TEST_F(SpreadsheetAccessibleTest, CellsReadAsShownWithAddressAndFormula) {
  QAccessibleTableInterface* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view_.get())->role(), QAccessible::Table);
  EXPECT_EQ(table->rowCount(), 8);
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
  EXPECT_EQ(table->cellAt(99, 0), nullptr);            // outside the used range
  EXPECT_EQ(table->cellAt(-1, 0), nullptr);
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(view_.get());
  EXPECT_EQ(root->indexOfChild(c8), 7 * 4 + 2);
  EXPECT_EQ(root->child(7 * 4 + 2), c8);
}

TEST_F(SpreadsheetAccessibleTest, WritesGoThroughTypingAndLockedCellsRefuse) {
  QSignalSpy changed(view_.get(), &SpreadsheetView::DataChanged);
  view_->SetActiveCell(8, 2);  // a blank below the used part, reached as a person reaches it
  QAccessibleTableInterface* table = Table();
  ASSERT_NE(table, nullptr);
  QAccessibleInterface* c9 = table->cellAt(8, 2);
  ASSERT_NE(c9, nullptr);
  c9->setText(QAccessible::Value, "12.5");
  const sheet::Cell* cell = book_->GetSheet(0).Find(8, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->type, sheet::CellType::kNumber);
  EXPECT_EQ(cell->number, 12.5);
  EXPECT_EQ(changed.count(), 1);
  table->cellAt(0, 0)->setText(QAccessible::Value, "改");
  EXPECT_EQ(book_->GetSheet(0).DisplayText(0, 0), "标题");
  EXPECT_EQ(changed.count(), 1);
  // The text interfaces read the shown text and write as typing over the cell.
  QAccessibleTextInterface* text = table->cellAt(7, 2)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(0, text->characterCount()), "1,234.50");
  EXPECT_EQ(table->cellAt(0, 0)->editableTextInterface(), nullptr);
  QAccessibleEditableTextInterface* edit = table->cellAt(8, 2)->editableTextInterface();
  ASSERT_NE(edit, nullptr);
  edit->replaceText(0, table->cellAt(8, 2)->textInterface()->characterCount(), "3");
  EXPECT_EQ(book_->GetSheet(0).Find(8, 2)->number, 3);
  // The value interface writes the same way.
  QAccessibleValueInterface* value = table->cellAt(8, 2)->valueInterface();
  ASSERT_NE(value, nullptr);
  value->setCurrentValue(QString("7"));
  EXPECT_EQ(book_->GetSheet(0).Find(8, 2)->number, 7);
}

TEST_F(SpreadsheetAccessibleTest, TheTableGrowsWithTheSheetAndTheActiveCell) {
  QSignalSpy changed(view_.get(), &SpreadsheetView::DataChanged);
  view_->BeginUpdate();
  for (int r = 10; r < 2010; ++r) book_->GetSheet(0).SetNumber(r, 0, r);
  view_->EndUpdate();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Table()->rowCount(), 2010);
  view_->SetActiveCell(3000, 6);
  EXPECT_EQ(Table()->rowCount(), 3001);
  EXPECT_EQ(Table()->columnCount(), 7);
  ASSERT_NE(Table()->cellAt(3000, 6), nullptr);
  EXPECT_EQ(Table()->cellAt(3000, 6)->text(QAccessible::Name), "G3001");
  EXPECT_EQ(Table()->cellAt(3000, 6)->text(QAccessible::Value), "");
}

}  // namespace
}  // namespace mbtq::gui
