/*
 * Tests the formula evaluator from start to finish. Each case parses a formula against a small
 * workbook, evaluates it at a cell of Sheet1 and compares the shown value with the expected text.
 * SetUp rebuilds the workbook before every test, so the captions the parser resolves already exist
 * when Calc runs. Calc returns parse failures as text instead of failing, so a broken formula
 * appears in the mismatch message. Most tests are tables of cases. The last test checks how a
 * range used as one value picks the cell in the formula's own row or column.
 */
#include "core/sheet/formula/formula_eval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cell_value_text.h"
#include "core/sheet/formula/formula_parser.h"

namespace mbtq::sheet {
namespace {

class FormulaEvalTest : public ::testing::Test {
 protected:
  // Cells are set by 0-based (row, column), so (1, 3) is D2, as the trailing comments show. The
  // two extra sheets test captions with non-ASCII letters and with an apostrophe.
  void SetUp() override {
    Sheet* s = book_.AddSheet("Sheet1");
    s->SetNumber(0, 0, 1);                           // A1
    s->SetNumber(1, 0, 2);                           // A2
    s->SetNumber(2, 0, 3);                           // A3
    s->SetText(0, 1, "abc");                         // B1
    s->SetText(1, 1, "5");                           // B2
    s->SetBoolean(2, 1, true);                       // B3
    s->SetValue(0, 2, CellValue::Error("#DIV/0!"));  // C1
    s->SetNumber(0, 3, 1234.5);                      // D1
    s->SetText(1, 3, "");                            // D2: empty text
    s->SetText(2, 3, " 1,234.5 ");                   // D3
    Sheet* tax = book_.AddSheet("城镇土地使用税");
    tax->SetNumber(0, 1, 42);  // B1
    Sheet* quoted = book_.AddSheet("it's");
    quoted->SetNumber(1, 1, 7);                 // B2
    // The 20,000-character text stays below the text limit when one character is added, but goes
    // over 32,767 when joined to itself (40,000).
    s->SetText(5, 0, std::string(20000, 'x'));  // A6
  }

  // Evaluates in Sheet1!F10 unless told otherwise.
  std::string Calc(const std::string& formula, int row = 9, int col = 5) {
    FormulaNode root;
    std::string error;
    // The resolver maps each sheet caption in the formula to its workbook index, so 'IT''S'!B2
    // reaches sheet "it's" only because SheetIndex ignores case.
    auto resolve = [this](std::string_view caption) { return book_.SheetIndex(caption); };
    if (!ParseFormula(formula, 0, resolve, &root, &error)) return "parse error: " + error;
    // No clock is given because no case here reads the current date.
    Evaluator evaluator(book_, {});
    // Evaluate takes the formula's sheet plus the 0-based row and column it sits in; the defaults
    // 9 and 5 are F10.
    return Show(evaluator.Evaluate(root, 0, row, col));
  }

  Workbook book_;
};

// Worked precedence: -2^2 is (-2)^2 = 4 because negation binds tighter than ^, and 2^3^2 is
// (2^3)^2 = 64. In 1+2&3, + runs first and then 3 is joined to "3". Text compares ignore case,
// including accented and full-width letters. Numbers sort below text, and text sorts below
// booleans. The leftmost error wins.
TEST_F(FormulaEvalTest, LiteralsAndOperators) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  const Case cases[] = {
      {"50%", "0.5"},
      {"1E3", "1000"},
      {"1.5e-3", "0.0015"},
      {"TRUE", "TRUE"},
      {"\"abc\"=\"ABC\"", "TRUE"},
      {"\"abc\"<>\"ABC\"", "FALSE"},
      {"\"say \"\"hi\"\"\"", "\"say \"hi\"\""},
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"-2^2", "4"},
      {"2^3^2", "64"},
      {"2^-1", "0.5"},
      {"2*50%", "1"},
      {"1+2&3", "\"33\""},
      {"1+1=2", "TRUE"},
      {"\"a\"<\"B\"", "TRUE"},
      {"\"Ä\"=\"ä\"", "TRUE"},
      {"\"Ａ\"=\"ａ\"", "TRUE"},
      {"1<\"a\"", "TRUE"},
      {"\"z\"<TRUE", "TRUE"},
      {"TRUE>1", "TRUE"},
      {"0.1+0.2=0.3", "FALSE"},
      {"1/3&\"\"", "\"0.333333333333333\""},
      {"1E+20&\"\"", "\"1E+20\""},
      {"-0.000001&\"\"", "\"-0.000001\""},
      {"1/0", "#DIV/0!"},
      {"0^0", "#NUM!"},
      {"(-8)^(1/3)", "#NUM!"},
      {"#N/A+1", "#N/A"},
      {"1+#N/A&#REF!", "#N/A"},
      {"#REF!", "#REF!"},
  };
  // The formula is streamed into the message so a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(Calc(c.formula), c.expected) << c.formula;
}

