// What the enterprise login dialog decides: the list of known enterprises, the checks of the
// typed input, the verification with the bureau, and the width of the drop-down list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/ui_port.h"

namespace mbtq::bureau {

struct LoginChoice {
  std::string text;  // shxydm + " " + nsrmc
  std::string qyid;
};

// Known enterprises, the current one first, then the most recently used.
bool LoadLoginChoices(std::vector<LoginChoice>* choices, std::string* error);
// The message shown when the list cannot be read.
std::string LoginChoicesErrorText(const std::string& error);

enum class LoginInput { kOk, kNoEnterprise, kNoPassword };
// Shows "请输入企业信息！" or "请输入企业申报密码！" to `owner` when something is missing.
LoginInput CheckLoginInput(std::string_view combo_text, std::string_view password,
                           base::WindowRef owner);

// The taxpayer id of the combo text: trimmed, up to its first blank.
std::string TaxpayerIdOf(std::string_view combo_text);

// Logs in afresh and verifies the enterprise ("正在验证企业信息..." meanwhile); on success
// the verified qyid, and the session's login id is the typed id.
bool VerifyLogin(std::string_view combo_text, std::string_view password, base::WindowRef owner,
                 std::string* qyid);

struct DropDownSize {
  int width = 0;
  bool horizontal_scroll = false;
};
// Each item takes half the font height per ANSI byte of its text with one more Chinese
// character, plus 5; 20 more when the list scrolls. A list wider than the box that scrolls
// stops `room` pixels (to the screen's right edge, less 25) wide, never narrower than the box.
DropDownSize DropDownSizeOf(const std::vector<std::string>& items, int font_height, int box_width,
                            int visible_items, int room);

}  // namespace mbtq::bureau
