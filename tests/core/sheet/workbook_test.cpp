/*
 * Tests the workbook model: sheet captions and their checks, a sparse cell store visited row by
 * row, formulas with cached values, change listeners and the calculator hook, and cell styles,
 * column runs, row properties and merges. Edits made inside nested Batch objects are held until
 * the outermost one ends. They are then delivered as one bounding rectangle per sheet to listeners
 * and as one list of changed cells to the calculator.
 */
#include "core/sheet/workbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

using ::testing::ElementsAre;

// Records each CellsChanged list and counts full recalculations; the row notices are ignored.
class FakeCalculator : public Calculator {
 public:
  void CellsChanged(const std::vector<CellRef>& changed) override { calls.push_back(changed); }
  void RowsInserted(int, int, int) override {}
  void RowsDeleted(int, int, int) override {}
  void RecalculateAll() override { ++full; }
  std::vector<std::vector<CellRef>> calls;
  int full = 0;
};

struct Recorder {
  std::vector<ChangeRect> seen;
  // The closure captures this, so the Recorder must outlive its listener registration.
  ChangeListener Listener() {
    return [this](const ChangeRect& r) { seen.push_back(r); };
  }
};

TEST(WorkbookTest, SheetsByCaptionCaseInsensitively) {
  Workbook book;
  ASSERT_NE(book.AddSheet("Sheet1"), nullptr);
  ASSERT_NE(book.AddSheet("城镇土地"), nullptr);
  EXPECT_EQ(book.SheetCount(), 2);
  EXPECT_EQ(book.SheetIndex("sheet1"), 0);
  EXPECT_EQ(book.FindSheet("城镇土地"), &book.GetSheet(1));
  EXPECT_EQ(book.FindSheet("nope"), nullptr);
  EXPECT_EQ(book.GetSheet(1).index(), 1);
  std::string error;
  // A caption that differs only in case is a duplicate and fails with a message. Empty captions,
  // ones with [, ], / or *, ones wrapped in quotes and a 34-character one are refused as well.
  EXPECT_EQ(book.AddSheet("SHEET1", &error), nullptr);
  EXPECT_FALSE(error.empty());
  for (const char* bad :
       {"", "a[b]", "a/b", "a*", "'quoted'", "0123456789012345678901234567890123"})
    EXPECT_EQ(book.AddSheet(bad, &error), nullptr) << bad;
  // 31 Chinese characters are fine: the limit counts characters.
  std::string long_caption;
  for (int i = 0; i < 31; ++i) long_caption += "税";
  EXPECT_NE(book.AddSheet(long_caption), nullptr);
}

TEST(WorkbookTest, CellsAreSparseAndOrdered) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  EXPECT_EQ(s.Find(3, 3), nullptr);
  s.SetNumber(5, 2, 1.5);
  s.SetText(0, 7, "a");
  s.SetBoolean(5, 0, true);
  // At creates a blank cell, which counts toward CellCount and both ranges.
  s.At(2, 1);  // blank, created raw
  EXPECT_EQ(s.CellCount(), 4u);
  std::vector<std::string> order;
  s.ForEachCell([&](int r, int c, const Cell&) { order.push_back(CellName(r, c)); });
  // Cells come row by row, with columns ascending inside a row: H1, B3, A6, C6.
  EXPECT_THAT(order, ElementsAre("H1", "B3", "A6", "C6"));
  EXPECT_EQ(s.UsedRange(), (Range{0, 0, 5, 7}));
  EXPECT_EQ(s.StoredRange(), (Range{0, 0, 5, 7}));
  ASSERT_NE(s.Find(5, 2), nullptr);
  EXPECT_EQ(s.Find(5, 2)->value(), CellValue::Number(1.5));
  // Out of limits: ignored, never stored.
  s.SetNumber(kMaxRows, 0, 1);
  s.SetNumber(0, -1, 1);
  EXPECT_EQ(s.CellCount(), 4u);
  std::vector<std::string> in_range;
  // Only stored cells inside rows 1..5 and columns 0..1 are visited, so C6 and H1 are left out.
  s.ForEachCellIn({1, 0, 5, 1},
                  [&](int r, int c, const Cell&) { in_range.push_back(CellName(r, c)); });
  EXPECT_THAT(in_range, ElementsAre("B3", "A6"));
}

