/*
 * Both helpers pass an empty text to ShowWaitMsg before showing their box through the UI port, so
 * no wait message stays up behind the box.
 */
#include "core/base/messages.h"

#include <string>

namespace mbtq::base {

MsgAnswer ShowMsg(WindowRef owner, std::string_view text, MsgButtons buttons, MsgIcon icon) {
  UiPort& ui = Ui();
  ui.ShowWaitMsg({});
  return ui.ShowMessage(owner, {std::string(text), std::string(kMsgCaption), buttons, icon});
}

bool AskYesNo(WindowRef owner, std::string_view text) {
  UiPort& ui = Ui();
  ui.ShowWaitMsg({});
  MsgBox box{std::string(text), std::string(kAskCaption), MsgButtons::kYesNo, MsgIcon::kWarning,
             true};
  return ui.ShowMessage(owner, box) == MsgAnswer::kYes;
}

}  // namespace mbtq::base
