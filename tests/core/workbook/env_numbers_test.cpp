/*
 * Checks the number helpers of the environmental sheets: half-even rounding judged on the decimal
 * text rather than the binary value, lenient amount parsing, strict integer parsing with a
 * fallback, and the amount and unit texts.
 */
#include "core/workbook/env/env_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace mbtq::workbook {
namespace {

TEST(EnvNumbersTest, HalvesRoundToTheEvenDigitOfTheDecimalText) {
  struct Case {
    int n;
    double x;
    double rounded;
  } cases[] = {
      {2, 0.025, 0.02},
      {2, 0.035, 0.04},
      {2, 0.0250001, 0.03},
      {2, 1.005, 1.0},
      {2, 2.675, 2.68},
      {2, 47.37, 47.37},
      {2, 0.125, 0.12},
      {2, -0.025, -0.02},
      {0, 2.5, 2},
      {0, 3.5, 4},
      {2, 9.995, 10.0},
      {2, 0.05 * 0.5, 0.02},
      {2, 63.16 * 0.75, 47.37},
  };
  // 1.005 rounds to 1.00 because its text is an exact half and 0 is even. 2.675 goes up to 2.68
  // because 7 is odd. 0.0250001 is above the half and goes to 0.03.
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.n, c.x), c.rounded) << c.n << " " << c.x;
}

TEST(EnvNumbersTest, TextsAndIntegers) {
  EXPECT_EQ(EnvNumber("1,234.5"), 1234.5);
  EXPECT_EQ(EnvNumber("abc"), 0);
  EXPECT_EQ(EnvNumber(""), 0);
  struct Case {
    const char* text;
    int value;
  } integers[] = {{"65", 65},  {"+7", 7},     {"-3", -3},    {"60.5", 10000},
                  {"", 10000}, {"6x", 10000}, {" 60", 10000}};
  // Only an optional sign followed by digits counts as an integer; a decimal, an empty text,
  // trailing characters or a leading space all give the fallback.
  for (const Case& c : integers) EXPECT_EQ(EnvInteger(c.text, 10000), c.value) << c.text;
  // Amounts are rounded to two decimals and units to six, with trailing zeros and the point
  // dropped.
  EXPECT_EQ(EnvAmountText(63.1578947), "63.16");
  EXPECT_EQ(EnvAmountText(700), "700");
  EXPECT_EQ(EnvUnitsText(50 / 0.95), "52.631579");
  EXPECT_EQ(EnvUnitsText(1.5), "1.5");
}

}  // namespace
}  // namespace mbtq::workbook
