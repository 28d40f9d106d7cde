/*
 * Tests the SpreadsheetView widget as a person uses it. Keys, mouse clicks and the clipboard drive
 * it, and its models, signals and pixels are checked afterwards. Typing, Delete and paste are
 * refused wherever a locked cell of a protected sheet is involved, while merged areas act through
 * their top-left cell. Batched or pasted writes raise one DataChanged signal covering the changed
 * rectangle. Hidden sheets, rows and columns take no space, and widths, heights, frozen panes and
 * the opening scroll position follow the sheet. Free helpers are tested on their own: the TSV
 * clipboard format, the unit conversions and the Axis of row or column sizes. A template-like
 * sheet is saved as screenshots.
 */
#include "gui/kit/spreadsheet/spreadsheet_view.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include "core/sheet/style.h"
#include "gui/kit/spreadsheet/spreadsheet_view_clipboard.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

// Builds strings from UTF-8 literals so that Chinese text compares equal to what the sheet stores.
QString U(const char* text) { return QString::fromUtf8(text); }

constexpr uint32_t kLockedGrey = 0xD9D9D9;  // the templates' fill 14277081

// Sends each key to whoever takes typing now: the in-cell editor while it is open.
void Type(SpreadsheetView& view, const QString& text) {
  for (QChar c : text) {
    // The target is chosen for each key, because the first key opens the editor and the following
    // keys must go to it.
    QWidget* target = view.IsEditing() ? static_cast<QWidget*>(view.Editor()) : &view;
    QTest::keyClick(target, c.toLatin1());
  }
}

void PressEnter(SpreadsheetView& view) {
  QWidget* target = view.IsEditing() ? static_cast<QWidget*>(view.Editor()) : &view;
  QTest::keyClick(target, Qt::Key_Return);
}

// DataChanged carries the sheet index as argument 0 and the changed range as argument 1.
sheet::Range RangeOf(const QSignalSpy& spy, int i) { return spy.at(i).at(1).value<sheet::Range>(); }

// Pixels of exactly this colour in a picture of the viewport.
int CountPixels(SpreadsheetView& view, QColor color) {
  // Converting to RGB32 makes every pixel compare as an opaque colour, whatever format the grab
  // returned.
  QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == color) ++n;
  return n;
}

QColor PixelAt(SpreadsheetView& view, QPoint view_point) {
  QImage image = view.viewport()->grab().toImage();
  // Points from CellRect are in view coordinates and are mapped into the viewport before sampling.
  return QColor(image.pixel(view.viewport()->mapFrom(&view, view_point)));
}

class SpreadsheetViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lets QSignalSpy keep DataChanged's Range argument so that RangeOf can read it back.
    qRegisterMetaType<sheet::Range>("mbtq::sheet::Range");
    book_ = std::make_shared<sheet::Workbook>();
    sheet_ = book_->AddSheet("Sheet1");
    view_.resize(800, 500);
  }

  // Tests fill the sheet before calling this. It fails the test if the view is not visible within
  // 2000 ms.
  void Show() {
    view_.SetWorkbook(book_);
    view_.show();
    ASSERT_TRUE(test::WaitFor([&] { return view_.isVisible(); }, 2000));
  }

  void Protect() {
    sheet::SheetProtection p;
    p.enabled = true;
    sheet_->SetProtection(p);
  }

  void ClickCell(QPoint view_point) {
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {},
                      view_.viewport()->mapFrom(&view_, view_point));
  }

  // Declared first, so the application exists before view_ is constructed.
  QApplication& app_ = test::App();
  std::shared_ptr<sheet::Workbook> book_;
  sheet::Sheet* sheet_ = nullptr;
  SpreadsheetView view_;
};

// ---------------------------------------------------------------- typing and protection

struct TypingCase {
  const char* name;
  bool protect;
  bool locked;
  bool takes;
};

class TypingTest : public SpreadsheetViewTest, public ::testing::WithParamInterface<TypingCase> {};

