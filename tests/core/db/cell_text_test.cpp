/*
 * Checks how FormatCell turns a stored value into cell text from a field's kind, its display
 * picture and an optional key-to-pick map, and how PickMap builds that map from parallel key and
 * pick lists. The first test runs a table of cases, building one CellFormat per case and attaching
 * the picks only where the case asks for them. The second test pins down repeated keys and lists
 * of unequal length.
 */
#include "core/db/cell_text.h"

#include <gtest/gtest.h>

namespace mbtq::db {
namespace {

TEST(CellTextTest, CellsShowPicturesPickTextsAndTextForms) {
  // Shared map used only by the cases that set with_picks; key "101110200" maps to the first pick.
  const std::unordered_map<std::string, std::string> picks =
      PickMap({"101110200", "101110501"}, {"产权转移书据", "营业账簿"});
  struct Case {
    const char* what;
    FieldKind kind;
    const char* picture;
    bool with_picks;
    Value value;
    const char* text;
  };
  // Each row names itself, so a failure prints which case broke. Nulls give empty text with or
  // without picks, a key missing from the map shows the key itself, and rounding follows the
  // picture: 0.005 with two decimals gives 0.01.
  const Case cases[] = {
      {"null", FieldKind::kText, "", false, Value{}, ""},
      {"null with picks", FieldKind::kText, "", true, Value{}, ""},
      {"text", FieldKind::kText, "", false, Value{std::string("甲公司")}, "甲公司"},
      {"pick of a key", FieldKind::kText, "", true, Value{std::string("101110200")},
       "产权转移书据"},
      {"key not in the list", FieldKind::kText, "", true, Value{std::string("999")}, "999"},
      {"currency picture", FieldKind::kCurrency, "#,##0.00", false, Value{1234.5}, "1,234.50"},
      {"currency rounds", FieldKind::kCurrency, "#,##0.00", false, Value{0.005}, "0.01"},
      {"currency own picture", FieldKind::kCurrency, "￥#,##0.0", false, Value{12.34}, "￥12.3"},
      {"currency without picture", FieldKind::kCurrency, "", false, Value{2.5}, "2.5"},
      {"date picture", FieldKind::kDate, "yyyy-mm-dd", false, Value{std::string("2022-09-30")},
       "2022-09-30"},
      {"date other picture", FieldKind::kDate, "yyyymmdd", false, Value{std::string("2022-09-30")},
       "20220930"},
      {"date-time as day", FieldKind::kDateTime, "yyyy-mm-dd", false,
       Value{std::string("2022-09-30 08:15:00")}, "2022-09-30"},
      {"not a date keeps its text", FieldKind::kDate, "yyyy-mm-dd", false,
       Value{std::string("soon")}, "soon"},
      {"Boolean", FieldKind::kBoolean, "", false, Value{int64_t{1}}, "True"},
      {"binary shows nothing", FieldKind::kBinary, "", false, Value{Blob{1, 2}}, ""},
      {"picture ignored for text", FieldKind::kText, "#,##0.00", false, Value{std::string("12")},
       "12"},
  };
  for (const Case& c : cases) {
    // An empty map of the same type is passed when with_picks is false, so only the pick cases see
    // the list.
    CellFormat format{{"f", c.kind}, c.picture, c.with_picks ? picks : decltype(picks){}};
    EXPECT_EQ(FormatCell(format, c.value), c.text) << c.what;
  }
}

TEST(CellTextTest, PickMapPairsKeysWithPicks) {
  // Four keys meet three picks. The repeated "1" takes its later pick, and "3" has no pick at its
  // position and is left out, so the map holds two entries.
  const auto map = PickMap({"1", "2", "1", "3"}, {"一", "二", "壹"});
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("1"), "壹");  // the last pick of a repeated key
  EXPECT_EQ(map.at("2"), "二");
  EXPECT_EQ(map.count("3"), 0u);  // no pick for it
  // An empty key list gives an empty map, whatever the picks.
  EXPECT_TRUE(PickMap({}, {"x"}).empty());
}

}  // namespace
}  // namespace mbtq::db
