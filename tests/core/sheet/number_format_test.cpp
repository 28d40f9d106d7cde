/*
 * Runs the number formatter over format codes and checks the text it produces: percent and
 * thousands grouping, rounding, sections split by ';', quoted literals, scientific notation,
 * scaling by a trailing comma, and date and time codes. It also checks the conversion between
 * calendar dates and day serials, including the 1900-02-29 that the serials keep, and how a style
 * picks its code by built-in id or by custom string.
 */
#include "core/sheet/format/number_format.h"

#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

TEST(NumberFormatTest, NumbersByCode) {
  // Halves round away from zero: 2.5 under "0" gives "3", and 0.5 under "#,##0" gives "1". The
  // second section of "0.00;(0.00)" formats negatives and adds no minus sign of its own, while
  // "[Red]" is a colour tag that prints nothing. A trailing comma divides by 1000, so 1500000
  // under "#,##0," shows "1,500". General prints 1/3 with nine decimals and 1234567890123 as
  // 1.23457E+12.
  struct Case {
    double x;
    const char* code;
    const char* text;
  } cases[] = {
      {0.13, "0%", "13%"},
      {0.1234, "0.00%", "12.34%"},
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567.891, "#,##0", "1,234,568"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {2.345, "0.00", "2.35"},
      {2.5, "0", "3"},
      {0.5, "#,##0", "1"},
      {12, "0.00", "12.00"},
      {1.5, "General", "1.5"},
      {1234567890123.0, "General", "1.23457E+12"},
      {0.1 + 0.2, "General", "0.3"},
      {1.0 / 3, "General", "0.333333333"},
      {12345.678, "0.0", "12345.7"},
      {-5, "0.00;(0.00)", "(5.00)"},
      {-5, "0.00;[Red]-0.00", "-5.00"},
      {0, "0.00;-0.00;\"zero\"", "zero"},
      {1234.5, "\"¥\"#,##0.00", "¥1,234.50"},
      {1234.5, "#,##0.00\"元\"", "1,234.50元"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012, "0.0E+0", "1.2E-4"},
      {1500000, "#,##0,", "1,500"},
      {42, "@", "42"},
      {3, "0.######", "3"},
      {3.1415926, "0.######", "3.141593"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumberByCode(c.x, c.code), c.text) << c.code;
}

TEST(NumberFormatTest, DatesAndTimes) {
  // 2024-03-05 is serial 45356. The time cases add fractions of a day to it, so 13/24 + 5/1440
  // shows as 13:05.
  base::CivilDate d{2024, 3, 5};
  double serial = DateToSerial(d);
  EXPECT_EQ(serial, 45356);
  // "[h]" counts elapsed hours past 24, so 1.5 days shows as 36:00. Serial 60 is 1900-02-29, which
  // pushes 1900-03-01 to 61.
  struct Case {
    double x;
    const char* code;
    const char* text;
  } cases[] = {
      {serial, "yyyy-mm-dd", "2024-03-05"},
      {serial, "yyyy/m/d", "2024/3/5"},
      {serial, "yyyy\"年\"m\"月\"d\"日\"", "2024年3月5日"},
      {serial, "yyyy年m月d日", "2024年3月5日"},
      {serial, "dd/mm/yy", "05/03/24"},
      {serial, "d-mmm-yy", "5-Mar-24"},
      {serial, "dddd", "Tuesday"},
      {serial + 0.5, "yyyy-mm-dd hh:mm:ss", "2024-03-05 12:00:00"},
      {0.75, "h:mm AM/PM", "6:00 PM"},
      {1.5, "[h]:mm", "36:00"},
      {serial + 13.0 / 24 + 5.0 / 1440, "h:mm", "13:05"},
      {60, "yyyy-mm-dd", "1900-02-29"},
      {1, "yyyy-mm-dd", "1900-01-01"},
      {61, "yyyy-mm-dd", "1900-03-01"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumberByCode(c.x, c.code), c.text) << c.code;
  // IsDateFormat skips a bracketed locale prefix and any text in quotes. In "\"dd\"0" the d's are
  // only a literal, so it is a number format.
  EXPECT_TRUE(IsDateFormat("yyyy-mm-dd"));
  EXPECT_TRUE(IsDateFormat("[$-804]yyyy\"年\"m\"月\""));
  EXPECT_FALSE(IsDateFormat("#,##0.00"));
  EXPECT_FALSE(IsDateFormat("\"dd\"0"));
}

TEST(NumberFormatTest, SerialsRoundTrip) {
  // The round trips cover both sides of the 1900 leap day and the last day accepted. Serials -1
  // and 3e6 lie outside the range and are refused.
  for (base::CivilDate d :
       {base::CivilDate{1900, 1, 1}, base::CivilDate{1900, 2, 28}, base::CivilDate{1900, 3, 1},
        base::CivilDate{2000, 2, 29}, base::CivilDate{9999, 12, 31}}) {
    base::CivilDate back;
    ASSERT_TRUE(SerialToDate(DateToSerial(d), &back));
    EXPECT_EQ(back, d);
  }
  base::CivilDate out;
  EXPECT_FALSE(SerialToDate(-1, &out));
  EXPECT_FALSE(SerialToDate(3e6, &out));
}

TEST(NumberFormatTest, ValuesOfEveryType) {
  // Text ignores a numeric code that has no '@' placeholder. With four sections the fourth formats
  // text, giving "[abc]". Errors print as themselves, and an empty value prints as "".
  EXPECT_EQ(FormatValue(CellValue::Text("abc"), "0.00"), "abc");
  EXPECT_EQ(FormatValue(CellValue::Text("abc"), "\"编号:\"@"), "编号:abc");
  EXPECT_EQ(FormatValue(CellValue::Text("abc"), "0;-0;0;\"[\"@\"]\""), "[abc]");
  EXPECT_EQ(FormatValue(CellValue::Boolean(true), "General"), "TRUE");
  EXPECT_EQ(FormatValue(CellValue::Error("#DIV/0!"), "0.00"), "#DIV/0!");
  EXPECT_EQ(FormatValue(CellValue::Empty(), "0.00"), "");
}

TEST(NumberFormatTest, CellTextsByStyle) {
  Style percent;
  // Built-in id 9 supplies "0%" without any code string, while custom id 164 needs num_fmt. The
  // plain text ignores the format and prints the raw number. Built-in id 14 shows 45356 as
  // "2024/3/5", and a default style resolves to "General".
  percent.num_fmt_id = 9;
  Cell c;
  c.type = CellType::kNumber;
  c.number = 0.13;
  EXPECT_EQ(CellDisplayText(c, percent), "13%");
  EXPECT_EQ(CellPlainText(c, percent), "0.13");
  Style custom;
  custom.num_fmt_id = 164;
  custom.num_fmt = "#,##0.00";
  c.number = 1234.5;
  EXPECT_EQ(CellDisplayText(c, custom), "1,234.50");
  EXPECT_EQ(CellPlainText(c, custom), "1234.5");
  Style date;
  date.num_fmt_id = 14;
  c.number = 45356;
  EXPECT_EQ(CellDisplayText(c, date), "2024/3/5");
  EXPECT_EQ(StyleFormatCode(Style{}), "General");
}

}  // namespace
}  // namespace mbtq::sheet
