/*
 * Tests the built-in function table and many functions, grouped by topic. They use the same
 * parse-then-evaluate path as the evaluator tests. FindFunction is tested directly for
 * case-insensitive lookup, the _xlfn. prefix and the volatile flag. The fixture fills Sheet1 and a
 * second sheet with the data described above it. Every formula is evaluated at Z100 with a fixed
 * clock, so TODAY returns the same serial on every run. Each topic test hands a table of formulas
 * and expected shown values to Check.
 */
#include "core/sheet/formula/formula_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cell_value_text.h"
#include "core/sheet/formula/formula_eval.h"
#include "core/sheet/formula/formula_parser.h"

namespace mbtq::sheet {
namespace {

TEST(FormulaFunctionsLookupTest, FindsFunctionsCaseInsensitively) {
  EXPECT_NE(FindFunction("vlookup"), nullptr);
  // The prefixed and plain names must give the very same entry, so the pointers are compared. SUMX
  // gives null, which shows that lookup does not match on a name prefix.
  EXPECT_EQ(FindFunction("_xlfn.sumifs"), FindFunction("SUMIFS"));
  EXPECT_EQ(FindFunction("SUMX"), nullptr);
  // The entry is dereferenced directly, so this line also relies on TODAY being found.
  EXPECT_TRUE(FindFunction("TODAY")->is_volatile);
}

// The expected text is what Show produces: text in quotes, and numbers, booleans and error codes
// bare.
struct Case {
  const char* formula;
  const char* expected;
};

// Data of Sheet1 (rows 1..6):
//   A: 1, 2, 3, "x", TRUE, (empty)     B: "apple", "Banana", "cherry", "apple pie", "", 5
//   C: 10, 20, 30, 40, 50, 60          D: 1234.5, 0.13, -2.5, 45322 (2024-01-31), "12", #N/A
// Sheet "城镇土地使用税": A: codes "101", "102", "101", "103"; B: 100, 200, 300, 400.
class FormulaFunctionsTest : public ::testing::Test {
 protected:
  // Indices are 0-based (row, column), so column 3 is D and row 5 is row 6.
  void SetUp() override {
    Sheet* s = book_.AddSheet("Sheet1");
    s->SetNumber(0, 0, 1);
    s->SetNumber(1, 0, 2);
    s->SetNumber(2, 0, 3);
    s->SetText(3, 0, "x");
    s->SetBoolean(4, 0, true);
    const char* fruit[] = {"apple", "Banana", "cherry", "apple pie", ""};
    for (int r = 0; r < 5; ++r) s->SetText(r, 1, fruit[r]);
    s->SetNumber(5, 1, 5);
    // C1:C6 holds 10 * (r + 1), that is 10 to 60, so the sums below follow simply.
    for (int r = 0; r < 6; ++r) s->SetNumber(r, 2, 10.0 * (r + 1));
    s->SetNumber(0, 3, 1234.5);
    s->SetNumber(1, 3, 0.13);
    s->SetNumber(2, 3, -2.5);
    s->SetNumber(3, 3, 45322);
    // D5 holds "12" as text so that tests can tell numeric text apart from numbers.
    s->SetText(4, 3, "12");
    s->SetValue(5, 3, CellValue::Error("#N/A"));
    Sheet* tax = book_.AddSheet("城镇土地使用税");
    const char* codes[] = {"101", "102", "101", "103"};
    for (int r = 0; r < 4; ++r) {
      // The codes are stored as text, so SUMIF with criterion 101 or "101" matches rows 1 and 3:
      // 100 + 300 = 400.
      tax->SetText(r, 0, codes[r]);
      tax->SetNumber(r, 1, 100.0 * (r + 1));
    }
    // A sorted table for approximate VLOOKUP: F1:G4 = (0,"none") (10,"ten") (20,"twenty")
    // (30,"thirty").
    const char* names[] = {"none", "ten", "twenty", "thirty"};
    for (int r = 0; r < 4; ++r) {
      s->SetNumber(r, 5, 10.0 * r);
      s->SetText(r, 6, names[r]);
    }
  }

