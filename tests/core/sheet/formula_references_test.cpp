/*
 * Tests how inserting or deleting rows on sheet 0 rewrites the references in a parsed tree, and
 * how ForEachReference lists live references. Move parses the formula on its own sheet, applies
 * one change and prints the result. The returned flag must be true exactly when the printed text
 * differs. References to other sheets or to unknown captions stay as they are.
 */
#include "core/sheet/formula/formula_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sheet/formula/formula_parser.h"
#include "core/sheet/formula/formula_printer.h"

namespace mbtq::sheet {
namespace {

// Sheet 0 "Sheet1", 1 "城镇土地使用税".
int Resolve(std::string_view caption) {
  if (caption == "Sheet1") return 0;
  if (caption == "城镇土地使用税") return 1;
  return -1;
}

struct Case {
  int own_sheet;  // where the formula is
  const char* before;
  const char* after;
};

// Rows are 1-based in the texts and 0-based in the calls.
std::string Move(const Case& c, bool insert, int sheet, int at, int count, bool* changed) {
  FormulaNode root;
  std::string error;
  if (!ParseFormula(c.before, c.own_sheet, Resolve, &root, &error)) return "parse error: " + error;
  *changed = insert ? InsertRowsInFormula(&root, sheet, at, count)
                    : DeleteRowsInFormula(&root, sheet, at, count);
  return PrintFormula(root);
}

// Deleting at 4 with count 3 removes rows 5 to 7, so rows below move up by 3: A8 becomes A5. A
// range that overlaps the deletion shrinks, so A1:A10 becomes A1:A7, and a range wholly inside
// becomes #REF!. An unqualified A8 in a formula on sheet 1 points to sheet 1, so it stays.
TEST(FormulaReferencesTest, DeletingRowsFiveToSevenOfSheet1) {
  const Case cases[] = {
      {0, "A1+A4", "A1+A4"},  // above the deletion
      {0, "A8*2", "A5*2"},    // below: moves up
      {0, "$B$10", "$B$7"},   // "$" does not matter
      {0, "A5", "#REF!"},     // inside: gone
      {0, "SUM(A6)+1", "SUM(#REF!)+1"},
      {0, "SUM(A1:A10)", "SUM(A1:A7)"},  // spans: shrinks
      {0, "SUM(A6:A10)", "SUM(A5:A7)"},  // starts inside
      {0, "SUM(A2:A6)", "SUM(A2:A4)"},   // ends inside
      {0, "SUM(A5:B7)", "SUM(#REF!)"},   // wholly inside
      {0, "SUM(A:A)+SUM(3:9)", "SUM(A:A)+SUM(3:6)"},
      {0, "城镇土地使用税!A8", "城镇土地使用税!A8"},  // another sheet: untouched
      {1, "Sheet1!A8+A8", "Sheet1!A5+A8"},            // from another sheet
      {1, "SUM('Sheet1'!B1:B20)", "SUM('Sheet1'!B1:B17)"},
      {1, "Sheet1!C6", "Sheet1!#REF!"},
      {0, "Unknown!A8", "Unknown!A8"},
      {0, "Sheet1!#REF!+A9", "Sheet1!#REF!+A6"},
  };
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(Move(c, false, 0, 4, 3, &changed), c.after) << c.before;
    EXPECT_EQ(changed, std::string(c.before) != c.after) << c.before;
  }
}

// Inserting 2 rows at index 4 moves row 5 and everything below it down by 2. A range that ends at
// row 4 stays, and one that reaches row 5 grows. A1048575 would move past the last row, so it
// becomes #REF!, while a range already ending at the last row keeps its end.
TEST(FormulaReferencesTest, InsertingTwoRowsBeforeRowFiveOfSheet1) {
  const Case cases[] = {
      {0, "A4", "A4"},
      {0, "A5", "A7"},
      {0, "SUM(A1:A4)", "SUM(A1:A4)"},   // ends above: stays
      {0, "SUM(A1:A5)", "SUM(A1:A7)"},   // spans: grows
      {0, "SUM(A5:A9)", "SUM(A7:A11)"},  // starts at the row: moves
      {0, "SUM(4:5)", "SUM(4:7)"},
      {0, "SUM($C:$C)", "SUM($C:$C)"},
      {1, "Sheet1!B5&B5", "Sheet1!B7&B5"},
      {0, "A1048575", "#REF!"},  // pushed off the sheet
      {0, "SUM(A1:A1048576)", "SUM(A1:A1048576)"},
  };
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(Move(c, true, 0, 4, 2, &changed), c.after) << c.before;
    EXPECT_EQ(changed, std::string(c.before) != c.after) << c.before;
  }
}

// Six references appear in the formula, but #REF! and the one on an unknown sheet are skipped,
// leaving 4. Fields are 0-based, so B2:C4 has top 1, right 2 and bottom 3. A:A reaches the last
// row and 2:2 reaches the last column.
TEST(FormulaReferencesTest, ListsLiveReferencesAsRectangles) {
  FormulaNode root;
  std::string error;
  ASSERT_TRUE(ParseFormula("SUM(B2:C4)+城镇土地使用税!A1+A:A+#REF!+Nowhere!A1+2:2", 0, Resolve,
                           &root, &error));
  std::vector<RefRange> refs;
  ForEachReference(root, [&](const RefRange& r) { refs.push_back(r); });
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[0].sheet, 0);
  EXPECT_EQ(refs[0].top, 1);
  EXPECT_EQ(refs[0].right, 2);
  EXPECT_EQ(refs[0].bottom, 3);
  EXPECT_EQ(refs[1].sheet, 1);
  EXPECT_EQ(refs[2].bottom, kMaxRows - 1);
  EXPECT_EQ(refs[3].right, kMaxColumns - 1);
  EXPECT_EQ(refs[3].top, 1);
}

}  // namespace
}  // namespace mbtq::sheet
