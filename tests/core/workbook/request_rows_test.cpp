/*
 * Tests three row-level request helpers. RowObject maps one sheet row through configuration rows
 * to a JSON object. RequestDataRows selects rows by their check columns, and RequestText prints a
 * result with invalid UTF-8 replaced.
 */
#include "core/workbook/request/request_rows.h"

#include <gtest/gtest.h>

#include "core/workbook/request/filing_report.h"

namespace mbtq::workbook {
namespace {

using base::Json;

TEST(RequestRowsTest, ValuesFollowTheConfigurationRows) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  s.SetText(0, 0, "01|甲|乙");
  s.SetNumber(0, 1, 1.23456789);
  s.SetText(0, 2, "later");
  FilingContext context;
  context.title = "T";
  // Each row maps one column to one member. The seventh field selects from the '|' text "01|甲|乙":
  // empty gives 01, "2" gives 甲, and "3" gives "01|甲". The number prints as "1.234568". An empty
  // or malformed column gives "", and a repeated member keeps the later column's value.
  const std::vector<ConfigRow> config = {
      {"x", "y", "S", "1", "A", "first", "", ""}, {"x", "y", "S", "2", "A", "second", "2", ""},
      {"x", "y", "S", "3", "A", "two", "3", ""},  {"x", "y", "S", "4", "B", "number", "", ""},
      {"x", "y", "S", "5", "", "empty", "", ""},  {"x", "y", "S", "6", "1B", "bad", "", ""},
      {"x", "y", "S", "7", "A", "same", "", ""},  {"x", "y", "S", "8", "C", "same", "", ""},
  };
  std::vector<const ConfigRow*> rows;
  for (const ConfigRow& c : config) rows.push_back(&c);
  const Json object = RowObject(context, s, 0, rows);
  EXPECT_EQ(object.dump(),
            R"({"first":"01","second":"甲","two":"01|甲","number":"1.234568","empty":"",)"
            R"("bad":"","same":"later"})");
}

TEST(RequestRowsTest, DataRowsNeedAnyCheckColumn) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  s.SetText(1, 1, "b");
  s.SetText(2, 0, "a");
  s.SetText(3, 2, "c");
  FilingContext context;
  // With rowb 2 and check columns 0 to 2, rows 1 and 2 are returned and row 3 is not. A scalar
  // checkcol yields no rows, and a missing one fails.
  context.entry = Json{{"check", {{"S", {{"rowb", 2}, {"checkcol", {0, 1, 2}}}}}}};
  std::vector<int> rows;
  ASSERT_TRUE(RequestDataRows(context, s, &rows));
  EXPECT_EQ(rows, (std::vector<int>{1, 2}));
  context.entry["check"]["S"]["checkcol"] = 0;
  ASSERT_TRUE(RequestDataRows(context, s, &rows));
  EXPECT_TRUE(rows.empty());
  context.entry["check"]["S"].erase("checkcol");
  EXPECT_FALSE(RequestDataRows(context, s, &rows));
}

TEST(RequestRowsTest, InvalidTextIsReplacedWhenPrinted) {
  RequestResult result;
  // The byte \xff is not valid UTF-8. The printed text carries U+FFFD, bytes EF BF BD, in its
  // place.
  result.json = Json{{"name", std::string("a\xff")}};
  EXPECT_EQ(RequestText(result), "{\n  \"name\": \"a\xEF\xBF\xBD\"\n}\n");
}

}  // namespace
}  // namespace mbtq::workbook
