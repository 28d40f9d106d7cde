// The coordinate picker's rules: the cell's degrees, minutes and seconds split into three
// boxes, the keys each box takes, the range check by coordinate type and the answer text.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace mbtq::pickers {

inline constexpr char kLongitudeType[] = "dlzb_jd";
inline constexpr char kLatitudeType[] = "dlzb_wd";
inline constexpr char kDefaultCoordinateCaption[] = "地理坐标：";
// The boxes' longest texts: degrees, minutes, seconds.
inline constexpr std::array<int, 3> kCoordinateBoxLengths{4, 2, 5};

struct CoordinateSetup {
  std::string caption = kDefaultCoordinateCaption;
  std::string type;
  std::array<std::string, 3> boxes{"0", "0", "0"};
};

// Reads {"text", "type", "val"}: the caption (default when missing or empty), the type, and
// `val` split at "°", "′" and "″" (a missing part gives an empty box; an empty `val` keeps
// the zeros). A text that is not a JSON object keeps every default.
CoordinateSetup ReadCoordinateSetup(std::string_view parm);

enum class KeyVerdict { kAccept, kRefuse, kRefuseBeep };

// Whether box 0, 1 or 2 takes the key typed at `caret` (characters) into `text` (the box's
// text without its selection): digits, backspace, Ctrl+C and Ctrl+V; "-" once, first, in the
// degrees; "." once in the seconds with at most two characters after it; no third decimal.
KeyVerdict FilterCoordinateKey(int box, std::string_view text, size_t caret, char32_t key);

// The message refusing the boxes for the type, or "" when they may be sent. Texts that are not
// numbers count as 200.
std::string CoordinateRefusal(std::string_view type, const std::array<std::string, 3>& boxes);

// "%s°%s′%s″".
std::string CoordinateAnswer(const std::array<std::string, 3>& boxes);

}  // namespace mbtq::pickers
