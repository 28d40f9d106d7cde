/*
 * Implements UiPort for tests by recording each call under one mutex and answering from FIFO
 * queues the test fills beforehand with the Queue methods. The accessors return copies, so a test
 * can inspect them while other threads still call in. The constructor installs the object through
 * base::SetUi and the destructor puts back whatever that call returned. Nested instances therefore
 * restore correctly only when destroyed in reverse order. Posted jobs are stored until
 * RunPostedJobs runs them on the caller's thread.
 */
#include "fake_ui.h"

#include <thread>

namespace mbtq::test {
namespace {
// Captured during static initialisation of this translation unit, so it is the thread that ran
// that initialisation.
const std::thread::id g_test_main = std::this_thread::get_id();
}

FakeUi::FakeUi() : previous_(base::SetUi(this)) {}
FakeUi::~FakeUi() { base::SetUi(previous_); }

void FakeUi::QueueAnswer(base::MsgAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void FakeUi::QueueChosenPath(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  paths_.push_back(std::move(path));
}

// The jobs are swapped out under the lock and run after releasing it. A job can then call back
// into this object, such as PostToMain, without deadlocking on the non-recursive mutex. Jobs
// posted while these run wait for the next call.
void FakeUi::RunPostedJobs() {
  std::vector<std::function<void()>> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) job();
}

std::vector<FakeUi::Shown> FakeUi::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}
std::vector<std::string> FakeUi::wait_texts() const {
  std::lock_guard lock(mutex_);
  return wait_texts_;
}
std::vector<FakeUi::Notice> FakeUi::notices() const {
  std::lock_guard lock(mutex_);
  return notices_;
}
bool FakeUi::wait_visible() const {
  std::lock_guard lock(mutex_);
  return wait_visible_;
}
int FakeUi::pump_count() const {
  std::lock_guard lock(mutex_);
  return pumps_;
}

std::vector<FakeUi::Dialog> FakeUi::dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}
std::vector<base::WindowRef> FakeUi::foregrounds() const {
  std::lock_guard lock(mutex_);
  return foregrounds_;
}

void FakeUi::QueueText(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  texts_.push_back(std::move(text));
}

std::vector<base::TextQuestion> FakeUi::text_questions() const {
  std::lock_guard lock(mutex_);
  return text_questions_;
}

// The question is recorded even when cancelled. An empty queue and a queued nullopt both return
// false and leave *answer untouched.
bool FakeUi::AskText(base::WindowRef, const base::TextQuestion& question, std::string* answer) {
  std::lock_guard lock(mutex_);
  text_questions_.push_back(question);
  if (texts_.empty()) return false;
  std::optional<std::string> text = texts_.front();
  texts_.pop_front();
  if (!text) return false;
  *answer = *text;
  return true;
}

// Each box records whether the wait message was up. A queued answer is used whatever the buttons.
// Without one, AbortRetryIgnore gets Abort, YesNo gets Yes, and every other button set gets Ok.
base::MsgAnswer FakeUi::ShowMessage(base::WindowRef owner, const base::MsgBox& box) {
  std::lock_guard lock(mutex_);
  messages_.push_back({owner, box, wait_visible_});
  if (!answers_.empty()) {
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  if (box.buttons == base::MsgButtons::kAbortRetryIgnore) return base::MsgAnswer::kAbort;
  return box.buttons == base::MsgButtons::kYesNo ? base::MsgAnswer::kYes : base::MsgAnswer::kOk;
}

// Every call is recorded, the empty one included. Empty text hides the wait message and any other
// text shows it.
void FakeUi::ShowWaitMsg(std::string_view text) {
  std::lock_guard lock(mutex_);
  wait_texts_.emplace_back(text);
  wait_visible_ = !text.empty();
}

void FakeUi::PumpEvents() {
  std::lock_guard lock(mutex_);
  ++pumps_;
}

// done is checked before each pump, so an already-true condition returns true without pumping. The
// deadline is checked after the pump, so even a zero limit pumps once. A 10 ms limit gives roughly
// five 2 ms sleeps.
bool FakeUi::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    PumpEvents();
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void FakeUi::PostToMain(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
}

bool FakeUi::IsMainThread() const { return std::this_thread::get_id() == g_test_main; }

void FakeUi::Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) {
  std::lock_guard lock(mutex_);
  notices_.push_back({window, code, std::string(text)});
}

// The dialog is recorded even when no path is queued. The empty path returned then means
// cancelled.
std::filesystem::path FakeUi::Choose(DialogKind kind, base::WindowRef owner,
                                     base::FileDialogRequest request) {
  std::lock_guard lock(mutex_);
  dialogs_.push_back({kind, owner, std::move(request)});
  if (paths_.empty()) return {};
  std::filesystem::path chosen = std::move(paths_.front());
  paths_.pop_front();
  return chosen;
}

std::filesystem::path FakeUi::BrowseForFolder(base::WindowRef owner, std::string_view title,
                                              const std::filesystem::path& initial) {
  // A folder dialog has no filter, so the request carries the title, an empty second field and the
  // initial folder.
  return Choose(DialogKind::kFolder, owner, {std::string(title), "", initial});
}

std::filesystem::path FakeUi::ChooseOpenFile(base::WindowRef owner,
                                             const base::FileDialogRequest& request) {
  return Choose(DialogKind::kOpenFile, owner, request);
}

std::filesystem::path FakeUi::ChooseSaveFile(base::WindowRef owner,
                                             const base::FileDialogRequest& request) {
  return Choose(DialogKind::kSaveFile, owner, request);
}

void FakeUi::ForceForeground(base::WindowRef window) {
  std::lock_guard lock(mutex_);
  foregrounds_.push_back(window);
}

}  // namespace mbtq::test
