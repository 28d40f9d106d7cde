#include "core/base/ui_port.h"

#include <atomic>
#include <thread>

#include "core/base/log.h"

namespace mbtq::base {
namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_main_thread = std::this_thread::get_id();

// Used by tools and by code that runs before a window system exists.
class HeadlessUi final : public UiPort {
 public:
  MsgAnswer ShowMessage(WindowRef, const MsgBox& box) override {
    LogInfo("message: " + box.caption + ": " + box.text);
    switch (box.buttons) {
      case MsgButtons::kOk:
        return MsgAnswer::kOk;
      case MsgButtons::kOkCancel:
        return MsgAnswer::kCancel;
      case MsgButtons::kYesNo:
        break;
    }
    return MsgAnswer::kNo;
  }
  void ShowWaitMsg(std::string_view) override {}
  void PumpEvents() override {}
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void PostToMain(std::function<void()> job) override {
    if (job) job();
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == g_main_thread; }
  void Notify(WindowRef, NoticeCode code, std::string_view text) override {
    LogDebug("notice " + std::to_string(static_cast<int>(code)) + ": " + std::string(text));
  }
};

HeadlessUi g_headless;
std::atomic<UiPort*> g_port{nullptr};

}  // namespace

UiPort& Ui() {
  UiPort* port = g_port.load();
  return port ? *port : g_headless;
}

UiPort* SetUi(UiPort* port) { return g_port.exchange(port); }

}  // namespace mbtq::base