// A cell takes typing unless its sheet is protected and the cell is locked.
TEST_P(TypingTest, LockedCellsOfProtectedSheetsRefuseTyping) {
  const TypingCase& c = GetParam();
  sheet_->SetLocked({1, 1, 1, 1}, c.locked);
  if (c.protect) Protect();
  Show();
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  view_.SetActiveCell(1, 1);
  EXPECT_EQ(view_.CanEdit(1, 1), c.takes);
  Type(view_, "12");
  PressEnter(view_);
  const sheet::Cell* cell = sheet_->Find(1, 1);
  if (c.takes) {
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type, sheet::CellType::kNumber);
    EXPECT_EQ(cell->number, 12);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(RangeOf(changed, 0), (sheet::Range{1, 1, 1, 1}));
    // Enter commits the edit and moves down to row 2.
    EXPECT_EQ(view_.ActiveRow(), 2);  // Enter moves down
  } else {
    EXPECT_TRUE(cell == nullptr || cell->IsBlank());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(view_.IsEditing());
    // The direct write path refuses the cell as well.
    EXPECT_FALSE(view_.EnterText(1, 1, "7"));
  }
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, TypingTest,
                         ::testing::Values(TypingCase{"LockedProtected", true, true, false},
                                           TypingCase{"UnlockedProtected", true, false, true},
                                           TypingCase{"LockedUnprotected", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpreadsheetViewTest, EscapeLeavesTheCellAsItWas) {
  sheet_->SetText(0, 0, "old");
  Show();
  view_.SetActiveCell(0, 0);
  Type(view_, "new");
  ASSERT_TRUE(view_.IsEditing());
  QTest::keyClick(view_.Editor(), Qt::Key_Escape);
  EXPECT_FALSE(view_.IsEditing());
  EXPECT_EQ(sheet_->DisplayText(0, 0), "old");
}

TEST_F(SpreadsheetViewTest, TypingIntoAMergedAreaWritesItsTopLeftCell) {
  // B3:C4 becomes one area. Typing at C4 below must write to B3.
  sheet_->AddMerge({2, 1, 3, 2});
  sheet_->SetLocked({2, 1, 3, 2}, false);
  Protect();
  Show();
  EXPECT_TRUE(view_.EnterText(3, 2, U("合并")));
  EXPECT_EQ(sheet_->DisplayText(2, 1), "合并");
  EXPECT_TRUE(sheet_->Find(3, 2)->IsBlank());  // it only carries its style
}

// ---------------------------------------------------------------- merged areas

TEST_F(SpreadsheetViewTest, SelectingTheRightPartOfAMergedAreaActivatesItsTopLeftCell) {
  // Clicking inside the area, walking into it and leaving it all use its top-left cell.
  sheet_->AddMerge({1, 1, 2, 3});  // B2:D3
  Show();
  QSignalSpy changing(&view_, &SpreadsheetView::ActiveCellChanging);
  QRect area = view_.CellRect(2, 3);
  // Any cell of the area reports the rectangle of the whole area.
  EXPECT_EQ(area, view_.CellRect(1, 1));                   // the area as a whole
  ClickCell(QPoint(area.right() - 3, area.bottom() - 3));  // inside D3
  ASSERT_EQ(changing.count(), 1);
  EXPECT_EQ(changing.at(0).at(0).toInt(), 1);
  EXPECT_EQ(changing.at(0).at(1).toInt(), 1);
  EXPECT_EQ(view_.ActiveRow(), 1);
  EXPECT_EQ(view_.ActiveCol(), 1);
  EXPECT_EQ(view_.Selection(), (sheet::Range{1, 1, 2, 3}));

  // Walking into the area from the right lands on its top-left cell too.
  view_.SetActiveCell(2, 5);
  // From F3 the first Left reaches E3, and the second enters the area at D3 and lands on B2.
  QTest::keyClick(&view_, Qt::Key_Left);
  QTest::keyClick(&view_, Qt::Key_Left);
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 1, 1}));
  // And leaving it to the right starts after its last column.
  QTest::keyClick(&view_, Qt::Key_Right);
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 1, 4}));
  // Activating C3, inside the area, resolves to B2.
  view_.SetActiveCell(2, 2);
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 1, 1}));
}

// ---------------------------------------------------------------- clipboard

TEST_F(SpreadsheetViewTest, PastingThreeRowsByTwoColumnsDeliversOneEventWithThatRectangle) {
  sheet_->SetText(5, 3, "was here");
  Show();
  // Three rows of two fields each. Row two's second field is empty, and row three's is quoted
  // because it contains a tab.
  QApplication::clipboard()->setText(U("1\t甲\n2\t\n3\t\"a\tb\"\n"));
  // Pasting at C5 covers rows 5 to 7 and columns C to D.
  view_.SetActiveCell(4, 2);
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
  EXPECT_EQ(RangeOf(changed, 0), (sheet::Range{4, 2, 6, 3}));
  EXPECT_EQ(view_.Selection(), (sheet::Range{4, 2, 6, 3}));
  EXPECT_EQ(sheet_->Find(4, 2)->number, 1);
  EXPECT_EQ(sheet_->DisplayText(4, 3), "甲");
  EXPECT_EQ(sheet_->DisplayText(5, 3), "");  // an empty pasted cell empties its target
  EXPECT_EQ(sheet_->DisplayText(6, 3), "a\tb");
}

// The first paste covers A2:B3, which includes the locked B3, so nothing is written. The second
// covers F6:G7, which is all unlocked.
TEST_F(SpreadsheetViewTest, PasteOverALockedCellOfAProtectedSheetChangesNothing) {
  sheet_->SetLocked({0, 0, 9, 9}, false);
  sheet_->SetLocked({2, 1, 2, 1}, true);
  Protect();
  Show();
  QApplication::clipboard()->setText("1\t2\n3\t4\n");
  view_.SetActiveCell(1, 0);
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  EXPECT_FALSE(view_.Paste());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(sheet_->Find(1, 0)->IsBlank());
  view_.SetActiveCell(5, 5);
  EXPECT_TRUE(view_.Paste());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(sheet_->Find(6, 6)->number, 4);
}

