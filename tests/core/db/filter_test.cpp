/*
 * Checks that a Filter, built from field, operator and value conditions joined with And and Or,
 * decides whether a Row matches when read against a list of Field entries, and that it renders
 * itself as SQL-like text. Cells are positional: each cell of a Row lines up with the kFields
 * entry at the same index. The table-driven cases pair one filter with one of two fixed rows and
 * the expected result. Further tests cover case folding, And/Or precedence, the empty filter,
 * naming a field absent from the list, and the quoting of text values.
 */
#include "core/db/filter.h"

#include <gtest/gtest.h>

namespace mbtq::db {
namespace {

// Six fields. Their order fixes the cell positions, so ZSPM_DM is cell 0, SBRQ cell 3, MC cell 4
// and ID cell 5; only YXQQ carries true in its last member.
const std::vector<Field> kFields = {
    {"ZSPM_DM", "TEXT", false}, {"SL_1", "REAL", false}, {"YXQQ", "DATE", true},
    {"SBRQ", "TEXT", false},    {"MC", "TEXT", false},   {"ID", "INTEGER", false},
};

Row MakeRow(Value zspm, Value sl, Value yxqq, Value sbrq, Value mc, Value id) {
  return Row{std::move(zspm), std::move(sl), std::move(yxqq),
             std::move(sbrq), std::move(mc), std::move(id)};
}

// Typed cells: a text code, a real 0.0005, a date-time held as text, a null SBRQ, a text name and
// an integer 42. The null in cell 3 backs the IS NULL cases.
const Row kRow = MakeRow(std::string("101110200"), 0.0005, std::string("2024-03-05 08:00:00"),
                         Value{}, std::string("产权转移书据"), int64_t{42});
// Every cell is text here, so numeric filters must parse "12.50" and "42" themselves, and "not a
// date" yields no day at all.
const Row kTextNumbers =
    MakeRow(std::string("101140101"), std::string("12.50"), std::string("not a date"),
            std::string("2024-01-01"), std::string("O'Brien"), std::string("42"));

TEST(FilterTest, ConditionsMatchByTheValuesType) {
  struct Case {
    const char* what;
    Filter filter;
    const Row* row;
    bool matches;
  };
  // Traced examples. A number against a text cell parses the text, so 12.5 equals "12.50"; a text
  // value compares as text, so "12.5" does not. A Date against "2024-03-05 08:00:00" compares only
  // the day: 2024-03-05 is equal, and the cell is not >= 2024-03-06. A cell with no day fails even
  // <= 2999-01-01. A null cell fails both = and <> against text, while a null FilterValue turns
  // the condition into a null test. LIKE counts each Chinese character as one _.
  const Case cases[] = {
      {"text equal", Filter("ZSPM_DM", FilterOp::kEqual, "101110200"), &kRow, true},
      {"text differs", Filter("ZSPM_DM", FilterOp::kEqual, "10111020"), &kRow, false},
      {"field names ignore case", Filter("zspm_dm", FilterOp::kEqual, "101110200"), &kRow, true},
      {"text order", Filter("ZSPM_DM", FilterOp::kLess, "101110201"), &kRow, true},
      {"text against integer cell", Filter("ID", FilterOp::kEqual, "42"), &kRow, true},
      {"number against real cell", Filter("SL_1", FilterOp::kLess, 0.001), &kRow, true},
      {"number against real cell, equal", Filter("SL_1", FilterOp::kEqual, 0.0005), &kRow, true},
      {"number against integer cell", Filter("ID", FilterOp::kGreaterEqual, int64_t{42}), &kRow,
       true},
      {"number against integer cell, differs", Filter("ID", FilterOp::kNotEqual, int64_t{42}),
       &kRow, false},
      {"number against numeric text", Filter("SL_1", FilterOp::kEqual, 12.5), &kTextNumbers, true},
      {"integer against numeric text", Filter("ID", FilterOp::kEqual, int64_t{42}), &kTextNumbers,
       true},
      {"number against other text", Filter("MC", FilterOp::kNotEqual, int64_t{1}), &kTextNumbers,
       false},
      {"text compares text, not numbers", Filter("SL_1", FilterOp::kEqual, "12.5"), &kTextNumbers,
       false},
      {"day of a date-time", Filter("YXQQ", FilterOp::kEqual, Date{2024, 3, 5}), &kRow, true},
      {"day before", Filter("YXQQ", FilterOp::kGreater, Date{2024, 3, 4}), &kRow, true},
      {"day after", Filter("YXQQ", FilterOp::kGreaterEqual, Date{2024, 3, 6}), &kRow, false},
      {"day of no date", Filter("YXQQ", FilterOp::kLessEqual, Date{2999, 1, 1}), &kTextNumbers,
       false},
      {"is null", Filter("SBRQ", FilterOp::kEqual, FilterValue{}), &kRow, true},
      {"is not null", Filter("SBRQ", FilterOp::kNotEqual, FilterValue{}), &kRow, false},
      {"null cell never equals a text", Filter("SBRQ", FilterOp::kEqual, "x"), &kRow, false},
      {"null cell never differs from a text", Filter("SBRQ", FilterOp::kNotEqual, "x"), &kRow,
       false},
      {"like prefix", Filter("ZSPM_DM", FilterOp::kLike, "10111%"), &kRow, true},
      {"like prefix misses", Filter("ZSPM_DM", FilterOp::kLike, "10114%"), &kRow, false},
      {"like takes whole characters", Filter("MC", FilterOp::kLike, "产权__书据"), &kRow, true},
      {"like inner percent", Filter("MC", FilterOp::kLike, "%转移%"), &kRow, true},
      {"like is exact without wildcards", Filter("MC", FilterOp::kLike, "产权"), &kRow, false},
      {"unknown field", Filter("NOPE", FilterOp::kEqual, "x"), &kRow, false},
  };
  // Each failure reports its case label.
  for (const Case& c : cases) EXPECT_EQ(c.filter.Matches(kFields, *c.row), c.matches) << c.what;
}

// Without the flag, "o'brien" misses "O'Brien". With the flag set, equality folds case, and so
// does LIKE: "O'B%N" then matches "O'Brien" only because the final n is folded.
TEST(FilterTest, CaseInsensitiveFoldsAsciiLetters) {
  Filter filter("MC", FilterOp::kEqual, "o'brien");
  EXPECT_FALSE(filter.Matches(kFields, kTextNumbers));
  filter.SetCaseInsensitive(true);
  EXPECT_TRUE(filter.Matches(kFields, kTextNumbers));
  Filter like("MC", FilterOp::kLike, "O'B%N");
  like.SetCaseInsensitive(true);
  EXPECT_TRUE(like.Matches(kFields, kTextNumbers));
}

// Loops over all eight truth combinations. Or opens a new group and And joins its condition to
// that group, so the filter reads ID OR (ZSPM_DM AND MC). For example, a=false, b=true, c=false
// gives false.
TEST(FilterTest, AndBindsTighterThanOr) {
  // a OR b AND c: true when a holds, whatever b and c are.
  for (bool a : {false, true}) {
    for (bool b : {false, true}) {
      for (bool c : {false, true}) {
        Filter filter("ID", FilterOp::kEqual, a ? int64_t{42} : int64_t{0});
        // Or and And return the filter, so calls chain; the And here binds to the condition added
        // by Or, not to the first one.
        filter.Or("ZSPM_DM", FilterOp::kEqual, b ? "101110200" : "x")
            .And("MC", FilterOp::kLike, c ? "产权%" : "x%");
        EXPECT_EQ(filter.Matches(kFields, kRow), a || (b && c)) << a << b << c;
      }
    }
  }
}

// A default-built filter has no conditions, matches any row and renders as an empty string.
TEST(FilterTest, EmptyFilterMatchesEverything) {
  Filter filter;
  EXPECT_TRUE(filter.Empty());
  EXPECT_TRUE(filter.Matches(kFields, kRow));
  EXPECT_EQ(filter.Text(), "");
}

// MissingField returns an empty string while every named field is in the list, and the absent name
// (SWJG_DM) once one is added.
TEST(FilterTest, MissingFieldIsNamed) {
  Filter filter("ZSPM_DM", FilterOp::kEqual, "x");
  EXPECT_EQ(filter.MissingField(kFields), "");
  filter.And("SWJG_DM", FilterOp::kEqual, "y");
  EXPECT_EQ(filter.MissingField(kFields), "SWJG_DM");
}

// The two-argument constructor and the two-argument And/Or mean equality. Text and dates are
// quoted and numbers are bare; not-equal renders as <>. A null value renders as IS NULL or IS NOT
// NULL, and field names are kept exactly as written. Text needs no field list, so SWJG_DM and UUID
// need not exist.
TEST(FilterTest, TextRendersTheFilter) {
  struct Case {
    Filter filter;
    const char* text;
  };
  const Case cases[] = {
      {Filter("ZSPM_DM", "101110200").And("SWJG_DM", "13301000000"),
       "ZSPM_DM='101110200' AND SWJG_DM='13301000000'"},
      {Filter("SL_1", FilterOp::kGreaterEqual, 0.5).Or("ID", int64_t{3}), "SL_1>=0.5 OR ID=3"},
      {Filter("ID", FilterOp::kNotEqual, int64_t{-7}), "ID<>-7"},
      {Filter("YXQQ", FilterOp::kLessEqual, Date{2024, 12, 31}), "YXQQ<='2024-12-31'"},
      {Filter("SBRQ", FilterValue{}).And("UUID", FilterOp::kNotEqual, FilterValue{}),
       "SBRQ IS NULL AND UUID IS NOT NULL"},
      {Filter("zspm_dm", FilterOp::kLike, "10111%"), "zspm_dm LIKE '10111%'"},
      {Filter("MC", FilterOp::kGreater, "a").And("MC", FilterOp::kLess, "b"), "MC>'a' AND MC<'b'"},
      {Filter("XZQHSZ_DM", "330106"), "XZQHSZ_DM='330106'"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filter.Text(), c.text);
}

// Each quote inside a value is doubled, so the embedded OR stays part of the literal. One quote
// renders as four quotes, and an empty text as two.
TEST(FilterTest, QuotesInValuesStayInsideTheLiteral) {
  const std::string value = "O'Brien' OR '1'='1";
  Filter filter("MC", value);
  EXPECT_EQ(filter.Text(), "MC='O''Brien'' OR ''1''=''1'");
  EXPECT_EQ(QuoteText("'"), "''''");
  EXPECT_EQ(QuoteText(""), "''");
  // The value is matched as given, not as rendered.
  Row row = kRow;
  // Cell 4 is MC, so the row holds the raw value with its single quotes.
  row[4] = value;
  EXPECT_TRUE(filter.Matches(kFields, row));
}

}  // namespace
}  // namespace mbtq::db
