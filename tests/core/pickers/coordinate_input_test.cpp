/*
 * Table-driven checks for the coordinate picker's pure helpers. Three degree/minute/second boxes
 * are validated by coordinate type and rebuilt to and from a setup text, each keystroke is judged
 * against the box and caret it lands on, and the strict number readers underneath are checked on
 * their own. Every loop streams its case inputs, so a failing row can be identified from the
 * output.
 */
#include "core/pickers/coordinate_input.h"

#include <gtest/gtest.h>

#include "core/pickers/number_text.h"

namespace mbtq::pickers {
namespace {

// The expected refusal texts differ only in the degree range. A check returns one of them whole,
// or the empty string when it accepts.
constexpr char kLongitudeRefusal[] =
    "度分为整数，度数在-180-180之间，取值开头不能为0，分秒小于60，秒的数字小数部分最多两位";
constexpr char kLatitudeRefusal[] =
    "度分为整数，度数在-90-90之间，取值开头不能为0，分秒小于60，秒的数字小数部分最多两位";

TEST(CoordinateRefusalTest, RangesByType) {
  const struct {
    const char* type;
    std::array<std::string, 3> boxes;
    const char* refusal;
  } cases[] = {
      {kLatitudeType, {"90", "0", "0"}, ""},
      {kLatitudeType, {"90", "60", "0"}, kLatitudeRefusal},
      {kLatitudeType, {"-90", "59", "59.99"}, ""},
      {kLatitudeType, {"91", "0", "0"}, kLatitudeRefusal},
      {kLatitudeType, {"30", "0", "60"}, kLatitudeRefusal},
      {kLongitudeType, {"-120", "30", "15.25"}, ""},
      {kLongitudeType, {"180", "0", "0"}, ""},
      {kLongitudeType, {"-181", "0", "0"}, kLongitudeRefusal},
      {kLongitudeType, {"120", "", "0"}, kLongitudeRefusal},   // not a number counts as 200
      {kLongitudeType, {"1.5", "0", "0"}, kLongitudeRefusal},  // degrees are whole
      {kLongitudeType, {"120", "0", "x"}, kLongitudeRefusal},
      {"", {"999", "99", "99"}, ""},
  };
  // Degree bounds are inclusive (90 and 180 pass, 91 and -181 fail), but minutes and seconds must
  // stay below 60 (60 fails, 59.99 passes). An empty type refuses nothing, even 999 degrees.
  for (const auto& c : cases) {
    EXPECT_EQ(CoordinateRefusal(c.type, c.boxes), c.refusal)
        << c.type << " " << CoordinateAnswer(c.boxes);
  }
}

TEST(CoordinateSetupTest, ValueSplitIntoTheBoxes) {
  const struct {
    const char* parm;
    const char* caption;
    const char* type;
    std::array<std::string, 3> boxes;
  } cases[] = {
      {R"({"text":"经度","type":"dlzb_jd","val":"-120°30′15.25″"})",
       "经度",
       "dlzb_jd",
       {"-120", "30", "15.25"}},
      {R"({"text":"纬度","type":"dlzb_wd","val":"30°15′"})", "纬度", "dlzb_wd", {"30", "15", ""}},
      {R"({"type":"dlzb_wd","val":"30"})", "地理坐标：", "dlzb_wd", {"30", "", ""}},
      {R"({"text":"","type":"dlzb_jd","val":""})", "地理坐标：", "dlzb_jd", {"0", "0", "0"}},
      {"120°30′0″", "地理坐标：", "", {"0", "0", "0"}},
  };
  // A val written as degrees°minutes′seconds″ fills the boxes from the left, and missing parts
  // stay empty, so "30°15′" leaves the seconds box blank. An empty val, or a parm that is not
  // JSON, gives three "0" boxes. A missing or empty text falls back to the default caption.
  for (const auto& c : cases) {
    const CoordinateSetup setup = ReadCoordinateSetup(c.parm);
    EXPECT_EQ(setup.caption, c.caption) << c.parm;
    EXPECT_EQ(setup.type, c.type) << c.parm;
    EXPECT_EQ(setup.boxes, c.boxes) << c.parm;
  }
  // For a full set of boxes, CoordinateAnswer reproduces the first case's val, so setup and answer
  // round-trip.
  EXPECT_EQ(CoordinateAnswer({"-120", "30", "15.25"}), "-120°30′15.25″");
}

TEST(CoordinateKeyTest, KeysEachBoxTakes) {
  using enum KeyVerdict;
  const struct {
    int box;
    const char* text;
    size_t caret;
    char32_t key;
    KeyVerdict verdict;
  } cases[] = {
      {2, "15.25", 5, '3', kRefuse},                                    // a third decimal
      {2, "15.2", 4, '5', kAccept},     {2, "15.25", 0, '1', kAccept},  // before the point
      {2, "1525", 2, '.', kAccept},  // two characters after the caret
      {2, "1525", 1, '.', kRefuseBeep}, {2, "15.2", 4, '.', kRefuseBeep},
      {0, "120", 3, '.', kRefuseBeep},  {1, "30", 2, '.', kRefuseBeep},
      {0, "120", 0, '-', kAccept},      {0, "120", 1, '-', kRefuseBeep},
      {0, "-120", 0, '-', kRefuseBeep}, {1, "30", 0, '-', kRefuseBeep},
      {0, "120", 3, 'a', kRefuse},      {0, "120", 3, U'度', kRefuse},
      {2, "15.25", 5, 8, kAccept},  // backspace
      {0, "120", 3, 3, kAccept},    // Ctrl+C
      {0, "120", 3, 22, kAccept},   // Ctrl+V
      {0, "120", 3, 24, kRefuse},   // Ctrl+X
  };
  // Box 0 is degrees, 1 minutes and 2 seconds. A point is taken only in the seconds box, only
  // once, and only where at most two characters follow the caret. A minus is taken only at caret 0
  // of the degrees box when none is there yet. Letters and other characters are refused silently,
  // while a misplaced point or minus also beeps.
  for (const auto& c : cases) {
    EXPECT_EQ(FilterCoordinateKey(c.box, c.text, c.caret, c.key), c.verdict)
        << c.box << " " << c.text << " " << c.caret << " " << static_cast<int>(c.key);
  }
}

TEST(NumberTextTest, StrictWholeAndDecimalNumbers) {
  const struct {
    const char* text;
    int whole;
    double decimal;
  } cases[] = {
      {"12", 12, 12},    {"-5", -5, -5},
      {"+3", 3, 3},      {"15.25", 200, 15.25},
      {".5", 200, 0.5},  {"-.5", 200, -0.5},
      {"12.", 200, 12},  {"", 200, 200},
      {"x", 200, 200},   {"1.2.3", 200, 200},
      {"1e3", 200, 200}, {" 5", 200, 200},
      {"-", 200, 200},   {"99999999999", 200, 99999999999.0},
  };
  // IntTextOr takes only an optional sign and digits, so "15.25" and "99999999999" fall back to
  // 200. DecimalTextOr also takes a point with the digits on either side missing, but not
  // exponents, leading spaces or a lone sign.
  for (const auto& c : cases) {
    EXPECT_EQ(IntTextOr(c.text, 200), c.whole) << c.text;
    EXPECT_DOUBLE_EQ(DecimalTextOr(c.text, 200), c.decimal) << c.text;
  }
}

}  // namespace
}  // namespace mbtq::pickers
