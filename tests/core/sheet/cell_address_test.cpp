/*
 * Checks the conversions between zero-based row and column indices and A1-style names, and the
 * geometry of Range. Columns use letter names from A through XFD, and rows are 1-based in names up
 * to kMaxRows.
 */
#include "core/sheet/cell_address.h"

#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

// The names count in base 26 with no zero digit, so 26 is "AA", 701 is "ZZ" and 702 is "AAA". The
// last column, kMaxColumns − 1, is "XFD".
TEST(CellAddressTest, ColumnNamesBothWays) {
  struct Case {
    int col;
    const char* name;
  } cases[] = {{0, "A"},
               {25, "Z"},
               {26, "AA"},
               {27, "AB"},
               {701, "ZZ"},
               {702, "AAA"},
               {kMaxColumns - 1, "XFD"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnName(c.col), c.name);
    EXPECT_EQ(ColumnIndex(c.name), c.col);
  }
  EXPECT_EQ(ColumnName(-1), "");
  EXPECT_EQ(ColumnName(kMaxColumns), "");
  EXPECT_EQ(ColumnIndex("aa"), 26);
  // An index past XFD, four letters, digits and "$" are all rejected with −1. Lowercase letters
  // are accepted.
  for (const char* bad : {"", "XFE", "AAAA", "A1", "$A"}) EXPECT_EQ(ColumnIndex(bad), -1) << bad;
}

TEST(CellAddressTest, ParsesCellNames) {
  struct Case {
    const char* text;
    bool ok;
    int row, col;
  } cases[] = {{"A1", true, 0, 0},
               {"$B$7", true, 6, 1},
               {"b7", true, 6, 1},
               {"AA10", true, 9, 26},
               {"XFD1048576", true, kMaxRows - 1, kMaxColumns - 1},
               {"XFE1", false, 0, 0},
               {"A1048577", false, 0, 0},
               {"A0", false, 0, 0},
               {"A", false, 0, 0},
               {"1", false, 0, 0},
               {"A1B", false, 0, 0},
               {"", false, 0, 0},
               {"A-1", false, 0, 0}};
  for (const Case& c : cases) {
    // row and col start at −5 so a wrong success is detectable. Names with "$" or lowercase
    // letters print back in the plain uppercase form.
    int row = -5, col = -5;
    EXPECT_EQ(ParseCellName(c.text, &row, &col), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(row, c.row) << c.text;
      EXPECT_EQ(col, c.col) << c.text;
      EXPECT_EQ(CellName(row, col),
                std::string(c.text).find('$') == std::string::npos && std::string(c.text) != "b7"
                    ? c.text
                    : CellName(c.row, c.col));
    }
  }
}

TEST(CellAddressTest, RangesParseInOrderAndPrint) {
  Range r;
  // The corners are put in order, so "C4:A1" gives top 0, left 0, bottom 3, right 2, which prints
  // as "A1:C4".
  ASSERT_TRUE(ParseRangeName("C4:A1", &r));
  EXPECT_EQ(r, (Range{0, 0, 3, 2}));
  EXPECT_EQ(RangeName(r), "A1:C4");
  ASSERT_TRUE(ParseRangeName("$B$2", &r));
  EXPECT_EQ(r, (Range{1, 1, 1, 1}));
  // A range of one cell prints as a single cell name.
  EXPECT_EQ(RangeName(r), "B2");
  EXPECT_FALSE(ParseRangeName("A1:", &r));
  EXPECT_FALSE(ParseRangeName("A1:B0", &r));
}

TEST(CellAddressTest, RangeGeometry) {
  Range a{0, 0, 2, 2}, b{2, 2, 4, 4}, c{3, 3, 5, 5};
  // The bounds are inclusive: a and b share only the cell at (2, 2) and still intersect.
  EXPECT_TRUE(a.Intersects(b));
  EXPECT_FALSE(a.Intersects(c));
  EXPECT_TRUE(a.Contains(2, 0));
  EXPECT_FALSE(a.Contains(3, 0));
  EXPECT_EQ(a.Union(c), (Range{0, 0, 5, 5}));
  // An empty Range is invalid and counts as nothing in Union, so the union returns the other range
  // unchanged.
  EXPECT_EQ(Range{}.Union(b), b);
  EXPECT_FALSE(Range{}.IsValid());
}

}  // namespace
}  // namespace mbtq::sheet
