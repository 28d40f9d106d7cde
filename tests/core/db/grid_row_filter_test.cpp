/*
 * Checks ContainsNoCase, a substring test that folds letter case beyond ASCII. Also checks
 * GridRowFilter, which turns per-column filter texts and one search text into a MemTable row
 * predicate. Every non-blank column filter must occur, trimmed, in its own cell, while the search
 * text need occur in any one column. Cells are compared as the grid shows them: pick-list text
 * instead of the key, and numbers in their display format. When nothing filters, GridRowFilter
 * returns an empty function, and callers treat that as showing every row.
 */
#include "core/db/grid_row_filter.h"

#include <gtest/gtest.h>

namespace mbtq::db {
namespace {

// Full-width letters, accented Latin, Greek and Cyrillic all fold. An empty needle is found in any
// text, nothing is found in an empty text, and a broken byte does not stop the match after it.
TEST(GridRowFilterTest, ContainsIgnoresTheCaseOfLetters) {
  const struct {
    const char* text;
    const char* needle;
    bool found;
  } cases[] = {
      {"91440300MA5F000001", "ma5f", true},
      {"abc", "ABC", true},
      {"abc", "abd", false},
      {"北京甲公司", "甲公", true},
      {"北京甲公司", "乙", false},
      {"ＡＢＣ有限公司", "ｂｃ", true},
      {"Müller", "MÜLLER", true},
      {"Āla", "ā", true},
      {"ΣΟΦΙΑ", "σοφ", true},
      {"МОСКВА", "моск", true},
      {"ЁЖ", "ёж", true},
      {"anything", "", true},
      {"", "x", false},
      {"\xE4"
       "AB",
       "ab", true},  // a broken byte does not hide what follows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContainsNoCase(c.text, c.needle), c.found) << c.text << " / " << c.needle;
  }
}

// Four rows, the last with an ASCII name and an empty date, so date searches never hit it.
class GridRowFilterRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.AddField({"mc", FieldKind::kText});
    table_.AddField({"zspm_dm", FieldKind::kText});
    table_.AddField({"je", FieldKind::kCurrency});
    table_.AddField({"rq", FieldKind::kDate});
    table_.Open();
    Add("北京甲公司", "101110200", 1234.5, "2022-09-01");
    Add("上海乙公司", "101110501", 2, "2022-09-02");
    Add("北京丙公司", "101110501", 3, "2022-10-03");
    Add("Beijing Ding", "999", 4000, "");
  }

  // The amount is set as a number; the other cells go in as text.
  void Add(const char* name, const char* code, double amount, const char* day) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("mc", name);
    table_.SetText("zspm_dm", code);
    table_.Set("je", amount);
    table_.SetText("rq", day);
    ASSERT_TRUE(table_.Post());
  }

  // The grid's columns as the filters see them; `filters` holds one text per column.
  std::vector<GridFilterColumn> Columns(std::vector<std::string> filters) const {
    // Column c reads field c; `filters` needs at least four entries.
    std::vector<GridFilterColumn> columns(4);
    for (int c = 0; c < 4; ++c) {
      columns[c].field = c;
      columns[c].format.def = table_.Fields()[c];
      columns[c].filter = filters[c];
    }
    // Column 1 shows 101110200 as 产权转移书据 and 101110501 as 营业账簿. So the filter "1011" matches no
    // row, because keys are never compared, and "营业" matches the two rows holding 101110501.
    columns[1].format.picks = PickMap({"101110200", "101110501"}, {"产权转移书据", "营业账簿"});
    // The amount shows 1234.5 as "1,234.50" and 4000 as "4,000.00", so "1,234" and "4,000" match.
    columns[2].format.display_format = "#,##0.00";
    return columns;
  }

  std::vector<std::string> ShownNames(const std::vector<std::string>& filters,
                                      std::string_view search) {
    // An empty RowFilter lets every row through, matching how the table treats it.
    MemTable::RowFilter filter = GridRowFilter(Columns(filters), search);
    std::vector<std::string> names;
    for (int r = 0; r < table_.StoredCount(); ++r) {
      if (!filter || filter(table_, table_.StoredAt(r)))
        names.push_back(ValueText(table_.StoredAt(r)[0]));
    }
    return names;
  }

  MemTable table_;
};

