/*
 * Tests inserting, deleting and copying rows on a sheet of six texts with one hidden row and two
 * merges. Cell texts, hidden flags and merges must shift together. The workbook's calculator must
 * hear of each structural change once, after the cells have moved, and listeners must get one
 * change rectangle that covers the moved area. The tests also check limits on row edits and what
 * CopyRow carries from one row to another.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {
namespace {

using ::testing::ElementsAre;

// Records each structural notice with the column-A text of the first row after the change. That
// text shows whether the sheet was already updated when the notice arrived.
class RowCalculator : public Calculator {
 public:
  explicit RowCalculator(Sheet& sheet) : sheet_(sheet) {}
  void CellsChanged(const std::vector<CellRef>&) override {}
  void RowsInserted(int sheet, int at, int count) override {
    // The cells are already shifted when the engine hears of it.
    seen.push_back("ins " + std::to_string(sheet) + " " + std::to_string(at) + " " +
                   std::to_string(count) + " " + sheet_.DisplayText(at + count, 0));
  }
  void RowsDeleted(int sheet, int at, int count) override {
    seen.push_back("del " + std::to_string(sheet) + " " + std::to_string(at) + " " +
                   std::to_string(count) + " " + sheet_.DisplayText(at, 0));
  }
  void RecalculateAll() override {}
  std::vector<std::string> seen;

 private:
  Sheet& sheet_;
};

// Returns the display texts of rows 0 to rows-1 in one column; a missing cell reads as "".
std::vector<std::string> Column(const Sheet& s, int col, int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) out.push_back(s.DisplayText(r, col));
  return out;
}

class SheetRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_ = book_.AddSheet("S");
    for (int r = 0; r < 6; ++r) sheet_->SetText(r, 0, "r" + std::to_string(r));
    // The hidden row lets the tests see the flag move together with its row.
    sheet_->SetRowHidden(4, true);
    sheet_->AddMerge({1, 1, 2, 2});  // B2:C3
    sheet_->AddMerge({4, 1, 5, 1});  // B5:B6
  }
  Workbook book_;
  Sheet* sheet_ = nullptr;
};

TEST_F(SheetRowsTest, InsertShiftsCellsMergesAndRowProperties) {
  RowCalculator calc(*sheet_);
  book_.SetCalculator(&calc);
  // Inserting two rows at row 2 moves r2..r5 down by two, so the hidden row 4 becomes row 6 and
  // the new rows 2 and 3 are blank.
  ASSERT_TRUE(sheet_->InsertRows(2, 2));
  EXPECT_THAT(Column(*sheet_, 0, 8), ElementsAre("r0", "r1", "", "", "r2", "r3", "r4", "r5"));
  EXPECT_TRUE(sheet_->IsRowHidden(6));
  EXPECT_FALSE(sheet_->IsRowHidden(4));
  // A merge the insertion cuts through grows; one below moves down.
  EXPECT_THAT(sheet_->merges(), ElementsAre(Range{1, 1, 4, 2}, Range{6, 1, 7, 1}));
  EXPECT_THAT(calc.seen, ElementsAre("ins 0 2 2 r2"));
  book_.SetCalculator(nullptr);
}

TEST_F(SheetRowsTest, DeleteShiftsCellsAndShrinksOrDropsMerges) {
  RowCalculator calc(*sheet_);
  book_.SetCalculator(&calc);
  // Counted from 0, this removes rows 2, 3 and 4, the hidden one among them, so r5 moves up to row
  // 2.
  ASSERT_TRUE(sheet_->DeleteRows(2, 3));  // rows 3..5
  EXPECT_THAT(Column(*sheet_, 0, 4), ElementsAre("r0", "r1", "r5", ""));
  EXPECT_FALSE(sheet_->IsRowHidden(1));
  EXPECT_FALSE(sheet_->IsRowHidden(2));
  // B2:C3 loses its second row and becomes B2:C2; B5:B6 keeps only B6, a single cell: gone.
  EXPECT_THAT(sheet_->merges(), ElementsAre(Range{1, 1, 1, 2}));
  EXPECT_THAT(calc.seen, ElementsAre("del 0 2 3 r5"));
  book_.SetCalculator(nullptr);
}

TEST_F(SheetRowsTest, StructureEditsNotifyOnceWithTheAffectedArea) {
  std::vector<ChangeRect> seen;
  book_.AddListener([&](const ChangeRect& r) { seen.push_back(r); });
  // Deleting row 1 reports rows 1 through 5: the removed row plus every row that moved up, down to
  // the old last row 5.
  ASSERT_TRUE(sheet_->DeleteRows(1, 1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].top, 1);
  EXPECT_EQ(seen[0].bottom, 5);
  EXPECT_TRUE(seen[0].kinds & ChangeRect::kStructure);
}

TEST_F(SheetRowsTest, RefusesEditsBeyondTheLimits) {
  // A negative start, a zero count and a start at kMaxRows are refused. Once a cell sits in the
  // last row, any insert would lose it, so the insert fails and nothing moves. A delete that runs
  // past the end succeeds and clears the rows up to the end.
  EXPECT_FALSE(sheet_->InsertRows(-1, 1));
  EXPECT_FALSE(sheet_->InsertRows(0, 0));
  EXPECT_FALSE(sheet_->DeleteRows(kMaxRows, 1));
  sheet_->SetText(kMaxRows - 1, 0, "last");
  EXPECT_FALSE(sheet_->InsertRows(0, 1));  // would push the last row off the sheet
  EXPECT_EQ(sheet_->DisplayText(0, 0), "r0");
  EXPECT_TRUE(sheet_->DeleteRows(kMaxRows - 2, 100));
  EXPECT_EQ(sheet_->Find(kMaxRows - 1, 0), nullptr);
}

TEST_F(SheetRowsTest, CopyRowGivesTextsLocksAndFills) {
  Sheet& s = *sheet_;
  s.SetNumber(0, 1, 12.5);
  s.SetFormula(0, 2, "B1*2");
  s.SetCachedValue(0, 2, CellValue::Number(25));
  s.SetLocked({0, 1, 0, 1}, false);
  s.SetFillColor({0, 1, 0, 1}, 0xFFFFFF);
  s.SetFillColor({0, 2, 0, 2}, 0xD9D9D9);
  // Row 6 has its own border that must survive; its column D keeps its text.
  s.ChangeStyle({6, 0, 6, 3}, [](Style& st) { st.border.bottom.style = "thin"; });
  s.SetText(6, 3, "keep");
  // CopyRow copies values, lock flags and fills, but writes the formula cell as its cached value
  // 25. The target keeps its own border, and it keeps cells where the source row has none, such as
  // D7.
  s.CopyRow(0, 6);
  EXPECT_EQ(s.DisplayText(6, 0), "r0");
  EXPECT_EQ(s.Find(6, 1)->value(), CellValue::Number(12.5));
  EXPECT_FALSE(s.IsLocked(6, 1));
  EXPECT_TRUE(s.IsLocked(6, 2));
  EXPECT_FALSE(s.Find(6, 2)->HasFormula());
  EXPECT_EQ(s.Find(6, 2)->number, 25);
  uint32_t rgb = 0;
  ASSERT_TRUE(s.FillColor(6, 2, &rgb));
  EXPECT_EQ(rgb, 0xD9D9D9u);
  EXPECT_EQ(s.CellStyle(6, 1).border.bottom.style, "thin");
  EXPECT_EQ(s.DisplayText(6, 3), "keep");
}

}  // namespace
}  // namespace mbtq::sheet
