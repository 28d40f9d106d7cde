/*
 * Reads the coordinate picker's setup JSON into a caption, a type and three box texts. It then
 * judges each key typed into a box, checks the finished boxes against the type's degree limit, and
 * joins the boxes into the answer. The calls share no state. The box index 0, 1 or 2 that the
 * caller passes selects degrees, minutes or seconds in the key filter.
 */
#include "core/pickers/coordinate_input.h"

#include <algorithm>
#include <cmath>

#include "core/base/json.h"
#include "core/pickers/number_text.h"

namespace mbtq::pickers {
namespace {

constexpr std::string_view kSeparators[] = {"°", "′", "″"};
// This is larger than either degree limit and than 59, so a box that is not a number, including an
// empty one, always fails the range check.
constexpr int kNotNumber = 200;

constexpr char32_t kBackspace = 8;
constexpr char32_t kCtrlC = 3;
constexpr char32_t kCtrlV = 22;

}  // namespace

CoordinateSetup ReadCoordinateSetup(std::string_view parm) {
  CoordinateSetup setup;
  const base::Json object = base::ParseOutsideJson(parm);
  if (!object.is_object()) return setup;
  const std::string caption = base::MemberText(object, "text");
  if (!caption.empty()) setup.caption = caption;
  setup.type = base::MemberText(object, "type");
  const std::string val_text = base::MemberText(object, "val");
  std::string_view val = val_text;
  if (val.empty()) return setup;
  // Each box takes the text up to the earliest separator of any kind, so "120°30′15.5″" gives 120,
  // 30 and 15.5. When no separator is left, the rest goes into that box and the later boxes get
  // "".
  for (size_t box = 0; box < setup.boxes.size(); ++box) {
    // The next separator of any kind ends this box's part.
    size_t cut = std::string_view::npos;
    size_t width = 0;
    for (std::string_view separator : kSeparators) {
      const size_t at = val.find(separator);
      if (at < cut) {
        cut = at;
        // The separators are multi-character text, so the cut skips exactly the length of the one
        // found.
        width = separator.size();
      }
    }
    setup.boxes[box] = std::string(val.substr(0, cut));
    val = cut == std::string_view::npos ? std::string_view() : val.substr(cut + width);
  }
  return setup;
}

KeyVerdict FilterCoordinateKey(int box, std::string_view text, size_t caret, char32_t key) {
  if (key == kBackspace || key == kCtrlC || key == kCtrlV) return KeyVerdict::kAccept;
  caret = std::min(caret, text.size());
  const size_t point = text.find('.');
  if (key >= '0' && key <= '9') {
    // Two decimals at most once the seconds have a point.
    if (box == 2 && point != std::string_view::npos && caret > point &&
        text.size() - point - 1 >= 2) {
      return KeyVerdict::kRefuse;
    }
    return KeyVerdict::kAccept;
  }
  if (key == '-') {
    const bool ok = box == 0 && caret == 0 && text.find('-') == std::string_view::npos;
    return ok ? KeyVerdict::kAccept : KeyVerdict::kRefuseBeep;
  }
  if (key == '.') {
    const bool ok = box == 2 && point == std::string_view::npos && text.size() - caret <= 2;
    return ok ? KeyVerdict::kAccept : KeyVerdict::kRefuseBeep;
  }
  return KeyVerdict::kRefuse;
}

std::string CoordinateRefusal(std::string_view type, const std::array<std::string, 3>& boxes) {
  int limit = 0;
  const char* message = nullptr;
  if (type == kLongitudeType) {
    limit = 180;
    message =
        "度分为整数，度数在-180-180之间，取值开头不能为0，分秒小于60，秒的数字小数部分最多两位";
  } else if (type == kLatitudeType) {
    limit = 90;
    message = "度分为整数，度数在-90-90之间，取值开头不能为0，分秒小于60，秒的数字小数部分最多两位";
  } else {
    return "";
  }
  const int degrees = IntTextOr(boxes[0], kNotNumber);
  const int minutes = IntTextOr(boxes[1], kNotNumber);
  const double seconds = DecimalTextOr(boxes[2], kNotNumber);
  const bool ok = std::abs(degrees) <= limit && minutes < 60 && seconds < 60;
  return ok ? "" : message;
}

std::string CoordinateAnswer(const std::array<std::string, 3>& boxes) {
  return boxes[0] + "°" + boxes[1] + "′" + boxes[2] + "″";
}

}  // namespace mbtq::pickers
