/*
 * Checks the text helpers that split '|'-separated values and normalise numbers, then the readers
 * that turn a stored cell, or a column found by its title, into text. The piece and rule cases
 * need no session. The title case fills the session's shared column map, so it resets the session
 * before and after to keep that map out of other tests.
 */
#include "core/workbook/address/cell_values.h"

#include <gtest/gtest.h>

#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/registry/column_maps.h"

namespace mbtq::workbook {
namespace {

TEST(CellValuesTest, PiecesAndValueRules) {
  EXPECT_EQ(FirstPiece("a|b|c"), "a");
  EXPECT_EQ(FirstPiece("abc"), "abc");
  // PieceAt counts from 1, so position 2 of "a|b|c" is "b", and a position past the last piece
  // gives "".
  EXPECT_EQ(PieceAt("a|b|c", 2), "b");
  EXPECT_EQ(PieceAt("a", 2), "");
  struct Case {
    const char* text;
    const char* qzgz;
    bool whole;
    const char* expected;
  };
  // An empty rule gives the first piece unless whole is set. "1" gives the first piece even when
  // whole is set, and "2" gives the second piece. "3" and an unknown rule such as "x" keep all but
  // the last piece. Text with no '|' gives "" for "2".
  const Case cases[] = {
      {"a|b|c", "", false, "a"},  {"a|b|c", "", true, "a|b|c"},  {"a|b|c", "1", true, "a"},
      {"a|b|c", "2", false, "b"}, {"a|b|c", "3", false, "a|b"},  {"a|b|c", "x", false, "a|b"},
      {"plain", "2", false, ""},  {"plain", "", false, "plain"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApplyValueRule(c.text, c.qzgz, c.whole), c.expected) << c.text << " " << c.qzgz;
  // Format "0" drops thousands commas, currency marks and units but keeps the sign and decimals.
  // "2" turns a percent into a fraction, so 13% becomes 0.13. "1" leaves the text as it is, and
  // empty input stays empty.
  EXPECT_EQ(ApplyDataFormat("1,234.50", "0"), "1234.50");
  EXPECT_EQ(ApplyDataFormat("￥-12.5元", "0"), "-12.5");
  EXPECT_EQ(ApplyDataFormat("13%", "2"), "0.13");
  EXPECT_EQ(ApplyDataFormat("1,234.50", "1"), "1,234.50");
  EXPECT_EQ(ApplyDataFormat("", "2"), "");
}

TEST(CellValuesTest, ConfiguredCellsReadAsTheRequestNeedsThem) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  sheet::Style percent;
  percent.num_fmt_id = 9;  // 0%
  const uint32_t percent_style = book.styles().Intern(percent);
  s.SetNumber(0, 0, 0.13);
  s.SetStyle(0, 0, percent_style);
  s.SetNumber(1, 0, 0.1234567);
  s.SetText(2, 0, "a|b");
  // With rule "2" the percent-styled cell reads as its shown text, and ApplyDataFormat with "2"
  // turns that back into 0.13. With no rule the stored number is read instead.
  EXPECT_EQ(ConfiguredCellText(s, 0, 0, "2"), "13%");
  EXPECT_EQ(ApplyDataFormat(ConfiguredCellText(s, 0, 0, "2"), "2"), "0.13");
  EXPECT_EQ(ConfiguredCellText(s, 0, 0, ""), "0.13");
  // An unstyled number is read rounded, so 0.1234567 comes back as 0.123457.
  EXPECT_EQ(ConfiguredCellText(s, 1, 0, ""), "0.123457");
  EXPECT_EQ(ConfiguredCellText(s, 2, 0, "2"), "a|b");
  // A cell that was never set reads as "".
  EXPECT_EQ(ConfiguredCellText(s, 9, 9, ""), "");
}

TEST(CellValuesTest, ColumnsByTitleFollowTheMap) {
  // A fresh session with new shared objects starts from an empty slColumnMap. The map is then
  // filled with titles split on ';'.
  bureau::Session().Reset();
  bureau::Session().CreateSharedObjects();
  auto& map = *bureau::Session().Shared()->slColumnMap;
  map = base::SplitText(kLandMap, ";");
  EXPECT_EQ(ColumnIndexOf("占用土地面积"), 10);  // the first of its two columns
  // Titles are trimmed before the lookup.
  EXPECT_EQ(ColumnIndexOf(" 土地等级 "), 21);
  // An unknown title gives -101. RowCellText then returns "" for it instead of reading a cell.
  EXPECT_EQ(ColumnIndexOf("没有这一列"), -101);
  map = base::SplitText(kPropertyMap, ";");
  EXPECT_EQ(ColumnIndexOf("房产原值"), 18);  // the map has a trailing blank
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  s.SetText(5, 18, "100");
  EXPECT_EQ(RowCellText(s, 5, "房产原值"), "100");
  EXPECT_EQ(RowCellText(s, 5, "没有这一列"), "");
  // The session is reset again so the next test starts without this map.
  bureau::Session().Reset();
}

}  // namespace
}  // namespace mbtq::workbook