// Example: "search and a filter" needs 北京 in the name and 10-03 somewhere in the row, and only
// 北京丙公司 dated 2022-10-03 has both.
TEST_F(GridRowFilterRowsTest, ColumnFiltersAndTheSearchTextPickTheRows) {
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    std::vector<std::string> filters;
    const char* search;
    Names shown;
  } cases[] = {
      {"nothing filters",
       {"", "", "", ""},
       "",
       Names{"北京甲公司", "上海乙公司", "北京丙公司", "Beijing Ding"}},
      {"blank texts filter nothing",
       {" ", "\t", "", ""},
       "  ",
       Names{"北京甲公司", "上海乙公司", "北京丙公司", "Beijing Ding"}},
      {"one column", {"北京", "", "", ""}, "", Names{"北京甲公司", "北京丙公司"}},
      {"two columns together", {"北京", "营业", "", ""}, "", Names{"北京丙公司"}},
      {"the pick text filters, not the key", {"", "1011", "", ""}, "", Names{}},
      {"the formatted number filters", {"", "", "1,234", ""}, "", Names{"北京甲公司"}},
      {"filter trimmed", {" 上海 ", "", "", ""}, "", Names{"上海乙公司"}},
      {"letters in any case", {"beiJING", "", "", ""}, "", Names{"Beijing Ding"}},
      {"search any cell", {"", "", "", ""}, "2022-09", Names{"北京甲公司", "上海乙公司"}},
      {"search a pick text", {"", "", "", ""}, "营业账簿", Names{"上海乙公司", "北京丙公司"}},
      {"search trimmed", {"", "", "", ""}, " 4,000 ", Names{"Beijing Ding"}},
      {"search and a filter", {"北京", "", "", ""}, "10-03", Names{"北京丙公司"}},
      {"search finds nothing", {"", "", "", ""}, "深圳", Names{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownNames(c.filters, c.search), c.shown) << c.what;
}

// Blank texts give an empty function. A column whose field is -1 takes no part in either filtering
// or searching. So 北京 on that column alone gives no filter, and a search for 上海 ignores the name
// column while the date search still finds row 1. A one-cell row fails the date filter on field 3,
// yet a search still finds "x" in cell 0.
TEST_F(GridRowFilterRowsTest, NothingToFilterGivesNoFilterAndUnknownFieldsTakeNoPart) {
  EXPECT_FALSE(GridRowFilter(Columns({"", "", "", ""}), " "));
  std::vector<GridFilterColumn> columns = Columns({"北京", "", "", ""});
  columns[0].field = -1;  // a column whose field the table lacks
  EXPECT_FALSE(GridRowFilter(columns, ""));
  MemTable::RowFilter filter = GridRowFilter(columns, "上海");
  ASSERT_TRUE(filter);
  // StoredAt(1) is 上海乙公司; its name would match, but that column is not searched.
  EXPECT_FALSE(filter(table_, table_.StoredAt(1)));  // the name column is not searched
  EXPECT_TRUE(GridRowFilter(columns, "2022-09-02")(table_, table_.StoredAt(1)));
  // A short row (a field past its end) fails a filter and is skipped by the search.
  columns = Columns({"", "", "", "2022"});
  EXPECT_FALSE(GridRowFilter(columns, "")(table_, Row{Value{std::string("x")}}));
  EXPECT_TRUE(GridRowFilter(Columns({"", "", "", ""}), "x")(table_, Row{Value{std::string("x")}}));
}

}  // namespace
}  // namespace mbtq::db
