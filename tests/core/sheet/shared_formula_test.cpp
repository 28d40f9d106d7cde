/*
 * Checks OffsetFormula, which moves the relative row and column parts of cell references by dr
 * rows and dc columns. It leaves $-anchored parts untouched, along with quoted text, sheet names
 * (doubled quotes included), function names, numbers with exponents, booleans and table references
 * in brackets. A reference pushed above row 1 or past column XFD becomes #REF!.
 */
#include "core/sheet/formula/shared_formula.h"

#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

TEST(SharedFormulaTest, MovesRelativeReferencesOnly) {
  struct Case {
    const char* formula;
    int dr, dc;
    const char* moved;
  } cases[] = {
      {"A1*2", 1, 0, "A2*2"},
      {"SUM(A1:B3)", 2, 1, "SUM(B3:C5)"},
      {"$A$1+A$1+$A1", 3, 3, "$A$1+D$1+$A4"},
      {"Sheet2!B2", 1, 0, "Sheet2!B3"},
      {"'城镇 土地'!C3*1", 1, 0, "'城镇 土地'!C4*1"},
      {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
      {"LOG10(A1)", 1, 0, "LOG10(A2)"},
      {"1E3+A1", 1, 0, "1E3+A2"},
      {"1.5E+3+A1", 1, 0, "1.5E+3+A2"},
      {"SUM(A:A)+SUM(1:2)", 1, 1, "SUM(B:B)+SUM(2:3)"},
      {"A1-1", -1, 0, "#REF!-1"},
      {"XFD1", 0, 1, "#REF!"},
      {"TRUE+A1", 0, 0, "TRUE+A1"},
      {"Table1[Col A1]+A1", 1, 0, "Table1[Col A1]+A2"},
      {"'it''s'!A1", 1, 0, "'it''s'!A2"},
  };
  for (const Case& c : cases) EXPECT_EQ(OffsetFormula(c.formula, c.dr, c.dc), c.moved) << c.formula;
}

}  // namespace
}  // namespace mbtq::sheet
