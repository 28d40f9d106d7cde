// A scripted UiPort for tests: records messages, wait texts, notices, folder and file dialogs
// and windows brought to the front, answers questions and dialogs from queues, and keeps posted
// jobs until the test runs them.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/ui_port.h"

namespace mbtq::test {

class FakeUi : public base::UiPort {
 public:
  struct Shown {
    base::WindowRef owner;
    base::MsgBox box;
    bool wait_visible;  // whether the wait message was up when the box appeared
  };
  struct Notice {
    base::WindowRef window;
    base::NoticeCode code;
    std::string text;
  };
  enum class DialogKind { kFolder, kOpenFile, kSaveFile };
  struct Dialog {
    DialogKind kind;
    base::WindowRef owner;
    base::FileDialogRequest request;  // a folder dialog fills title and initial only
  };

  // Installs itself as the process port; the previous one comes back on destruction.
  FakeUi();
  ~FakeUi() override;

  // Answers given to the next questions, in order; without one the answer is Ok/Yes.
  void QueueAnswer(base::MsgAnswer answer);
  // Paths the next folder and file dialogs choose, in order (an empty path cancels); without
  // one a dialog is cancelled.
  void QueueChosenPath(std::filesystem::path path);
  // Answers to the next input boxes, in order (nullopt cancels); without one it is cancelled.
  void QueueText(std::optional<std::string> text);
  std::vector<base::TextQuestion> text_questions() const;
  void RunPostedJobs();

  std::vector<Shown> messages() const;
  std::vector<std::string> wait_texts() const;
  std::vector<Notice> notices() const;
  bool wait_visible() const;
  int pump_count() const;
  std::vector<Dialog> dialogs() const;
  std::vector<base::WindowRef> foregrounds() const;

  base::MsgAnswer ShowMessage(base::WindowRef owner, const base::MsgBox& box) override;
  void ShowWaitMsg(std::string_view text) override;
  void PumpEvents() override;
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
  void PostToMain(std::function<void()> job) override;
  bool IsMainThread() const override;
  void Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) override;
  std::filesystem::path BrowseForFolder(base::WindowRef owner, std::string_view title,
                                        const std::filesystem::path& initial) override;
  std::filesystem::path ChooseOpenFile(base::WindowRef owner,
                                       const base::FileDialogRequest& request) override;
  std::filesystem::path ChooseSaveFile(base::WindowRef owner,
                                       const base::FileDialogRequest& request) override;
  void ForceForeground(base::WindowRef window) override;
  bool AskText(base::WindowRef owner, const base::TextQuestion& question,
               std::string* answer) override;

 private:
  std::filesystem::path Choose(DialogKind kind, base::WindowRef owner,
                               base::FileDialogRequest request);

  mutable std::mutex mutex_;
  base::UiPort* previous_;
  std::deque<base::MsgAnswer> answers_;
  std::vector<Shown> messages_;
  std::vector<std::string> wait_texts_;
  std::vector<Notice> notices_;
  std::vector<std::function<void()>> jobs_;
  std::deque<std::filesystem::path> paths_;
  std::vector<Dialog> dialogs_;
  std::vector<base::WindowRef> foregrounds_;
  std::deque<std::optional<std::string>> texts_;
  std::vector<base::TextQuestion> text_questions_;
  bool wait_visible_ = false;
  int pumps_ = 0;
};

}  // namespace mbtq::test