TEST_F(SpreadsheetViewTest, CopyPutsTheSelectionAsShownOnTheClipboard) {
  sheet_->SetNumber(0, 0, 1234.5);
  // Format 4 shows 1234.5 as "1,234.50". Copying uses the shown text, not the number.
  sheet_->SetStyle(0, 0, book_->styles().Derive(0, [](sheet::Style& s) { s.num_fmt_id = 4; }));
  sheet_->SetText(0, 1, "a\"b");
  sheet_->SetText(1, 1, U("第二行").toStdString());
  Show();
  view_.SelectRange({0, 0, 1, 1});
  QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
  // The field with a quote is wrapped in quotes with its quote doubled, and the empty A2 becomes
  // an empty field.
  EXPECT_EQ(QApplication::clipboard()->text(), U("1,234.50\t\"a\"\"b\"\n\t第二行\n"));
}

struct TsvCase {
  const char* text;
  TextTable table;
};

// An empty text gives no rows, and a final line break adds no row. A lone "\n" gives one empty
// field. Quotes only start a quoted field at its beginning, and a bare CR also ends a row.
TEST(SpreadsheetTsvTest, ParsesWhatSpreadsheetsWrite) {
  const TsvCase cases[] = {
      {"", {}},
      {"a", {{"a"}}},
      {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a\t\n\tb", {{"a", ""}, {"", "b"}}},
      {"\"x\ty\"\t\"say \"\"hi\"\"\"\n", {{"x\ty", "say \"hi\""}}},
      {"\"two\nlines\"\tz\n", {{"two\nlines", "z"}}},
      {"5\" pipe\tq\n", {{"5\" pipe", "q"}}},
      {"\n", {{""}}},
      {"a\rb\r", {{"a"}, {"b"}}},
  };
  for (const TsvCase& c : cases) EXPECT_EQ(ParseTsv(QString::fromUtf8(c.text)), c.table) << c.text;
}

TEST(SpreadsheetTsvTest, FormattedTextReadsBackTheSame) {
  const TextTable tables[] = {
      {{"a", "b"}, {"c", "d"}},
      {{"tab\there", "quote\"d"}, {"line\nbreak", ""}},
      {{U("中文"), "1,234.50"}},
  };
  for (const TextTable& t : tables) EXPECT_EQ(ParseTsv(FormatTsv(t)), t);
  // Only fields that need quoting are quoted, and every row ends with "\n".
  EXPECT_EQ(FormatTsv({{"a", "b\tc"}}), "a\t\"b\tc\"\n");
}

// ---------------------------------------------------------------- batches and events

TEST_F(SpreadsheetViewTest, ABatchOfAThousandWritesDeliversOneEvent) {
  Show();
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  view_.BeginUpdate();
  for (int i = 0; i < 1000; ++i) sheet_->SetNumber(i, i % 7, i);
  view_.EndUpdate();
  ASSERT_EQ(changed.count(), 1);
  // Rows 0 to 999 and columns i % 7, that is 0 to 6, form the union of the writes.
  EXPECT_EQ(RangeOf(changed, 0), (sheet::Range{0, 0, 999, 6}));

  // The model's own batch scope does the same.
  {
    sheet::Batch batch(*book_);
    for (int i = 0; i < 1000; ++i) sheet_->SetText(i, 8, "x");
  }
  EXPECT_EQ(changed.count(), 2);
  // Outside a batch every write is an event.
  sheet_->SetNumber(0, 0, 1);
  sheet_->SetNumber(1, 0, 1);
  EXPECT_EQ(changed.count(), 4);
}

// Detaching nests like a counter: two detaches need two attaches. Writes made while detached are
// dropped, not reported later.
TEST_F(SpreadsheetViewTest, ADetachedDataChangedReportsNothingUntilAttachedAgain) {
  Show();
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  view_.DetachDataChanged();
  view_.DetachDataChanged();  // nested, as a rule inside a handler does
  sheet_->SetNumber(0, 0, 1);
  view_.AttachDataChanged();
  sheet_->SetNumber(0, 0, 2);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(view_.DataChangedAttached());
  view_.AttachDataChanged();
  sheet_->SetNumber(0, 0, 3);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(view_.DataChangedAttached());
}

// Checks that a handler can write to the sheet without triggering itself again.
TEST_F(SpreadsheetViewTest, AHandlerThatDetachesItselfWritesWithoutBeingCalledAgain) {
  Show();
  int calls = 0;
  QObject::connect(
      &view_, &SpreadsheetView::DataChanged, &view_, [&](int, const sheet::Range& rect) {
        ++calls;
        // Detaching first keeps the handler's own writes from calling it again.
        view_.DetachDataChanged();
        {
          // The batch ends before the handler is attached again.
          sheet::Batch batch(*book_);
          for (int r = rect.top; r <= rect.bottom; ++r)
            sheet_->SetNumber(r, 2, sheet_->Find(r, 0)->number * sheet_->Find(r, 1)->number);
        }
        view_.AttachDataChanged();
      });
  QApplication::clipboard()->setText("2\t3\n4\t5\n");
  view_.SetActiveCell(0, 0);
  ASSERT_TRUE(view_.Paste());
  // The paste raised exactly one event, and the handler's batch raised none while detached.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sheet_->Find(0, 2)->number, 6);
  EXPECT_EQ(sheet_->Find(1, 2)->number, 20);
}

struct DeleteCase {
  const char* name;
  bool protect;
  bool lock_one;
  bool clears;
};

class DeleteKeyTest : public SpreadsheetViewTest,
                      public ::testing::WithParamInterface<DeleteCase> {};

// If any cell of the selection is locked on a protected sheet, nothing is cleared.
TEST_P(DeleteKeyTest, DeleteEmptiesTheSelectionUnlessALockedCellIsInIt) {
  const DeleteCase& c = GetParam();
  // Fills A1:B3 with r × 10 + col + 1, so every target cell starts non-blank.
  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 2; ++col) sheet_->SetNumber(r, col, r * 10 + col + 1);
  sheet_->SetLocked({0, 0, 2, 1}, false);
  if (c.lock_one) sheet_->SetLocked({1, 1, 1, 1}, true);
  if (c.protect) Protect();
  Show();
  view_.SelectRange({0, 0, 2, 1});
  QSignalSpy changed(&view_, &SpreadsheetView::DataChanged);
  QTest::keyClick(&view_, Qt::Key_Delete);
  EXPECT_EQ(changed.count(), c.clears ? 1 : 0);
  EXPECT_EQ(sheet_->Find(2, 0)->IsBlank(), c.clears);
  EXPECT_EQ(sheet_->Find(1, 1)->IsBlank(), c.clears);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeleteKeyTest,
                         ::testing::Values(DeleteCase{"UnlockedProtected", true, false, true},
                                           DeleteCase{"OneLockedProtected", true, true, false},
                                           DeleteCase{"OneLockedUnprotected", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A right-click inside the selection keeps it. Outside, it selects and activates the cell under
// the mouse.
TEST_F(SpreadsheetViewTest, RightClickOutsideTheSelectionSelectsTheCellUnderTheMouse) {
  Show();
  view_.SelectRange({0, 0, 3, 3});
  QTest::mouseClick(view_.viewport(), Qt::RightButton, {},
                    view_.viewport()->mapFrom(&view_, view_.CellRect(2, 2).center()));
  EXPECT_EQ(view_.Selection(), (sheet::Range{0, 0, 3, 3}));  // inside: kept for the menu
  QTest::mouseClick(view_.viewport(), Qt::RightButton, {},
                    view_.viewport()->mapFrom(&view_, view_.CellRect(6, 5).center()));
  EXPECT_EQ(view_.Selection(), (sheet::Range{6, 5, 6, 5}));
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 6, 5}));
}