  std::string Calc(const std::string& formula) {
    FormulaNode root;
    std::string error;
    auto resolve = [this](std::string_view caption) { return book_.SheetIndex(caption); };
    if (!ParseFormula(formula, 0, resolve, &root, &error)) return "parse error: " + error;
    // The clock is fixed at a time of day on 2024-05-17, and TODAY must drop the time to give the
    // whole serial 45429.
    base::Clock clock = [] { return base::FromCivil({2024, 5, 17, 15, 30}); };
    Evaluator evaluator(book_, clock);
    // Row index 99 and column index 25 are Z100, far from every filled cell.
    return Show(evaluator.Evaluate(root, 0, 99, 25));
  }

  // Check takes a pointer and a count so that each topic keeps its own table.
  void Check(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(Calc(cases[i].formula), cases[i].expected) << cases[i].formula;
  }

  Workbook book_;
};

// Worked values: ranges skip text, booleans and blanks, so SUM(A1:A6) = 1+2+3. Direct arguments
// convert, so SUM(1,"2",TRUE) = 1+2+1 = 4. COUNT(D:D) counts 1234.5, 0.13, -2.5 and 45322 but not
// "12" or #N/A. An empty last argument counts as 0, so AVERAGE(1,2,) = 3/3 = 1. An error in a
// range spreads to the result.
TEST_F(FormulaFunctionsTest, Aggregates) {
  const Case cases[] = {
      {"SUM(A1:A3)", "6"},
      {"SUM(A1:A6)", "6"},  // text, Booleans and blanks in ranges are skipped
      {"SUM(A:A)", "6"},
      {"SUM(1,\"2\",TRUE)", "4"},  // direct values convert
      {"SUM(1,\"x\")", "#VALUE!"},
      {"SUM(D1:D6)", "#N/A"},
      {"SUM(C1:C6,A1,100)", "311"},
      {"COUNT(A1:A6)", "3"},
      {"COUNT(1,\"2\",\"x\",TRUE,#N/A)", "3"},
      {"COUNT(D:D)", "4"},
      {"COUNTA(A1:A6)", "5"},
      {"COUNTA(B1:B6)", "6"},  // "" is a value
      {"COUNTA(1,\"\",#N/A)", "3"},
      {"MAX(C1:C6)", "60"},
      {"MIN(C1:C6,5)", "5"},
      {"MAX(B1:B5)", "0"},
      {"MIN(D1:D5)", "-2.5"},
      {"AVERAGE(A1:A6)", "2"},
      {"AVERAGE(B1:B5)", "#DIV/0!"},
      {"AVERAGE(1,2,)", "1"},
  };
  Check(cases, std::size(cases));
}

// Halves round away from zero, so -2.5 becomes -3 and 1.005 becomes 1.01 even though its binary
// value lies just below 1.005. Negative digits round left of the point. ROUNDUP(1.1*3,1) stays
// 3.3, even though the product lies slightly above 3.3. The result of MOD takes the divisor's
// sign: MOD(-3,2) = 1.
TEST_F(FormulaFunctionsTest, Rounding) {
  const Case cases[] = {
      {"ROUND(D1*1.2,2)", "1481.4"},
      {"ROUND(2.345,2)", "2.35"},
      {"ROUND(1.005,2)", "1.01"},
      {"ROUND(-2.5,0)", "-3"},
      {"ROUND(1234.5,-2)", "1200"},
      {"ROUND(1250,-2)", "1300"},
      {"ROUND(1.25,1.9)", "1.3"},  // digits are truncated
      {"ROUND(\"x\",1)", "#VALUE!"},
      {"ROUNDUP(1.21,1)", "1.3"},
      {"ROUNDUP(-1.21,1)", "-1.3"},
      {"ROUNDUP(1.1*3,1)", "3.3"},
      {"ROUNDUP(1.2,1)", "1.2"},
      {"ROUNDUP(0.001,0)", "1"},
      {"ROUNDUP(1234,-2)", "1300"},
      {"ROUNDUP(99.5,0)", "100"},
      {"ROUNDDOWN(1.29,1)", "1.2"},
      {"ROUNDDOWN(-1.29,1)", "-1.2"},
      {"ROUNDDOWN(1299,-2)", "1200"},
      {"ROUNDDOWN(0.5,0)", "0"},
      {"ABS(-2.5)", "2.5"},
      {"INT(-2.5)", "-3"},
      {"INT(2.9)", "2"},
      {"MOD(7,3)", "1"},
      {"MOD(-3,2)", "1"},
      {"MOD(3,-2)", "-1"},
      {"MOD(1,0)", "#DIV/0!"},
  };
  Check(cases, std::size(cases));
}

// IF evaluates only the branch it picks, so 1/0 never runs when the condition is TRUE. A missing
// third argument gives FALSE and an empty second one gives 0. IF passes a range through whole, so
// SUM adds A1:A3. The text "true" is read as a condition, but "x" cannot be.
TEST_F(FormulaFunctionsTest, Logic) {
  const Case cases[] = {
      {"IF(A1>0,A1,0)", "1"},
      {"IF(A1>5,A1,0)", "0"},
      {"IF(A1>5,A1)", "FALSE"},
      {"IF(TRUE,,1)", "0"},
      {"IF(\"true\",1,2)", "1"},
      {"IF(\"x\",1,2)", "#VALUE!"},
      {"IF(D6,1,2)", "#N/A"},
      {"IF(TRUE,1,1/0)", "1"},
      {"SUM(IF(TRUE,A1:A3,C1:C3))", "6"},
      {"IFERROR(1/0,\"none\")", "\"none\""},
      {"IFERROR(D6,0)", "0"},
      {"IFERROR(A2,0)", "2"},
      {"AND(TRUE,1)", "TRUE"},
      {"AND(TRUE,0)", "FALSE"},
      {"AND(A1:A6)", "TRUE"},  // the text "x" and the blank are skipped
      {"AND(B1:B5)", "#VALUE!"},
      {"AND(\"x\")", "#VALUE!"},
      {"OR(FALSE,0)", "FALSE"},
      {"OR(FALSE,A2)", "TRUE"},
      {"OR(D1:D6)", "#N/A"},
      {"NOT(A1)", "FALSE"},
      {"NOT(0)", "TRUE"},
      {"ISBLANK(A6)", "TRUE"},
      {"ISBLANK(B5)", "FALSE"},  // "" is not blank
      {"ISBLANK(\"\")", "FALSE"},
      {"ISNUMBER(A1)", "TRUE"},
      {"ISNUMBER(D5)", "FALSE"},  // numeric text is text
      {"ISNUMBER(D6)", "FALSE"},
      {"TRUE()", "TRUE"},
      {"NOT(FALSE())", "TRUE"},
  };
  Check(cases, std::size(cases));
}

// LEN counts characters, not bytes, so the two-character Chinese text gives 2. D1 shows as
// "1234.5", which has 6 characters. A MID start past the end gives "" while a start of 0 gives
// #VALUE!. VALUE accepts separators, percent and ISO dates, and 12 + 1 = 13.
TEST_F(FormulaFunctionsTest, Text) {
  const Case cases[] = {
      {"LEN(\"城镇\")", "2"},
      {"LEN(D1)", "6"},
      {"LEN(E1)", "0"},
      {"LEFT(\"城镇土地\",2)", "\"城镇\""},
      {"LEFT(\"abc\")", "\"a\""},
      {"LEFT(\"abc\",10)", "\"abc\""},
      {"LEFT(\"abc\",-1)", "#VALUE!"},
      {"RIGHT(\"城镇土地\",3)", "\"镇土地\""},
      {"RIGHT(12345,2)", "\"45\""},
      {"MID(\"城镇土地使用税\",3,2)", "\"土地\""},
      {"MID(\"abc\",5,2)", "\"\""},
      {"MID(\"abc\",0,2)", "#VALUE!"},
      {"CONCATENATE(\"城镇\",A1,\"-\",TRUE)", "\"城镇1-TRUE\""},
      {"CONCATENATE(\"a\",D6)", "#N/A"},
      {"TEXT(D1,\"#,##0.00\")", "\"1,234.50\""},
      {"TEXT(D2,\"0%\")", "\"13%\""},
      {"TEXT(2.345,\"0.00\")", "\"2.35\""},
      {"TEXT(D4,\"yyyy-mm-dd\")", "\"2024-01-31\""},
      {"TEXT(\"12\",\"0.00\")", "\"12.00\""},
      {"VALUE(\"1,234.5\")", "1234.5"},
      {"VALUE(\"50%\")", "0.5"},
      {"VALUE(\"2024-01-31\")", "45322"},
      {"VALUE(\"abc\")", "#VALUE!"},
      {"VALUE(D5)+1", "13"},
  };
  Check(cases, std::size(cases));
}

// Serial 60 is 1900-02-29, so DATE(1900,3,1) is 61. Month 13 rolls into the next year and day 0
// falls back to the last day of the previous month. A year below 1900 has 1900 added, so 124
// becomes 2024, serial 45292.
TEST_F(FormulaFunctionsTest, Dates) {
  const Case cases[] = {
      {"DATE(2024,1,31)", "45322"},
      {"DATE(2024,13,1)", "45658"},  // 2025-01-01
      {"DATE(2024,3,0)", "45351"},   // 2024-02-29
      {"DATE(2024,0,1)", "45261"},   // 2023-12-01
      {"DATE(1900,2,29)", "60"},
      {"DATE(1900,3,1)", "61"},
      {"DATE(124,1,1)", "45292"},  // years below 1900 count from 1900
      {"DATE(10000,1,1)", "#NUM!"},
      {"DATE(1900,1,-1)", "#NUM!"},
      {"YEAR(D4)", "2024"},
      {"MONTH(D4)", "1"},
      {"DAY(D4)", "31"},
      {"DAY(60)", "29"},
      {"YEAR(\"2023-07-08\")", "2023"},
      {"YEAR(-1)", "#NUM!"},
      {"TODAY()", "45429"},  // 2024-05-17 from the test clock
      {"YEAR(TODAY())", "2024"},
  };
  Check(cases, std::size(cases));
}

// Worked sums: ">30" over C gives 40+50+60 = 150. A1:A6 ">1" matches A2 and A3, so 20+30 = 50. The
// one-cell sum range C1 widens to the criteria's size, so A2 = 2 picks C2 = 20. "APPLE*" matches
// apple and apple pie without regard to case, giving 10+40. For ">0", D's text "12" is left out,
// giving 10+20+40 = 70. COUNTIF(A:A,"<>x") counts 1,048,576 rows minus the one "x".
TEST_F(FormulaFunctionsTest, ConditionalSumsAndCounts) {
  const Case cases[] = {
      {"SUMIF(C1:C6,\">30\")", "150"},
      {"SUMIF(A1:A6,\">1\",C1:C6)", "50"},
      {"SUMIF(A1:A6,2,C1)", "20"},  // the sum range takes the criteria range's size
      {"SUMIF(B1:B6,\"apple\",C1:C6)", "10"},
      {"SUMIF(B1:B6,\"APPLE*\",C1:C6)", "50"},
      {"SUMIF(B1:B6,\"?anana\",C1:C6)", "20"},
      {"SUMIF(B1:B6,\"<>apple\",C1:C6)", "200"},
      {"SUMIF(B1:B7,\"\",C1:C7)", "50"},  // B5 is "" and B7 blank (C7 blank too)
      {"SUMIF('城镇土地使用税'!A1:A4,\"101\",'城镇土地使用税'!B1:B4)", "400"},
      {"SUMIF(城镇土地使用税!A:A,101,城镇土地使用税!B:B)", "400"},
      {"SUMIF(D1:D6,\">0\",C1:C6)", "70"},
      {"SUMIF(C1:C6,\">=\"&C2)", "200"},
      {"SUMIF(A1:A6,1,D1:D6)", "1234.5"},
      {"SUMIF(A1:A6,\"x\",D1:D6)", "45322"},
      {"SUMIF(C1:C6,\">0\",D1:D6)", "#N/A"},
      {"SUMIF(1,1)", "#VALUE!"},
      {"COUNTIF(B1:B6,\"a*\")", "2"},
      {"COUNTIF(B1:B6,\"<>\")", "5"},
      {"COUNTIF(B1:B6,\"=\")", "1"},
      {"COUNTIF(A1:A6,TRUE)", "1"},
      {"COUNTIF(A1:A6,\"<3\")", "2"},
      {"COUNTIF(D1:D6,12)", "1"},  // "12" kept as text counts
      {"COUNTIF(D1:D6,\"#N/A\")", "1"},
      {"COUNTIF(A:A,\"<>x\")", "1048575"},
      {"COUNTIF(B1:B6,\">b\")", "2"},
      {"SUMIFS(C1:C6,B1:B6,\"a*\",A1:A6,\">0\")", "10"},
      {"SUMIFS(C1:C6,B1:B6,\"a*\")", "50"},
      {"SUMIFS(C:C,A:A,\"<>\",B:B,\"<>apple\")", "140"},
      {"SUMIFS(C1:C6,B1:B5,\"a*\")", "#VALUE!"},
      {"SUMIFS(C1:C6,B1:B6)", "#VALUE!"},
  };
  // In the SUMIFS case over whole columns, A is non-blank in rows 1 to 5 and B is not apple in
  // rows 2 to 6, so C2 to C5 give 20+30+40+50 = 140.
  Check(cases, std::size(cases));
}

// Exact matching ignores case and takes wildcards, so "BAN*" finds Banana in row 2 and returns D2
// = 0.13. An empty fourth argument means exact, so 5 finds B6 and returns C6 = 60. Approximate
// matching takes the last key not above the value, so 25 returns "twenty" and 999 returns the last
// row. A value below the first key gives #N/A.
TEST_F(FormulaFunctionsTest, Lookup) {
  const Case cases[] = {
      {"VLOOKUP(\"banana\",B1:D6,2,FALSE)", "20"},
      {"VLOOKUP(\"BAN*\",B1:D6,3,FALSE)", "0.13"},
      {"VLOOKUP(\"kiwi\",B1:D6,2,FALSE)", "#N/A"},
      {"VLOOKUP(5,B1:C6,2,)", "60"},
      {"VLOOKUP(25,F1:G4,2)", "\"twenty\""},
      {"VLOOKUP(30,F1:G4,2,TRUE)", "\"thirty\""},
      {"VLOOKUP(999,F1:G4,2)", "\"thirty\""},
      {"VLOOKUP(-1,F1:G4,2)", "#N/A"},
      {"VLOOKUP(2,A1:C6,3,FALSE)", "20"},
      {"VLOOKUP(\"2\",A1:C6,3,FALSE)", "#N/A"},  // text does not find a number
      {"VLOOKUP(1,A1:C6,4,FALSE)", "#REF!"},
      {"VLOOKUP(1,A1:C6,0,FALSE)", "#VALUE!"},
      {"VLOOKUP(D6,A1:C6,2,FALSE)", "#N/A"},
      {"VLOOKUP(\"103\",城镇土地使用税!A:B,2,FALSE)", "400"},
      {"VLOOKUP(1,A1:G6,7,FALSE)", "\"none\""},
      {"VLOOKUP(3,A1:H6,8,FALSE)", "0"},  // an empty cell gives 0
  };
  Check(cases, std::size(cases));
}

// A call with the wrong number of arguments gives #VALUE!, and an unknown function gives #NAME?.
// IFERROR catches the #NAME? like any other error.
TEST_F(FormulaFunctionsTest, WrongArgumentCountsAndUnknownFunctions) {
  const Case cases[] = {
      {"ROUND(1)", "#VALUE!"},
      {"NOT(1,2)", "#VALUE!"},
      {"TODAY(1)", "#VALUE!"},
      {"FOO(1)", "#NAME?"},
      {"IFERROR(FOO(1),\"n\")", "\"n\""},
  };
  Check(cases, std::size(cases));
}

}  // namespace
}  // namespace mbtq::sheet
