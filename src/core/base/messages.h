// The program's message boxes with its fixed captions; each hides the wait message first.
#pragma once

#include <string_view>

#include "core/base/ui_port.h"

namespace mbtq::base {

inline constexpr std::string_view kMsgCaption = "系统提示";
inline constexpr std::string_view kAskCaption = "提示";
inline constexpr std::string_view kHotline = "4000-000000";

MsgAnswer ShowMsg(WindowRef owner, std::string_view text, MsgButtons buttons = MsgButtons::kOk,
                  MsgIcon icon = MsgIcon::kInformation);
// Yes/No with a warning icon, topmost; true for Yes.
bool AskYesNo(WindowRef owner, std::string_view text);

}  // namespace mbtq::base