TEST_F(SpreadsheetViewTest, ClickingAColumnHeaderSelectsTheWholeColumn) {
  Show();
  QRect cell = view_.CellRect(0, 3);
  // Clicks 5 pixels above row 0, inside the column header.
  ClickCell(QPoint(cell.center().x(), cell.top() - 5));
  // The selection covers every row of column D, and the active cell goes to its top.
  EXPECT_EQ(view_.Selection(), (sheet::Range{0, 3, sheet::kMaxRows - 1, 3}));
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 0, 3}));
}

// ---------------------------------------------------------------- what is shown

TEST_F(SpreadsheetViewTest, HiddenSheetsAreNotListedAndCannotBeActivated) {
  book_->AddSheet(U("代码表").toStdString())->SetState(sheet::SheetState::kHidden);
  book_->AddSheet(U("对方书立人信息").toStdString());
  book_->AddSheet("Secret")->SetState(sheet::SheetState::kVeryHidden);
  Show();
  QTabBar* tabs = view_.SheetTabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Sheet1");
  EXPECT_EQ(tabs->tabText(1), U("对方书立人信息"));
  EXPECT_FALSE(view_.SetActiveSheet(1));
  EXPECT_FALSE(view_.SetActiveSheet(3));
  EXPECT_EQ(view_.ActiveSheet(), 0);

  QSignalSpy switched(&view_, &SpreadsheetView::ActiveSheetChanged);
  tabs->setCurrentIndex(1);
  ASSERT_EQ(switched.count(), 1);
  // The signal carries the sheet index, not the tab index.
  EXPECT_EQ(switched.at(0).at(0).toInt(), 2);
  EXPECT_EQ(view_.ActiveSheet(), 2);

  // Hiding the active sheet moves to a visible one; showing a sheet lists it.
  book_->GetSheet(2).SetState(sheet::SheetState::kHidden);
  EXPECT_EQ(view_.ActiveSheet(), 0);
  EXPECT_EQ(tabs->count(), 1);
  book_->GetSheet(1).SetState(sheet::SheetState::kVisible);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), U("代码表"));
}

