/*
 * Checks how typed text becomes a cell value: numbers with an optional sign, exponent, percent
 * sign or groups of three; booleans in any case; everything else kept as text. Text stays text
 * where reading it as a number would change it: the leading zeros of "001", an 18-digit string and
 * a date. A text number format (built-in id 49) keeps all typed text as text, while empty input
 * still gives an empty value.
 */
#include "core/sheet/format/typed_text.h"

#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

struct TypedCase {
  const char* typed;
  CellValue value;
};

TEST(TypedTextTest, TypedTextBecomesTheValueASpreadsheetGivesIt) {
  const TypedCase cases[] = {
      {"", CellValue::Empty()},
      {"12", CellValue::Number(12)},
      {" -3.5 ", CellValue::Number(-3.5)},
      {"+7", CellValue::Number(7)},
      {"1,234.5", CellValue::Number(1234.5)},
      {"12%", CellValue::Number(0.12)},
      {"1e3", CellValue::Number(1000)},
      {"0.25", CellValue::Number(0.25)},
      {"true", CellValue::Boolean(true)},
      {"FALSE", CellValue::Boolean(false)},
      {"001", CellValue::Text("001")},
      {"330102199001011234", CellValue::Text("330102199001011234")},
      {"1,23", CellValue::Text("1,23")},
      {"inf", CellValue::Text("inf")},
      {"2024-01-15", CellValue::Text("2024-01-15")},
      {"甲", CellValue::Text("甲")},
      {"   ", CellValue::Text("   ")},
      {"-0.5", CellValue::Number(-0.5)},
      {"1,234,567", CellValue::Number(1234567)},
      {"12,34,567", CellValue::Text("12,34,567")},
  };
  for (const TypedCase& c : cases) {
    // Type, text and number are compared one by one, so the number carried by a text value must
    // match too.
    CellValue v = ValueFromTypedText(c.typed, Style{});
    EXPECT_EQ(v.type, c.value.type) << c.typed;
    EXPECT_EQ(v.text, c.value.text) << c.typed;
    EXPECT_DOUBLE_EQ(v.number, c.value.number) << c.typed;
  }
}

TEST(TypedTextTest, TextFormattedCellsKeepText) {
  Style text_format;
  text_format.num_fmt_id = 49;
  EXPECT_EQ(ValueFromTypedText("12", text_format), CellValue::Text("12"));
  EXPECT_EQ(ValueFromTypedText("TRUE", text_format), CellValue::Text("TRUE"));
  EXPECT_EQ(ValueFromTypedText("", text_format), CellValue::Empty());
}

}  // namespace
}  // namespace mbtq::sheet
