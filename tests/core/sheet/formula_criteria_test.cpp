/*
 * Checks Criterion, which turns a SUMIF-style criteria value into a test on cell values, and
 * WildcardMatch, the "*", "?" and "~" pattern matcher it uses for text.
 */
#include "core/sheet/formula/formula_criteria.h"

#include <gtest/gtest.h>

#include <string>

namespace mbtq::sheet {
namespace {

TEST(FormulaCriteriaTest, MatchesAsSumifDoes) {
  const CellValue empty;
  const CellValue n0 = CellValue::Number(0);
  const CellValue n5 = CellValue::Number(5);
  const CellValue t5 = CellValue::Text("5");
  const CellValue abc = CellValue::Text("Abc");
  const CellValue blank_text = CellValue::Text("");
  const CellValue yes = CellValue::Boolean(true);
  const CellValue na = CellValue::Error("#N/A");
  struct Case {
    CellValue criteria;
    CellValue value;
    bool match;
  };
  // Order comparisons match numbers only. A number criterion also matches numeric text, but 0 does
  // not match an empty cell. "<>value" matches empty cells and errors. Text matching ignores case
  // and supports wildcards, with "~" escaping them. An empty criterion and "=" match empty cells
  // and empty text, but not 0, while "<>" alone matches anything non-empty. TRUE does not match
  // the number 1, and "50%" matches 0.5.
  const Case cases[] = {
      {CellValue::Text(">0"), n5, true},
      {CellValue::Text(">0"), n0, false},
      {CellValue::Text(">0"), t5, false},  // order comparisons take numbers only
      {CellValue::Text(">0"), empty, false},
      {CellValue::Text(">=5"), n5, true},
      {CellValue::Text("<5"), n0, true},
      {CellValue::Text("<=4.9"), n5, false},
      {CellValue::Text("5"), t5, true},
      {CellValue::Number(5), n5, true},
      {CellValue::Number(5), t5, true},
      {CellValue::Number(0), empty, false},
      {CellValue::Text("<>5"), n5, false},
      {CellValue::Text("<>5"), empty, true},
      {CellValue::Text("<>x"), abc, true},
      {CellValue::Text("<>abc"), abc, false},
      {CellValue::Text("<>abc"), empty, true},
      {CellValue::Text("<>abc"), na, true},
      {CellValue::Text("=abc"), abc, true},
      {CellValue::Text("ABC"), abc, true},
      {CellValue::Text("abc"), n5, false},
      {CellValue::Text("a*"), abc, true},
      {CellValue::Text("*c"), abc, true},
      {CellValue::Text("a?c"), abc, true},
      {CellValue::Text("a?"), abc, false},
      {CellValue::Text("*"), blank_text, true},
      {CellValue::Text("*"), empty, false},
      {CellValue::Text("城*"), CellValue::Text("城镇"), true},
      {CellValue::Text("城?"), CellValue::Text("城镇"), true},
      {CellValue::Text("a~*"), CellValue::Text("a*"), true},
      {CellValue::Text("a~*"), abc, false},
      {CellValue::Text("<>a*"), abc, false},
      {CellValue::Text(">b"), abc, false},
      {CellValue::Text("<b"), abc, true},
      {CellValue::Text(""), empty, true},
      {CellValue::Text(""), blank_text, true},
      {CellValue::Text(""), n0, false},
      {CellValue::Text("="), empty, true},
      {CellValue::Text("<>"), empty, false},
      {CellValue::Text("<>"), n0, true},
      {CellValue::Text("TRUE"), yes, true},
      {CellValue::Boolean(true), CellValue::Number(1), false},
      {CellValue::Text("#N/A"), na, true},
      {CellValue::Text("50%"), CellValue::Number(0.5), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Criterion(c.criteria).Matches(c.value), c.match)
        << "criteria " << c.criteria.text << c.criteria.number << " value " << c.value.text
        << c.value.number;
  }
  // MatchesEmpty reports whether an empty cell would match. It is true for "<>abc", in line with
  // the table above.
  EXPECT_TRUE(Criterion(CellValue::Text("<>abc")).MatchesEmpty());
  EXPECT_FALSE(Criterion(CellValue::Text(">0")).MatchesEmpty());
}

TEST(FormulaCriteriaTest, WildcardsBacktrack) {
  EXPECT_TRUE(WildcardMatch("*a*b*c", "xxaYYbZZc"));
  EXPECT_TRUE(WildcardMatch("**", ""));
  EXPECT_FALSE(WildcardMatch("*a*b*c", "xxaYYbZZ"));
  EXPECT_TRUE(WildcardMatch("~?", "?"));
  EXPECT_FALSE(WildcardMatch("~?", "x"));
  EXPECT_TRUE(WildcardMatch("~~", "~"));
  // "~~" stands for one literal "~", and a "~" with nothing after it matches itself.
  EXPECT_TRUE(WildcardMatch("a~", "a~"));  // a lone "~" at the end is literal
  std::string long_text(5000, 'a');
  // A subject of 5000 characters that fits the pattern in many ways up to the final "b" must still
  // end in a plain false.
  EXPECT_FALSE(WildcardMatch("*a*a*a*b", long_text));
}

}  // namespace
}  // namespace mbtq::sheet