TEST_F(SpreadsheetViewTest, HiddenRowsAndColumnsTakeNoSpaceAndShowNothing) {
  const QColor red(255, 0, 0);
  // Red everywhere, then white over all cells but C3, so any red pixel can only come from C3.
  sheet_->SetFillColor({0, 0, 5, 5}, 0xFF0000);
  sheet_->SetFillColor({0, 0, 5, 1}, 0xFFFFFF);
  sheet_->SetFillColor({0, 3, 5, 5}, 0xFFFFFF);
  sheet_->SetFillColor({0, 2, 1, 2}, 0xFFFFFF);
  sheet_->SetFillColor({3, 2, 5, 2}, 0xFFFFFF);  // red: C3 only
  sheet_->SetColumnHidden(2, 2, true);
  Show();
  // Moves the active cell away from the cells under test.
  view_.SetActiveCell(8, 8);
  EXPECT_TRUE(view_.CellRect(0, 2).isNull());
  EXPECT_EQ(view_.CellRect(0, 3).left(), view_.CellRect(0, 1).right() + 1);
  EXPECT_EQ(CountPixels(view_, red), 0);
  sheet_->SetColumnHidden(2, 2, false);
  // C3 is hidden again, this time through its row.
  sheet_->SetRowHidden(2, true);
  QApplication::processEvents();
  EXPECT_FALSE(view_.CellRect(0, 2).isNull());
  EXPECT_TRUE(view_.CellRect(2, 0).isNull());
  EXPECT_EQ(view_.CellRect(3, 0).top(), view_.CellRect(1, 0).bottom() + 1);
  EXPECT_EQ(CountPixels(view_, red), 0);
  // The same cell shown: the picture does have red in it.
  sheet_->SetRowHidden(2, false);
  EXPECT_GT(CountPixels(view_, red), 100);

  // The arrow keys step over hidden rows.
  sheet_->SetRowHidden(2, true);
  view_.SetActiveCell(1, 0);
  QTest::keyClick(&view_, Qt::Key_Down);
  // Down from row 2 skips hidden row 3 and lands on row 4.
  EXPECT_EQ(view_.ActiveRow(), 3);
}

TEST_F(SpreadsheetViewTest, WidthsAndHeightsFollowTheFile) {
  sheet_->SetColumnWidth(1, 1, 13.7109375);
  sheet_->SetRowHeight(1, 30);
  Show();
  // The view's default style uses Calibri 11 pt. It is converted to pixels at the view's logical
  // DPI.
  QFont font("Calibri");  // the default style's font
  font.setPixelSize(static_cast<int>(std::lround(11 * view_.logicalDpiY() / 72.0)));
  const int digit = DigitWidthOf(font);
  // The range allows for whatever font stands in for Calibri on the test machine.
  EXPECT_GE(digit, 6);
  EXPECT_LE(digit, 9);
  EXPECT_EQ(view_.CellRect(0, 1).width(), ColumnWidthToPixels(13.7109375, digit));
  // Without a set width a column uses the default of 8 digits, and a row uses 15 pt.
  EXPECT_EQ(view_.CellRect(0, 0).width(), DefaultColumnPixels(8, digit));
  EXPECT_EQ(view_.CellRect(1, 0).height(), PointsToPixels(30, view_.logicalDpiY()));
  EXPECT_EQ(view_.CellRect(0, 0).height(), PointsToPixels(15, view_.logicalDpiY()));

  // The sheet's own defaults, as a file gave them.
  auto other = std::make_shared<sheet::Workbook>();
  sheet::SheetFormat format;
  format.base_col_width = 10;
  format.default_row_height = 13.5;
  other->AddSheet("S")->SetFormat(format);
  view_.SetWorkbook(other);
  EXPECT_EQ(view_.CellRect(0, 0).height(), PointsToPixels(13.5, view_.logicalDpiY()));
  EXPECT_EQ(view_.CellRect(0, 0).width(), DefaultColumnPixels(10, digit));
}

// Checks that ResetSelections moves every sheet back to its first cell without emitting
// ActiveCellChanging.
TEST_F(SpreadsheetViewTest, ResetSelectionsReturnsEverySheetToItsFirstCellQuietly) {
  book_->AddSheet("Two");
  sheet_->AddMerge({0, 0, 1, 1});
  Show();
  view_.SetActiveCell(7, 3);
  view_.SetActiveSheet(1);
  view_.SelectRange({2, 2, 4, 4});
  QSignalSpy changing(&view_, &SpreadsheetView::ActiveCellChanging);
  view_.ResetSelections();
  EXPECT_EQ(changing.count(), 0);
  // Sheet two stays active, with its selection back at A1.
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{1, 0, 0}));
  EXPECT_EQ(view_.Selection(), (sheet::Range{0, 0, 0, 0}));
  view_.SetActiveSheet(0);
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 0, 0}));
  // On sheet one, A1 selects the whole merged area A1:B2.
  EXPECT_EQ(view_.Selection(), (sheet::Range{0, 0, 1, 1}));  // the merged area at A1
}

TEST_F(SpreadsheetViewTest, WithoutHeadersTheFirstCellStartsAtTheCorner) {
  Show();
  // With headers shown, the row header sits to the left of the first cell.
  EXPECT_GT(view_.CellRect(0, 0).left(), 0);
  view_.SetShowHeaders(false);
  EXPECT_EQ(view_.CellRect(0, 0).topLeft(), QPoint(0, 0));
}