// Conversion examples: " 1,234.5 " loses its blanks and separator, so D3*2 = 2469. An empty cell
// acts as 0, "" or FALSE depending on the other operand. An operand's error comes out before any
// text conversion fails, so C1&B1 gives #DIV/0!.
TEST_F(FormulaEvalTest, ReferencesAndConversions) {
  struct Case {
    const char* formula;
    const char* expected;
  };
  const Case cases[] = {
      {"A1+A2", "3"},
      {"$A$3*A$2", "6"},
      {"\"城镇\"&A1", "\"城镇1\""},
      {"B2+1", "6"},          // numeric text in arithmetic
      {"D3*2", "2469"},       // blanks and thousands separators
      {"B3+1", "2"},          // TRUE is 1
      {"E1+1", "1"},          // empty is 0
      {"E1&\"x\"", "\"x\""},  // empty is ""
      {"E1", "0"},            // a formula showing an empty cell shows 0
      {"D2", "\"\""},         // an empty text stays text
      {"E1=0", "TRUE"},
      {"E1=\"\"", "TRUE"},
      {"E1=FALSE", "TRUE"},
      {"B1+1", "#VALUE!"},
      {"-B1", "#VALUE!"},
      {"C1+1", "#DIV/0!"},
      {"C1&B1", "#DIV/0!"},
      {"'城镇土地使用税'!B1", "42"},
      {"城镇土地使用税!B1*2", "84"},
      {"'IT''S'!B2", "7"},  // sheet names ignore case
      {"Nosheet!A1", "#REF!"},
      {"Sheet1!#REF!", "#REF!"},
      {"unknown_name", "#NAME?"},
      {"NOSUCH(1)", "#NAME?"},
      {"NOSUCH(1)+1", "#NAME?"},
      {"A1:A3", "#VALUE!"},  // F10 is outside the rows of A1:A3
  };
  for (const Case& c : cases) EXPECT_EQ(Calc(c.formula), c.expected) << c.formula;
}

// These inputs are as long or as deeply nested as the parser accepts. Evaluating each must still
// produce its value.
TEST_F(FormulaEvalTest, LongChainsAndLongTexts) {
  std::string chain = "1";
  for (int i = 0; i < 4000; ++i) chain += "+1";
  EXPECT_EQ(Calc(chain), "4001");
  // The deepest nesting the parser lets through, in each form, evaluates.
  EXPECT_EQ(Calc(std::string(1000, '(') + "2" + std::string(1000, ')')), "2");
  // An even count of 1,000 minus signs cancels out, leaving 2.
  EXPECT_EQ(Calc(std::string(1000, '-') + "2"), "2");
  std::string calls;
  for (int i = 0; i < 1000; ++i) calls += "INT(";
  calls += "2.5" + std::string(1000, ')');
  // The innermost INT turns 2.5 into 2, and every outer INT keeps 2.
  EXPECT_EQ(Calc(calls), "2");
  EXPECT_EQ(Calc("LEN(A6&\"y\")"), "20001");
  EXPECT_EQ(Calc("A6&A6"), "#VALUE!");  // beyond 32,767 characters
  EXPECT_EQ(Calc("CONCATENATE(A6,A6)"), "#VALUE!");
}

// A range used as a single value takes the cell at the formula's row for a one-column range, or
// its column for a one-row range. Row index 1 picks A2 = 2 and column index 3 picks D1 = 1234.5. A
// two-column range has no single cell, so it gives #VALUE!.
TEST_F(FormulaEvalTest, RangesIntersectWithTheFormulaRowOrColumn) {
  EXPECT_EQ(Calc("A1:A3", 1, 5), "2");       // row 2
  EXPECT_EQ(Calc("A1:A3*10", 2, 5), "30");   // row 3
  EXPECT_EQ(Calc("A1:D1", 9, 3), "1234.5");  // column D
  EXPECT_EQ(Calc("A1:B3", 1, 5), "#VALUE!");
  EXPECT_EQ(Calc("A:A", 2, 5), "3");
}

}  // namespace
}  // namespace mbtq::sheet