TEST(WorkbookTest, FormulasKeepCachedValues) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  s.SetNumber(0, 0, 7);
  // The leading '=' is stripped, and the number already in the cell stays as the formula's cached
  // value.
  s.SetFormula(0, 0, "=A2*2");
  EXPECT_EQ(s.Find(0, 0)->formula, "A2*2");
  EXPECT_EQ(s.Find(0, 0)->number, 7);  // no calculator: the cached value stays
  // SetCachedValue replaces only the value, so the formula survives and the error is what
  // displays. Setting a plain number afterwards drops the formula.
  s.SetCachedValue(0, 0, CellValue::Error("#REF!"));
  EXPECT_EQ(s.Find(0, 0)->formula, "A2*2");
  EXPECT_EQ(s.DisplayText(0, 0), "#REF!");
  s.SetNumber(0, 0, 3);
  EXPECT_FALSE(s.Find(0, 0)->HasFormula());
  s.SetFormula(0, 1, "B1");
  s.ClearCell(0, 1);
  EXPECT_TRUE(s.Find(0, 1)->IsBlank());
}

TEST(WorkbookTest, ListenersGetBoundingRectanglesOncePerBatch) {
  Workbook book;
  Sheet& a = *book.AddSheet("A");
  Sheet& b = *book.AddSheet("B");
  Recorder rec;
  int id = book.AddListener(rec.Listener());
  // Outside a batch the edit is delivered at once, as a values change.
  a.SetNumber(1, 1, 1);
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].top, 1);
  EXPECT_EQ(rec.seen[0].kinds, ChangeRect::kValues);
  rec.seen.clear();
  {
    Batch outer(book);
    a.SetNumber(4, 2, 1);
    {
      Batch inner(book);
      a.SetText(2, 6, "x");
      b.SetNumber(0, 0, 1);
    }
    EXPECT_TRUE(rec.seen.empty());  // the inner end delivers nothing
    a.SetLocked({3, 0, 3, 0}, false);
  }
  ASSERT_EQ(rec.seen.size(), 2u);
  EXPECT_EQ(rec.seen[0].sheet, 0);
  EXPECT_EQ(rec.seen[0].top, 2);
  EXPECT_EQ(rec.seen[0].left, 0);
  EXPECT_EQ(rec.seen[0].bottom, 4);
  EXPECT_EQ(rec.seen[0].right, 6);
  EXPECT_EQ(rec.seen[0].kinds, ChangeRect::kValues | ChangeRect::kStyles);
  EXPECT_EQ(rec.seen[1].sheet, 1);
  book.RemoveListener(id);
  // After RemoveListener the removed listener receives nothing more.
  a.SetNumber(0, 0, 2);
  EXPECT_EQ(rec.seen.size(), 2u);
}

TEST(WorkbookTest, CalculatorSeesEditsOncePerBatchButNotCachedValues) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  FakeCalculator calc;
  book.SetCalculator(&calc);
  s.SetNumber(0, 0, 1);
  ASSERT_EQ(calc.calls.size(), 1u);
  EXPECT_THAT(calc.calls[0], ElementsAre(CellRef{0, 0, 0}));
  // Setting a cached value or a style is not reported to the calculator; storing a value or
  // formula is.
  s.SetCachedValue(0, 1, CellValue::Number(5));
  s.SetStyle(0, 2, 0);
  EXPECT_EQ(calc.calls.size(), 1u);
  {
    Batch batch(book);
    s.SetNumber(1, 0, 1);
    s.SetFormula(2, 0, "A2");
    EXPECT_EQ(calc.calls.size(), 1u);
  }
  ASSERT_EQ(calc.calls.size(), 2u);
  EXPECT_THAT(calc.calls[1], ElementsAre(CellRef{0, 1, 0}, CellRef{0, 2, 0}));
  // A raw edit reported afterwards reaches the engine with every stored cell it covers.
  s.At(5, 5).SetValue(CellValue::Number(9));
  // Only cells stored inside the reported rectangle are passed on, so the list holds just (5,5).
  book.NotifyChanged({0, 5, 5, 5, 6, ChangeRect::kValues});
  ASSERT_EQ(calc.calls.size(), 3u);
  EXPECT_THAT(calc.calls[2], ElementsAre(CellRef{0, 5, 5}));
  book.RecalculateAll();
  EXPECT_EQ(calc.full, 1);
  book.SetCalculator(nullptr);
}