// Checks that hiding zero values blanks only numbers equal to zero.
TEST_F(SpreadsheetViewTest, ZeroValuesCanBeLeftBlank) {
  sheet_->SetNumber(0, 0, 0);
  sheet_->SetText(0, 1, "0");
  sheet_->SetNumber(0, 2, 0.5);
  Show();
  EXPECT_EQ(view_.CellText(0, 0), "0");
  view_.SetShowZeroValues(false);
  EXPECT_EQ(view_.CellText(0, 0), "");
  EXPECT_EQ(view_.CellText(0, 1), "0");  // a text is not a zero value
  EXPECT_EQ(view_.CellText(0, 2), "0.5");
}

TEST_F(SpreadsheetViewTest, LockedCellsAreDarkenedOnlyWhileTheSheetIsProtected) {
  sheet_->SetLocked({3, 3, 3, 3}, false);
  Show();
  // Keeps the active cell's highlight off the sampled cells.
  view_.SetActiveCell(10, 10);
  const QPoint locked = view_.CellRect(3, 2).center();
  const QPoint unlocked = view_.CellRect(3, 3).center();
  EXPECT_EQ(PixelAt(view_, locked), QColor(Qt::white));
  Protect();
  QColor dark = PixelAt(view_, locked);
  EXPECT_LT(dark.lightness(), 255);
  EXPECT_EQ(PixelAt(view_, unlocked), QColor(Qt::white));
}

// Checks that frozen rows and columns stay in place while scrolling, and that clicks hit the
// frozen part.
TEST_F(SpreadsheetViewTest, FrozenRowsStayWhileTheSheetScrollsToItsLastRow) {
  for (int r = 0; r < 20000; ++r) sheet_->SetNumber(r, 0, r + 1);
  sheet::Pane pane;
  pane.frozen_rows = 2;
  pane.frozen_cols = 1;
  pane.top_row = 2;
  pane.left_col = 1;
  sheet_->SetPane(pane);
  Show();
  const QRect first = view_.CellRect(0, 0);
  const QRect viewport = view_.viewport()->geometry();
  // Scrolls to the far corner. The frozen A1 must not move.
  view_.SetActiveCell(19999, 40);
  EXPECT_EQ(view_.CellRect(0, 0), first);
  QRect last = view_.CellRect(19999, 40);
  EXPECT_TRUE(viewport.contains(last)) << last.x() << "," << last.y();
  // The first scrolled row and column went behind the frozen ones.
  EXPECT_LT(view_.CellRect(2, 0).bottom(), view_.CellRect(1, 0).bottom());
  EXPECT_LT(view_.CellRect(0, 1).right(), view_.CellRect(0, 0).right());
  EXPECT_EQ(view_.CellText(19999, 0), "20000");
  // A click on the frozen column's part of the last row selects there, not underneath.
  QRect frozen_cell = view_.CellRect(19999, 0);
  ClickCell(frozen_cell.center());
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 19999, 0}));
  ClickCell(view_.CellRect(1, 40).center());
  EXPECT_EQ(view_.ActiveCell(), (sheet::CellRef{0, 1, 40}));
}

TEST_F(SpreadsheetViewTest, ASheetOpensScrolledWhereItsFileLeftIt) {
  for (int r = 0; r < 1000; ++r) sheet_->SetNumber(r, 0, r);
  // The file's top-left cell A300 is row index 299. It must sit directly under the column header.
  sheet_->view_attributes().emplace_back("topLeftCell", "A300");
  Show();  // the workbook is set before the widget has its size
  EXPECT_EQ(view_.CellRect(299, 0).top(), ColumnHeaderHeight(view_.font()));
}

// Checks that CellRectIn gives a cell's rectangle in another widget's coordinates.
TEST_F(SpreadsheetViewTest, CellRectanglesMapIntoAnEditorsParent) {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  // The margins put the view 30 pixels right and 40 pixels down in its host, so the mapped
  // rectangle starts past x 30.
  layout->setContentsMargins(30, 40, 0, 0);
  auto* view = new SpreadsheetView(&host);
  layout->addWidget(view);
  view->SetWorkbook(book_);
  host.resize(700, 400);
  host.show();
  ASSERT_TRUE(test::WaitFor([&] { return view->isVisible(); }, 2000));
  QRect in_view = view->CellRect(2, 3);
  QRect in_host = view->CellRectIn(&host, 2, 3);
  EXPECT_EQ(in_host.size(), in_view.size());
  EXPECT_EQ(in_host.topLeft(), view->mapTo(&host, in_view.topLeft()));
  EXPECT_GT(in_host.left(), 30);
}

// ---------------------------------------------------------------- conversions

struct WidthCase {
  double width;
  int digit;
  int pixels;
};

TEST(SpreadsheetUnitsTest, ColumnWidthsAndRowHeightsInPixels) {
  const WidthCase widths[] = {
      {9.140625, 7, 64}, {13.7109375, 7, 96}, {0, 7, 0}, {2.7109375, 7, 19}, {9.125, 8, 73},
  };
  for (const WidthCase& c : widths)
    EXPECT_EQ(ColumnWidthToPixels(c.width, c.digit), c.pixels) << c.width << "/" << c.digit;
  EXPECT_EQ(DefaultColumnPixels(8, 7), 64);
  EXPECT_EQ(DefaultColumnPixels(8, 8), 72);
  // Points become pixels at DPI / 72 per point: 15 × 96 / 72 = 20, 13.5 × 96 / 72 = 18, 30 × 144 /
  // 72 = 60.
  EXPECT_EQ(PointsToPixels(15, 96), 20);
  EXPECT_EQ(PointsToPixels(13.5, 96), 18);
  EXPECT_EQ(PointsToPixels(30, 144), 60);
}

