/*
 * Supplies the process-wide UiPort. An atomic pointer holds the installed port, and a headless
 * port defined here answers whenever none is set. The headless port logs instead of showing
 * anything, waits only by polling, and runs posted jobs on the calling thread at once.
 * ParseFileFilters turns filter text into entries. The base AskText cancels for every port that
 * does not override it.
 */
#include "core/base/ui_port.h"

#include <atomic>
#include <thread>

#include "core/base/log.h"
#include "core/base/text_utils.h"

namespace mbtq::base {
namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_main_thread = std::this_thread::get_id();

// Used by tools and by code that runs before a window system exists.
class HeadlessUi final : public UiPort {
 public:
  // Each button set gets its negative answer: OK for kOk, Cancel for kOkCancel and Abort for
  // kAbortRetryIgnore. kYesNo breaks out to the No below.
  MsgAnswer ShowMessage(WindowRef, const MsgBox& box) override {
    LogInfo("message: " + box.caption + ": " + box.text);
    switch (box.buttons) {
      case MsgButtons::kOk:
        return MsgAnswer::kOk;
      case MsgButtons::kOkCancel:
        return MsgAnswer::kCancel;
      case MsgButtons::kYesNo:
        break;
      case MsgButtons::kAbortRetryIgnore:
        return MsgAnswer::kAbort;
    }
    return MsgAnswer::kNo;
  }
  void ShowWaitMsg(std::string_view) override {}
  void PumpEvents() override {}
  // Polls `done` every 5 ms without pumping anything. With a zero limit, `done` is checked once,
  // and the result is false unless it already holds.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void PostToMain(std::function<void()> job) override {
    // Runs immediately on whatever thread posts, main or not; an empty function is skipped.
    if (job) job();
  }
  bool IsMainThread() const override { return std::this_thread::get_id() == g_main_thread; }
  void Notify(WindowRef, NoticeCode code, std::string_view text) override {
    LogDebug("notice " + std::to_string(static_cast<int>(code)) + ": " + std::string(text));
  }
  std::filesystem::path BrowseForFolder(WindowRef, std::string_view title,
                                        const std::filesystem::path&) override {
    LogInfo("folder dialog cancelled: " + std::string(title));
    return {};
  }
  std::filesystem::path ChooseOpenFile(WindowRef, const FileDialogRequest& request) override {
    LogInfo("open dialog cancelled: " + request.title);
    return {};
  }
  std::filesystem::path ChooseSaveFile(WindowRef, const FileDialogRequest& request) override {
    LogInfo("save dialog cancelled: " + request.title);
    return {};
  }
  void ForceForeground(WindowRef) override {}
};

HeadlessUi g_headless;
std::atomic<UiPort*> g_port{nullptr};

}  // namespace

std::vector<FileFilter> ParseFileFilters(std::string_view text) {
  std::vector<FileFilter> filters;
  if (Trim(text).empty()) return filters;
  const std::vector<std::string> parts = SplitText(text, "|");
  // Reads caption and pattern fields in pairs. An odd trailing caption has no partner and is
  // dropped: "a|*.x|b" gives one filter.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter filter{parts[i], {}};
    for (const std::string& pattern : SplitText(parts[i + 1], ";")) {
      std::string trimmed = Trim(pattern);
      if (!trimmed.empty()) filter.patterns.push_back(std::move(trimmed));
    }
    // A caption whose patterns are all blank is left out.
    if (!filter.patterns.empty()) filters.push_back(std::move(filter));
  }
  return filters;
}

bool UiPort::AskText(WindowRef, const TextQuestion& question, std::string*) {
  LogInfo("input box cancelled: " + question.caption);
  return false;
}

UiPort& Ui() {
  // The pointer is read on every call, so a later SetUi takes effect at the next call. The port is
  // not owned here, and it must outlive its installation.
  UiPort* port = g_port.load();
  return port ? *port : g_headless;
}

// Returns the previous port, so a caller can put it back when done.
UiPort* SetUi(UiPort* port) { return g_port.exchange(port); }

}  // namespace mbtq::base
