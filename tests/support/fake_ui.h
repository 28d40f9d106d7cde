// A scripted UiPort for tests: records messages, wait texts and notices, answers questions
// from a queue, and keeps posted jobs until the test runs them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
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

  // Installs itself as the process port; the previous one comes back on destruction.
  FakeUi();
  ~FakeUi() override;

  // Answers given to the next questions, in order; without one the answer is Ok/Yes.
  void QueueAnswer(base::MsgAnswer answer);
  void RunPostedJobs();

  std::vector<Shown> messages() const;
  std::vector<std::string> wait_texts() const;
  std::vector<Notice> notices() const;
  bool wait_visible() const;
  int pump_count() const;

  base::MsgAnswer ShowMessage(base::WindowRef owner, const base::MsgBox& box) override;
  void ShowWaitMsg(std::string_view text) override;
  void PumpEvents() override;
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
  void PostToMain(std::function<void()> job) override;
  bool IsMainThread() const override;
  void Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) override;

 private:
  mutable std::mutex mutex_;
  base::UiPort* previous_;
  std::deque<base::MsgAnswer> answers_;
  std::vector<Shown> messages_;
  std::vector<std::string> wait_texts_;
  std::vector<Notice> notices_;
  std::vector<std::function<void()>> jobs_;
  bool wait_visible_ = false;
  int pumps_ = 0;
};

}  // namespace mbtq::test