// A font that cannot be found still yields a digit width that grows with its pixel size, from 5 at
// 4 pixels to 12 at 60.
TEST(SpreadsheetUnitsTest, AMissingFontCountsItsNominalDigitWidth) {
  test::App();
  struct {
    int pixels;
    int digit;
  } cases[] = {{15, 7}, {16, 8}, {13, 6}, {4, 5}, {60, 12}};
  for (const auto& c : cases) {
    QFont font("No Such Font Anywhere");
    font.setPixelSize(c.pixels);
    EXPECT_EQ(DigitWidthOf(font), c.digit) << c.pixels;
  }
}

// Sets up an axis of 1000 entries, 20 pixels each by default. Row 2 is 40 pixels, rows 5 to 7 are
// hidden and row 8 is 10 pixels.
TEST(SpreadsheetAxisTest, PositionsAndHitsSkipHiddenRuns) {
  Axis axis;
  axis.Reset(20, 1000);
  axis.Add(2, 2, 40);  // one tall row
  axis.Add(5, 7, 0);   // three hidden rows
  axis.Add(8, 8, 10);
  struct {
    int index;
    int64_t position;
  } positions[] = {{0, 0}, {2, 40}, {3, 80}, {5, 120}, {8, 120}, {9, 130}, {1000, 19950}};
  for (const auto& p : positions) EXPECT_EQ(axis.Position(p.index), p.position) << p.index;
  struct {
    int64_t pos;
    int index;
  } hits[] = {{0, 0},   {39, 1},  {40, 2},  {79, 2}, {80, 3},     {119, 4},
              {120, 8}, {129, 8}, {130, 9}, {-5, 0}, {99999, 999}};
  for (const auto& h : hits) EXPECT_EQ(axis.IndexAt(h.pos), h.index) << h.pos;
  // Shown finds the nearest visible index in the given direction. From 5 forward that is 8, and
  // from 6 backward it is 4.
  EXPECT_EQ(axis.Shown(5, 1), 8);
  EXPECT_EQ(axis.Shown(6, -1), 4);
  EXPECT_EQ(axis.Size(6), 0);
  EXPECT_EQ(axis.Size(2), 40);
  axis.Reset(20, 4);
  axis.Add(2, 3, 0);
  // With rows 2 and 3 hidden at the end of four rows, no visible row lies forward, and a hit past
  // the end gives the last visible row, 1.
  EXPECT_EQ(axis.Shown(2, 1), -1);
  EXPECT_EQ(axis.IndexAt(500), 1);
}

// ---------------------------------------------------------------- the picture

