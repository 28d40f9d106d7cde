// The launch JSON of a work window: which published method to call with which text, how the
// window is sized and its caption; and the `istop` key of a docked launch's parameter text.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::base {

// The size "3" gives when the first JSON names none (or no number), and always in a second one.
inline constexpr int kDefaultFormWidth = 1000;
inline constexpr int kDefaultFormHeight = 600;

enum class LaunchWindowState { kUnchanged, kMinimized, kMaximized, kSized };

struct LaunchRequest {
  std::string funname;  // "" calls nothing
  std::string parm;
  LaunchWindowState window_state = LaunchWindowState::kUnchanged;
  int form_width = kDefaultFormWidth;
  int form_height = kDefaultFormHeight;
  std::string form_caption;
};

// kBlank: the text is empty after trimming (the launch skips it); kNotJson ends the launch.
enum class LaunchRead { kRead, kBlank, kNotJson };

// Keys are read as text with JSON null as empty; a JSON text that is no object reads as an
// empty request. `formWidth` and `formHeight` keep their defaults unless they hold an integer.
LaunchRead ReadLaunchRequest(std::string_view text, LaunchRequest* request);

// Whether a docked launch's `parm` asks to sit at the top of its host: `istop` true, a non-zero
// number or the text "true" / "1"; anything else (also a text that is not JSON) is false.
bool LaunchParmIsTop(std::string_view parm);

}  // namespace mbtq::base
