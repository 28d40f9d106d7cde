/*
 * Tests decimal rounding, number text, tolerant parsing and pattern formatting. Rounding works on
 * the decimal digits, half away from zero, so 2.345, stored in binary as 2.34499..., still becomes
 * 2.35. Trailing zeros are dropped, a result that rounds to zero is printed without a sign, and
 * values that are not finite become NAN or INF.
 */
#include "core/base/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mbtq::base {
namespace {

TEST(DecimalTextTest, FormatRoundedWorksOnTheDecimalText) {
  struct Case {
    int n;
    double x;
    const char* expected;
  };
  // Halves round away from zero (-2.5 gives -3). A carry can add a digit (999.995 gives 1000).
  // Large values such as 1e21 are printed in full, and a negative decimal count acts like 0 (2.6
  // gives 3).
  const Case cases[] = {
      {2, 2.345, "2.35"},  // 2.34499999... in binary
      {2, 1.005, "1.01"},  // 1.00499999... in binary
      {0, -2.5, "-3"},
      {0, 2.5, "3"},
      {0, 0.5, "1"},
      {0, 0.49, "0"},
      {2, 2.0, "2"},
      {2, 12.3, "12.3"},
      {2, 0.0, "0"},
      {2, -0.0, "0"},
      {2, -0.001, "0"},
      {2, -0.005, "-0.01"},
      {6, 0.1 + 0.2, "0.3"},
      {2, 999.995, "1000"},
      {2, -999.995, "-1000"},
      {3, 123456.7891, "123456.789"},
      {1, 0.05, "0.1"},
      {1, 0.04999, "0"},
      {4, 1.23456789e-3, "0.0012"},
      {8, 1.5e-7, "0.00000015"},
      {2, 1.5e-7, "0"},
      {2, 1e21, "1000000000000000000000"},
      {2, 123456789012.345, "123456789012.35"},
      {-1, 2.6, "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRounded(c.n, c.x), c.expected) << c.n << " " << c.x;
  }
}

TEST(DecimalTextTest, NonFiniteNumbers) {
  EXPECT_EQ(FormatRounded(2, std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatRounded(2, std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FormatRounded(2, -std::numeric_limits<double>::infinity()), "-INF");
  // RoundDecimals passes NaN through as NaN, with no text in between.
  EXPECT_TRUE(std::isnan(RoundDecimals(2, std::numeric_limits<double>::quiet_NaN())));
}

TEST(DecimalTextTest, RoundDecimalsReadsTheRoundedTextBack) {
  EXPECT_EQ(RoundDecimals(2, 2.345), 2.35);
  EXPECT_EQ(RoundDecimals(2, 1.005), 1.01);
  EXPECT_EQ(RoundDecimals(0, -2.5), -3.0);
  EXPECT_EQ(RoundDecimals(2, 0.1 + 0.2), 0.3);
  EXPECT_EQ(RoundDecimals(6, 1.23456789), 1.234568);
  const double tiny = RoundDecimals(2, -0.001);
  EXPECT_EQ(tiny, 0.0);
  // -0.001 rounded to two places is +0.0, not -0.0, so the sign bit is clear.
  EXPECT_FALSE(std::signbit(tiny));
}

TEST(DecimalTextTest, NumberTextHasSixDecimalsAtMost) {
  EXPECT_EQ(NumberText(1.23456789), "1.234568");
  EXPECT_EQ(NumberText(100.0), "100");
  EXPECT_EQ(NumberText(0.000123), "0.000123");
  // After rounding to six places -0.0000001 is zero, and it prints as "0" without a minus sign.
  EXPECT_EQ(NumberText(-0.0000001), "0");
  EXPECT_EQ(NumberText(-12.5), "-12.5");
}

TEST(DecimalTextTest, ParseNumberIsTolerant) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // Commas and inner spaces are ignored, surrounding whitespace is trimmed and exponents are
  // accepted. Only one sign is allowed. The words inf and nan, and values that overflow such as
  // 1e999, are rejected.
  const Case cases[] = {
      {"1,234.50", true, 1234.5}, {" 12 ", true, 12},
      {"-3.5", true, -3.5},       {"+7", true, 7},
      {"1 234", true, 1234},      {"1e3", true, 1000},
      {"\t0.25\r\n", true, 0.25}, {"", false, 0},
      {"   ", false, 0},          {",,", false, 0},
      {"abc", false, 0},          {"1.2.3", false, 0},
      {"12abc", false, 0},        {"--1", false, 0},
      {"+-1", false, 0},          {"inf", false, 0},
      {"nan", false, 0},          {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    // The -99 sentinel shows that a failed parse leaves the output untouched.
    double value = -99;
    EXPECT_EQ(ParseNumber(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    } else {
      EXPECT_EQ(value, -99) << c.text;
    }
  }
}

TEST(DecimalTextTest, FormatNumberPatterns) {
  struct Case {
    double x;
    const char* pattern;
    const char* expected;
  };
  // In a pattern, ',' groups thousands, '0' is a digit always printed and '#' a digit printed only
  // when needed. Text around the number is copied, and a minus sign goes before a currency prefix.
  // With "0.00;(0.00)", a positive value uses the first section. An empty pattern falls back to
  // plain number text.
  const Case cases[] = {
      {1234.5, "#,##0.00", "1,234.50"},
      {-1234567.891, "#,##0.00", "-1,234,567.89"},
      {0, "#,##0.00", "0.00"},
      {100, "#,##0.00", "100.00"},
      {2.345, "#,##0.00", "2.35"},
      {1234.5, "#,##0", "1,235"},
      {999.5, "#,##0", "1,000"},
      {1e6, "#,##0", "1,000,000"},
      {0.005, "0.00", "0.01"},
      {-0.004, "0.00", "0.00"},
      {2.5, "0", "3"},
      {1.23456789, "0.######", "1.234568"},
      {1.5, "0.######", "1.5"},
      {12, "0.##", "12"},
      {1.25, "0.0#", "1.25"},
      {1.2, "0.0#", "1.2"},
      {5, "000", "005"},
      {0.5, "#.##", ".5"},
      {1234.5, "¥#,##0.00元", "¥1,234.50元"},
      {-5, "¥0.00", "-¥5.00"},
      {1.5, "0.00;(0.00)", "1.50"},
      {123.25, "", "123.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.x, c.pattern), c.expected) << c.x << " " << c.pattern;
  }
}

}  // namespace
}  // namespace mbtq::base
