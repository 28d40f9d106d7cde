/*
 * Checks the value helpers of the formula layer: reading text as a number, ordering values of
 * mixed types, converting a cell value to a number, boolean or text, turning non-finite results
 * into an error, and recognising error codes. Each row of a case table is traced through the
 * function under test, with the input text as the failure message so that a failing row names
 * itself.
 */
#include "core/sheet/formula/formula_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mbtq::sheet {
namespace {

TEST(FormulaValueTest, TextNumbersAndComparisons) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // "1,234.5" passes but "1,23" fails, so thousands separators must come in groups of three.
  // "1e999" overflows a double and is refused like "inf" and "nan". Date text becomes a day
  // serial: "1900-03-01" gives 61, one past serial 60, which number_format_test formats as
  // 1900-02-29.
  const Case cases[] = {
      {"12", true, 12},
      {" -1.5e3 ", true, -1500},
      {"50%", true, 0.5},
      {"1,234.5", true, 1234.5},
      {"1,234,567", true, 1234567},
      {"1,23", false, 0},
      {"+7", true, 7},
      {".5", true, 0.5},
      {"abc", false, 0},
      {"", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"2024-01-31", true, 45322},
      {"1900-03-01", true, 61},
      {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    // x starts at -1, a value no row expects, so a call that reports success but never writes x
    // cannot pass.
    double x = -1;
    EXPECT_EQ(TextToNumber(c.text, &x), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(x, c.value) << c.text;
    }
  }
  // Mixed types order numbers before text and text before booleans, whatever their contents: 1e9
  // still sorts below the empty string. Two empty values compare equal.
  EXPECT_LT(CompareValues(CellValue::Number(1e9), CellValue::Text("")), 0);
  EXPECT_LT(CompareValues(CellValue::Text("zzz"), CellValue::Boolean(false)), 0);
  EXPECT_EQ(CompareValues(CellValue(), CellValue()), 0);
  // The case-insensitive comparison folds Cyrillic letters as well as ASCII.
  EXPECT_EQ(CompareTextNoCase("Привет", "ПРИВЕТ"), 0);
}

TEST(FormulaValueTest, NumbersAsText) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1234.5, "1234.5"},
      {0.1 + 0.2, "0.3"},
      {1e15, "1E+15"},
      {123456789012345, "123456789012345"},
      {1e-10, "1E-10"},
      {-2.5e-7, "-0.00000025"},
      {1.23456789012345678e20, "1.23456789012346E+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberToText(c.x), c.text) << c.x;
}

TEST(FormulaValueTest, Conversions) {
  double x = -1;
  CellValue error;
  // An empty value counts as 0 and TRUE as 1. Text that is not a number fails with
  // ErrorValue(kErrorValue), while an error operand fails and passes its own error on through the
  // out-parameter.
  EXPECT_TRUE(ToNumber(CellValue(), &x, &error));
  EXPECT_EQ(x, 0);
  EXPECT_TRUE(ToNumber(CellValue::Boolean(true), &x, &error));
  EXPECT_EQ(x, 1);
  EXPECT_FALSE(ToNumber(CellValue::Text("x"), &x, &error));
  EXPECT_EQ(error, ErrorValue(kErrorValue));
  EXPECT_FALSE(ToNumber(ErrorValue(kErrorNA), &x, &error));
  EXPECT_EQ(error, ErrorValue(kErrorNA));

  bool b = false;
  EXPECT_TRUE(ToBoolean(CellValue::Text("true"), &b, &error));
  EXPECT_TRUE(b);
  // Any nonzero number is true, a negative fraction included. Text "true" converts, but "yes" does
  // not.
  EXPECT_TRUE(ToBoolean(CellValue::Number(-0.5), &b, &error));
  EXPECT_TRUE(b);
  EXPECT_FALSE(ToBoolean(CellValue::Text("yes"), &b, &error));

  EXPECT_EQ(ToText(CellValue::Boolean(false)), "FALSE");
  EXPECT_EQ(ToText(CellValue::Number(2.5)), "2.5");
  EXPECT_EQ(NumberResult(std::numeric_limits<double>::infinity()), ErrorValue(kErrorNum));
  EXPECT_EQ(NumberResult(std::nan("")), ErrorValue(kErrorNum));

  std::string code;
  // Matching ignores case and writes the upper-case spelling to code. An unknown code such as
  // "#CIRC!" is rejected, and the out-parameter may be left out.
  EXPECT_TRUE(IsErrorCode("#n/a", &code));
  EXPECT_EQ(code, "#N/A");
  EXPECT_FALSE(IsErrorCode("#CIRC!"));
}

}  // namespace
}  // namespace mbtq::sheet