TEST(WorkbookTest, StylesOfCellsRowsAndColumns) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  EXPECT_TRUE(s.IsLocked(0, 0));
  uint32_t rgb = 0;
  EXPECT_FALSE(s.FillColor(0, 0, &rgb));
  // The grey given as a TColor is converted first. SetLocked derives a new style, and that style
  // keeps the fill.
  s.SetFillColor({0, 0, 1, 1}, TColorToRgb(14277081));
  ASSERT_TRUE(s.FillColor(1, 1, &rgb));
  EXPECT_EQ(rgb, 0xD9D9D9u);
  s.SetLocked({1, 1, 1, 1}, false);
  EXPECT_FALSE(s.IsLocked(1, 1));
  EXPECT_TRUE(s.IsLocked(0, 0));
  EXPECT_TRUE(s.FillColor(1, 1, &rgb));  // the fill stays
  // Once both cells are unlocked and filled alike they intern to the same style id. ClearFill
  // removes only the fill, so the unlock remains.
  s.SetLocked({0, 0, 1, 1}, false);
  EXPECT_EQ(s.StyleAt(0, 0), s.StyleAt(1, 1));  // one shared style
  s.ClearFill({0, 0, 0, 0});
  EXPECT_FALSE(s.FillColor(0, 0, &rgb));
  EXPECT_FALSE(s.IsLocked(0, 0));
}

TEST(WorkbookTest, ColumnRunsSplitAndMerge) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  // Column properties are stored as runs of equal columns. Hiding D:E splits A:J into A:C, D:E and
  // F:J, and the hidden run keeps width 12. AA:AC was never given a width, so it reports 0. Once
  // the runs are equal again they merge, and a run with nothing set is dropped.
  s.SetColumnWidth(0, 9, 12);
  s.SetColumnHidden(26, 28, true);  // AA..AC
  s.SetColumnHidden(3, 4, true);
  EXPECT_EQ(s.ColumnWidth(3), 12);
  EXPECT_TRUE(s.IsColumnHidden(4));
  EXPECT_FALSE(s.IsColumnHidden(5));
  EXPECT_TRUE(s.IsColumnHidden(27));
  EXPECT_EQ(s.ColumnWidth(27), 0);
  ASSERT_EQ(s.columns().size(), 4u);  // A:C, D:E, F:J, AA:AC
  s.SetColumnHidden(3, 4, false);
  ASSERT_EQ(s.columns().size(), 2u);  // merged back into A:J
  EXPECT_EQ(s.columns()[0].first, 0);
  EXPECT_EQ(s.columns()[0].last, 9);
  s.SetColumnHidden(26, 28, false);
  EXPECT_EQ(s.columns().size(), 1u);
}

TEST(WorkbookTest, RowPropertiesAndMerges) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  s.SetRowHidden(4, true);
  s.SetRowHeight(4, 30);
  EXPECT_TRUE(s.IsRowHidden(4));
  EXPECT_EQ(s.RowHeight(4), 30);
  EXPECT_FALSE(s.IsRowHidden(3));
  // Row properties alone create no cells.
  EXPECT_EQ(s.CellCount(), 0u);
  // A merge must cover at least two cells and must not overlap an existing merge. MergeTopLeft
  // maps any cell of a merge to its top-left and returns the cell itself outside merges.
  EXPECT_TRUE(s.AddMerge({0, 0, 1, 2}));
  EXPECT_FALSE(s.AddMerge({1, 2, 3, 3}));  // overlaps
  EXPECT_FALSE(s.AddMerge({5, 5, 5, 5}));  // one cell
  EXPECT_EQ(s.MergeTopLeft(1, 2), (CellRef{0, 0, 0}));
  EXPECT_EQ(s.MergeTopLeft(2, 2), (CellRef{0, 2, 2}));
  EXPECT_EQ(s.MergeAt(3, 3), nullptr);
  EXPECT_TRUE(s.RemoveMerge({0, 0, 1, 2}));
  EXPECT_TRUE(s.merges().empty());
}

TEST(WorkbookTest, SheetPropertiesNotifySheetKind) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  Recorder rec;
  book.AddListener(rec.Listener());
  // State, protection and pane each notify once, with the sheet kind alone.
  s.SetState(SheetState::kHidden);
  SheetProtection p;
  p.enabled = true;
  s.SetProtection(p);
  s.SetPane({1, 2, 1, 2});
  ASSERT_EQ(rec.seen.size(), 3u);
  for (const ChangeRect& r : rec.seen) EXPECT_EQ(r.kinds, ChangeRect::kSheet);
  EXPECT_TRUE(s.IsProtected());
  EXPECT_EQ(s.pane().frozen_cols, 2);
}

}  // namespace
}  // namespace mbtq::sheet
