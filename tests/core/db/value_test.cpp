/*
 * Checks the free functions that recognise date column declarations and turn cell Values into
 * text, numbers and dates, and DateText's formatting.
 */
#include "core/db/value.h"

#include <gtest/gtest.h>

#include <limits>

namespace mbtq::db {
namespace {

// Matching ignores case and surrounding spaces and allows a size suffix, but the type word must be
// exactly DATE, DATETIME or TIMESTAMP. DATETEXT and TIME are refused.
TEST(ValueTest, DateTypesAreRecognisedByDeclaration) {
  struct Case {
    const char* declared;
    bool is_date;
  };
  const Case cases[] = {
      {"DATE", true},      {"date", true},        {"DateTime", true},     {"TIMESTAMP", true},
      {" DATE ", true},    {"DATETIME(6)", true}, {"TEXT", false},        {"", false},
      {"DATETEXT", false}, {"TIME", false},       {"VARCHAR(10)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDateType(c.declared), c.is_date) << c.declared;
}

// Doubles print in shortest form without a trailing .0, so 100.0 gives 100 and 0.1 + 0.2 gives
// 0.3. A blob keeps its zero byte.
TEST(ValueTest, TextForms) {
  struct Case {
    Value value;
    std::string text;
  };
  const Case cases[] = {
      {Value{}, ""},
      {Value{int64_t{-42}}, "-42"},
      {Value{int64_t{std::numeric_limits<int64_t>::max()}}, "9223372036854775807"},
      {Value{12.5}, "12.5"},
      {Value{100.0}, "100"},
      {Value{0.1 + 0.2}, "0.3"},
      {Value{std::string("印花税")}, "印花税"},
      {Value{Blob{'a', 0, 'b'}}, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueText(c.value), c.text);
}

// Text gives a number only when, after trimming spaces, the whole string is a signed or unsigned
// number. A unit suffix, an empty string and NULL give none.
TEST(ValueTest, NumbersOfCells) {
  EXPECT_EQ(ValueNumber(Value{int64_t{7}}), 7.0);
  EXPECT_EQ(ValueNumber(Value{std::string(" 12.50 ")}), 12.5);
  EXPECT_EQ(ValueNumber(Value{std::string("+3")}), 3.0);
  EXPECT_FALSE(ValueNumber(Value{std::string("12.5元")}));
  EXPECT_FALSE(ValueNumber(Value{std::string("")}));
  EXPECT_FALSE(ValueNumber(Value{}));
}

// Text dates need two-digit month and day joined by - or / and may end with a time after a space.
// A real is a Julian day, so 2460375.49 is still 5 March. An integer is Unix seconds, so -1 falls
// on the previous day.
TEST(ValueTest, DatesOfCells) {
  struct Case {
    Value value;
    std::optional<Date> date;
  };
  const Case cases[] = {
      {Value{std::string("2024-03-05")}, Date{2024, 3, 5}},
      {Value{std::string("2024-03-05 23:59:59")}, Date{2024, 3, 5}},
      {Value{std::string("2024/03/05")}, Date{2024, 3, 5}},
      {Value{std::string("2024-02-30")}, std::nullopt},
      {Value{std::string("2024-3-5")}, std::nullopt},
      {Value{std::string("2024-03-05x")}, std::nullopt},
      {Value{std::string("")}, std::nullopt},
      // Julian day numbers as SQLite's julianday() gives them.
      {Value{2460374.5}, Date{2024, 3, 5}},
      {Value{2460375.49}, Date{2024, 3, 5}},
      {Value{2440587.5}, Date{1970, 1, 1}},
      // Unix seconds, negative ones before 1970.
      {Value{int64_t{0}}, Date{1970, 1, 1}},
      {Value{int64_t{-1}}, Date{1969, 12, 31}},
      {Value{int64_t{1709683199}}, Date{2024, 3, 5}},
      {Value{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueDate(c.value), c.date) << ValueText(c.value);
  }
  EXPECT_EQ(DateText(Date{2024, 3, 5}), "2024-03-05");
  // Years under 1000 are padded to four digits.
  EXPECT_EQ(DateText(Date{987, 12, 1}), "0987-12-01");
}

}  // namespace
}  // namespace mbtq::db