// A sheet shaped like a collection template: title merged over the table, a period row with
// unlocked inputs, two frozen heading rows with a merged group heading, unlocked input columns
// and a grey locked column, a hidden helper column, zero amounts left blank.
TEST_F(SpreadsheetViewTest, TemplateLikeSheetScreenshot) {
  sheet::StyleTable& styles = book_->styles();
  sheet::Style base;
  base.font.name = U("宋体").toStdString();
  base.font.size = 10;
  const uint32_t plain = styles.Intern(base);
  auto derive = [&](uint32_t from, const std::function<void(sheet::Style&)>& f) {
    return styles.Derive(from, f);
  };
  auto thin = [](sheet::Style& s) {
    sheet::BorderSide side{"thin", sheet::Color::Rgb(0x000000)};
    s.border.left = s.border.right = s.border.top = s.border.bottom = side;
  };
  const uint32_t title = derive(plain, [](sheet::Style& s) {
    s.font.size = 16;
    s.font.bold = true;
    s.alignment.horizontal = "center";
    s.alignment.vertical = "center";
  });
  const uint32_t label = derive(plain, [](sheet::Style& s) { s.alignment.horizontal = "right"; });
  const uint32_t input = derive(plain, [&](sheet::Style& s) {
    thin(s);
    s.locked = false;
  });
  const uint32_t heading = derive(plain, [&](sheet::Style& s) {
    thin(s);
    s.font.bold = true;
    s.alignment.horizontal = "center";
    s.alignment.vertical = "center";
    s.alignment.wrap = true;
    s.fill = sheet::Fill::Solid(0xDDEBF7);
  });
  const uint32_t amount = derive(input, [](sheet::Style& s) { s.num_fmt_id = 4; });
  // The tax column keeps the amount format, but it is locked and filled grey.
  const uint32_t grey = derive(amount, [](sheet::Style& s) {
    s.locked = true;
    s.fill = sheet::Fill::Solid(kLockedGrey);
  });

  // Points sheet_ again at the workbook's first sheet, the one being filled.
  sheet_ = &book_->GetSheet(0);
  const char* headings[] = {"序号", "申报期限类型", "应税凭证名称", "应税凭证数量",
                            "税目", "计税金额",     "税率",         "应纳税额"};
  const double widths[] = {6.7, 14.5, 24.7, 10.7, 18.7, 13.7, 8.7, 13.7};
  for (int c = 0; c < 8; ++c) sheet_->SetColumnWidth(c, c, widths[c]);
  sheet_->SetColumnHidden(8, 8, true);
  // Gives the first 40 rows of all nine columns the base font before any styles are overridden.
  for (int c = 0; c < 9; ++c)
    for (int r = 0; r < 40; ++r) sheet_->SetStyle(r, c, plain);

  sheet_->SetText(0, 0, U("印花税税源信息采集表").toStdString());
  sheet_->AddMerge({0, 0, 0, 7});
  sheet_->SetStyle(0, 0, title);
  sheet_->SetRowHeight(0, 32);
  sheet_->SetText(1, 0, U("税款所属期起：").toStdString());
  sheet_->AddMerge({1, 0, 1, 1});
  sheet_->SetStyle(1, 0, label);
  sheet_->SetText(1, 2, "2024-01-01");
  sheet_->SetStyle(1, 2, input);
  sheet_->SetText(1, 3, U("止：").toStdString());
  sheet_->SetStyle(1, 3, label);
  sheet_->SetText(1, 4, "2024-12-31");
  sheet_->SetStyle(1, 4, input);

  // Two heading rows: a group heading over 计税金额..应纳税额, the rest merged downwards.
  sheet_->SetRowHeight(2, 20);
  sheet_->SetRowHeight(3, 30);
  for (int c = 0; c < 8; ++c) {
    for (int r = 2; r <= 3; ++r) sheet_->SetStyle(r, c, heading);
    if (c < 5) {
      sheet_->SetText(2, c, U(headings[c]).toStdString());
      sheet_->AddMerge({2, c, 3, c});
    } else {
      sheet_->SetText(3, c, U(headings[c]).toStdString());
    }
  }
  sheet_->SetText(2, 5, U("税额计算（元）").toStdString());
  sheet_->AddMerge({2, 5, 2, 7});

  const char* kinds[] = {"00|按期申报", "01|按次申报"};
  const char* names[] = {"借款合同", "财产租赁合同", "买卖合同（含跨年度长期合同）", "营业账簿"};
  for (int i = 0; i < 30; ++i) {
    int r = 4 + i;
    for (int c = 0; c < 7; ++c) sheet_->SetStyle(r, c, c == 5 ? amount : input);
    sheet_->SetStyle(r, 7, grey);
    sheet_->SetNumber(r, 0, i + 1);
    // The comparison picks the second kind on every third row and the first kind on the others.
    sheet_->SetText(r, 1, U(kinds[i % 3 == 2]).toStdString());
    sheet_->SetText(r, 2, U(names[i % 4]).toStdString());
    sheet_->SetNumber(r, 3, 1);
    sheet_->SetText(r, 4, U("101110101|借款合同").toStdString());
    // Every fifth row, from row 9 on, has a zero amount. For example i = 1 gives 10000 × 2 + 0.5 =
    // 20000.5 on row 6.
    double base_amount = i % 5 == 4 ? 0 : 10000.0 * (i + 1) + 0.5;
    sheet_->SetNumber(r, 5, base_amount);
    sheet_->SetNumber(r, 6, 0.0005);
    sheet_->SetNumber(r, 7, base_amount * 0.0005);
    // Fills the hidden column I, which must not appear in the picture.
    sheet_->SetText(r, 8, "{\"hidden\":1}");
  }
  sheet::Pane pane;
  // Rows 1 to 4 (the title, the period and both heading rows) stay frozen, and scrolling starts at
  // row 5.
  pane.frozen_rows = 4;
  pane.top_row = 4;
  sheet_->SetPane(pane);
  Protect();
  book_->AddSheet(U("对方书立人信息").toStdString());
  book_->AddSheet(U("代码表").toStdString())->SetState(sheet::SheetState::kHidden);

  view_.resize(960, 560);
  view_.SetShowZeroValues(false);
  Show();
  view_.setFocus();
  view_.SetActiveCell(6, 2);
  EXPECT_EQ(view_.SheetTabs()->count(), 2);
  // Row 9 is the first row with a zero amount.
  EXPECT_EQ(view_.CellText(8, 5), "");  // a zero amount is left blank
  EXPECT_EQ(view_.CellText(5, 5), "20,000.50");
  EXPECT_TRUE(view_.CellRect(5, 8).isNull());
  QApplication::processEvents();
  // Saves a picture of the view under this name.
  test::SaveShot(&view_, "spreadsheet_view_template");
  // Scrolled down, the two heading rows stay on top.
  view_.SetActiveCell(33, 7);
  QApplication::processEvents();
  test::SaveShot(&view_, "spreadsheet_view_template_scrolled");
  // After scrolling, the frozen heading row 3 still sits directly below row 2.
  EXPECT_EQ(view_.CellRect(2, 0).top(), view_.CellRect(1, 0).bottom() + 1);
}

}  // namespace
}  // namespace mbtq::gui
