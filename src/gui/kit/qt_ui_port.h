// The Qt implementation of the core's UiPort: message boxes, the wait window, event pumping,
// main-thread jobs and window notices.
#pragma once

#include "core/base/ui_port.h"

namespace mbtq::gui {

class QtUiPort final : public base::UiPort {
 public:
  base::MsgAnswer ShowMessage(base::WindowRef owner, const base::MsgBox& box) override;
  void ShowWaitMsg(std::string_view text) override;
  void PumpEvents() override;
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
  void PostToMain(std::function<void()> job) override;
  bool IsMainThread() const override;
  void Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) override;
};

}  // namespace mbtq::gui
