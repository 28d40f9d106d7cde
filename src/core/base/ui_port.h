// The one way core code talks to the user or waits: messages, questions, the wait message,
// pumping events while a worker runs, jobs for the main thread and window notices. The GUI
// implements it with Qt; tests use a scripted fake.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/notice_code.h"

namespace mbtq::base {

// An opaque window identity owned by the GUI layer (null: no owner).
using WindowRef = void*;

enum class MsgButtons { kOk, kOkCancel, kYesNo, kAbortRetryIgnore };
enum class MsgIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class MsgAnswer { kOk, kCancel, kYes, kNo, kAbort, kRetry, kIgnore };

struct MsgBox {
  std::string text;
  std::string caption;
  MsgButtons buttons = MsgButtons::kOk;
  MsgIcon icon = MsgIcon::kInformation;
  bool topmost = false;
};

// A one-line text question (an input box).
struct TextQuestion {
  std::string caption;
  std::string prompt;
  bool hidden = false;  // a password: the typed characters are not shown
};

// One entry of a file dialog's type list.
struct FileFilter {
  std::string caption;                // e.g. "印花税台账"
  std::vector<std::string> patterns;  // e.g. "*.xlsx"
};

// A file dialog's type list written as "caption|patterns|caption|patterns" (patterns joined
// by ";"), as in "印花税台账|*.xlsx" or "*.xlsx|*.xlsx". A caption without patterns is dropped.
std::vector<FileFilter> ParseFileFilters(std::string_view text);

// What an open or save dialog shows.
struct FileDialogRequest {
  std::string title;              // "" gives the system's own title
  std::string filter;             // as ParseFileFilters reads it; "" shows every file
  std::filesystem::path initial;  // folder or proposed file name; "" leaves the choice open
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  virtual MsgAnswer ShowMessage(WindowRef owner, const MsgBox& box) = 0;
  // Non-empty text shows the wait message with it; empty text hides it.
  virtual void ShowWaitMsg(std::string_view text) = 0;
  // Processes pending events once (main thread only).
  virtual void PumpEvents() = 0;
  // Processes events until `done` holds or `limit` has passed; true when `done` held.
  virtual bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) = 0;
  // Runs `job` on the main thread after the current event handler.
  virtual void PostToMain(std::function<void()> job) = 0;
  virtual bool IsMainThread() const = 0;
  // Delivers a window notice synchronously and returns when it has been handled.
  virtual void Notify(WindowRef window, NoticeCode code, std::string_view text) = 0;

  // The chosen folder, or an empty path when the clerk cancels. `initial` (may be empty) is
  // selected when the dialog opens.
  virtual std::filesystem::path BrowseForFolder(WindowRef owner, std::string_view title,
                                                const std::filesystem::path& initial) = 0;
  // The chosen file, or an empty path when the clerk cancels. The save dialog asks before a
  // file is replaced.
  virtual std::filesystem::path ChooseOpenFile(WindowRef owner,
                                               const FileDialogRequest& request) = 0;
  virtual std::filesystem::path ChooseSaveFile(WindowRef owner,
                                               const FileDialogRequest& request) = 0;
  // Brings the window to the front and gives it the input focus, also when it is minimised.
  virtual void ForceForeground(WindowRef window) = 0;
  // Asks for a line of text; false when the clerk cancels. Ports without input boxes
  // cancel.
  virtual bool AskText(WindowRef owner, const TextQuestion& question, std::string* answer);
};

// The process-wide port. Without one set, a headless port answers: messages are logged and
// answered with Cancel/No, events are not pumped, jobs run at once, folder and file dialogs
// are cancelled (and logged) and nothing comes to the front.
UiPort& Ui();
// Installs a port (null restores the headless one); returns the previous one.
UiPort* SetUi(UiPort* port);

}  // namespace mbtq::base
