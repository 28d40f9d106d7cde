/*
 * Checks colour conversions and the style table. A TColor holds the same three bytes as RGB in
 * reverse order, so 0x123456 becomes 0x563412, and converting there and back returns the input.
 * Indexed and theme colours resolve to RGB, and a tint adjusts the base colour. StyleTable interns
 * styles so that equal styles share one id, with the default style at id 0.
 */
#include "core/sheet/style.h"

#include <gtest/gtest.h>

namespace mbtq::sheet {
namespace {

TEST(StyleTest, TColorAndRgbConvert) {
  // The system's light grey: the same bytes either way round.
  EXPECT_EQ(TColorToRgb(14277081), 0xD9D9D9u);
  EXPECT_EQ(RgbToTColor(0xD9D9D9), 14277081);
  // clRed is $000000FF in Delphi.
  EXPECT_EQ(TColorToRgb(0x0000FF), 0xFF0000u);
  EXPECT_EQ(RgbToTColor(0xFF0000), 0x0000FF);
  EXPECT_EQ(RgbToTColor(0x123456), 0x563412);
  EXPECT_EQ(TColorToRgb(RgbToTColor(0xABCDEF)), 0xABCDEFu);
  EXPECT_EQ(RgbHex(0xD9D9D9), "D9D9D9");
  EXPECT_EQ(RgbHex(0x0000FF), "0000FF");
}

TEST(StyleTest, ColorsResolveToRgb) {
  EXPECT_EQ(Color::Rgb(0x123456).ToRgb(), 0x123456u);
  // Here indexed colour 10 resolves to red, theme 0 to white and theme 1 to black.
  EXPECT_EQ((Color{Color::Kind::kIndexed, 0, 10}).ToRgb(), 0xFF0000u);
  EXPECT_EQ((Color{Color::Kind::kTheme, 0, 1}).ToRgb(), 0x000000u);
  EXPECT_EQ((Color{Color::Kind::kTheme, 0, 0}).ToRgb(), 0xFFFFFFu);
  // Darkening white by 15% gives the familiar D9D9D9.
  EXPECT_EQ((Color{Color::Kind::kTheme, 0, 0, -0.14999847407452621}).ToRgb(), 0xD9D9D9u);
}

TEST(StyleTest, InternReusesEqualStyles) {
  StyleTable table;
  // A new table already holds the default style at id 0, so the first style added gets id 1.
  EXPECT_EQ(table.size(), 1u);
  Style grey;
  grey.fill = Fill::Solid(0xD9D9D9);
  uint32_t a = table.Intern(grey);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(table.Intern(grey), a);
  EXPECT_EQ(table.Intern(Style{}), 0u);
  // "Unlock this cell and paint it white" twice adds one style.
  auto unlock_white = [](Style& s) {
    s.locked = false;
    s.fill = Fill::Solid(0xFFFFFF);
  };
  // Derive applies the change to a copy of the given style and interns the result. Because the
  // change overwrites the fill, starting from grey or from the default gives the same b. An
  // unknown id such as 999 falls back to the default style.
  uint32_t b = table.Derive(a, unlock_white);
  EXPECT_EQ(table.Derive(a, unlock_white), b);
  EXPECT_EQ(table.Derive(0, unlock_white), b);
  EXPECT_EQ(table.size(), 3u);
  EXPECT_FALSE(table.Get(b).locked);
  EXPECT_EQ(&table.Get(999), &table.Get(0));
}

TEST(StyleTest, BuiltinFormats) {
  EXPECT_EQ(BuiltinNumberFormat(0), "General");
  EXPECT_EQ(BuiltinNumberFormat(4), "#,##0.00");
  EXPECT_EQ(BuiltinNumberFormat(9), "0%");
  EXPECT_EQ(BuiltinNumberFormat(14), "yyyy/m/d");
  EXPECT_EQ(BuiltinNumberFormat(49), "@");
  EXPECT_EQ(BuiltinNumberFormat(164), "");
}

}  // namespace
}  // namespace mbtq::sheet
