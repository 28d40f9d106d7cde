/*
 * Unpacks an update package and swaps the installed files for its Files tree. On a worker thread,
 * Run has Unpack verify and unpack the package, a TreeReplacer copy Files over the installation
 * and UpdateChis write the version, then removes the temporaries. The worker reaches the UI only
 * through Line and AskOnMain, which post to the main thread and share one Shared block. Stop sets
 * its stopped flag to silence late posts and to release a waiting question. TreeReplacer records
 * each replaced file with its backup, so an abort can restore them newest first.
 */
#include "core/update/copy_files.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/platform/running_files.h"
#include "core/update/package_file.h"

namespace mbtq::update {
namespace fs = std::filesystem;
namespace {

constexpr char kNewSuffix[] = ".upd-new";
constexpr char kOldSuffix[] = ".upd-old";

// Hidden sibling in the same folder: with ".upd-new", /opt/app/a.so becomes
// /opt/app/.a.so.upd-new, so the final rename stays within one file system.
fs::path Beside(const fs::path& target, const char* suffix) {
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

}  // namespace

bool UpdateChis(const fs::path& updater_dir, const std::string& version, std::string* error) {
  // LocalConf.ini is saved first; if that save fails, tvprm.ini is left unchanged.
  base::IniFile conf(updater_dir / kLocalConfName);
  conf.WriteString(kConfigSection, "Version", version);
  if (!conf.SaveAs(updater_dir / kLocalConfName, error)) return false;
  base::IniFile tvprm(updater_dir / kTvprmName);
  tvprm.WriteString("parms", "version", version);
  return tvprm.SaveAs(updater_dir / kTvprmName, error);
}

std::string ReplaceFailedQuestion(const std::string& file_name, const std::string& app_title) {
  return "文件" + file_name + "替换失败,请查看是否还有“" + app_title + "”程序正在运行？";
}

TreeReplacer::TreeReplacer(RunState* run, LogLines lines, Ask ask)
    : run_(run), lines_(std::move(lines)), ask_(std::move(ask)) {}

bool TreeReplacer::Replace(const fs::path& source, const fs::path& target) {
  const Outcome outcome = ReplaceTree(source, target);
  // Only an abort undoes the files; after success or an ignore the new files stay and only their
  // backups are deleted.
  if (outcome == Outcome::kAborted) {
    RestoreAll();
  } else {
    DropBackups();
  }
  return outcome == Outcome::kDone && run_->success;
}

TreeReplacer::Outcome TreeReplacer::ReplaceTree(const fs::path& source, const fs::path& target) {
  Outcome result = Outcome::kDone;
  for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
    const fs::path to = target / entry.path().filename();
    Outcome outcome = Outcome::kDone;
    if (entry.is_directory() && !entry.is_symlink()) {
      outcome = ReplaceTree(entry.path(), to);
    } else if (entry.is_regular_file() && !entry.is_symlink()) {
      outcome = ReplaceFile(entry.path(), to);
    }
    // An abort stops the walk at once; an ignore is remembered, but the remaining entries are
    // still replaced.
    if (outcome == Outcome::kAborted) return outcome;
    if (outcome == Outcome::kIgnored) result = outcome;
  }
  return result;
}

bool TreeReplacer::TryReplace(const fs::path& source, const fs::path& target) {
  // A program that is running cannot be overwritten on Windows; the clerk is asked the same.
  if (platform::IsProgramInUse(target)) return false;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return false;
  const fs::path fresh = Beside(target, kNewSuffix);
  // The copy goes to a temporary name first, so a failed copy leaves the target as it was.
  fs::copy_file(source, fresh, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(fresh, fs::status(source).permissions(), ec);
  if (ec) {
    fs::remove(fresh, ec);
    return false;
  }
  fs::path backup;
  if (fs::exists(fs::symlink_status(target))) {
    backup = Beside(target, kOldSuffix);
    fs::remove(backup, ec);
    // A second name for the old file, so the target never goes missing.
    if (link(target.c_str(), backup.c_str()) != 0) {
      // Where the file system refuses a hard link, a full copy serves as the backup.
      fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        fs::remove(fresh, ec);
        return false;
      }
    }
  }
  fs::rename(fresh, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(fresh, ignored);
    if (!backup.empty()) fs::remove(backup, ignored);
    return false;
  }
  // Recorded only after the rename, in replacement order, which RestoreAll walks backwards.
  replaced_.push_back({target, backup});
  return true;
}

TreeReplacer::Outcome TreeReplacer::ReplaceFile(const fs::path& source, const fs::path& target) {
  const std::string name = target.filename().string();
  while (true) {
    // The loop ends only on success, Ignore or Abort; after a failed Retry it starts over, trying
    // the kill step again when enabled.
    if (TryReplace(source, target)) return Outcome::kDone;
    if (run_->kill) {
      base::LogError("kill and replace==" + name);
      if (lines_) lines_("kill and replace==" + name);
      // Three rounds of ending the processes that run the file, 50 ms apart, before one more
      // attempt.
      for (int i = 0; i < 3; ++i) {
        platform::EndProcessesRunning(target);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (TryReplace(source, target)) return Outcome::kDone;
    }
    if (lines_) lines_((target.parent_path() / "").string() + name + "替换失败");
    base::MsgBox box{ReplaceFailedQuestion(name, run_->app_title), std::string(base::kMsgCaption),
                     base::MsgButtons::kAbortRetryIgnore, base::MsgIcon::kWarning};
    // Without an ask callback the answer is Abort, so an unattended run cannot loop here.
    switch (ask_ ? ask_(box) : base::MsgAnswer::kAbort) {
      case base::MsgAnswer::kRetry:
        base::LogInfo("文件替换重试");
        if (TryReplace(source, target)) return Outcome::kDone;
        continue;
      case base::MsgAnswer::kIgnore:
        base::LogInfo("文件替换忽略");
        run_->success = false;
        return Outcome::kIgnored;
      // Abort, and any answer not handled above, such as the kAbort that AskOnMain returns after
      // Stop, ends the walk, and Replace then restores every file.
      default:
        base::LogInfo("文件替换终止");
        run_->success = false;
        if (lines_) lines_(kFinishedWithErrorsText);
        return Outcome::kAborted;
    }
  }
}

void TreeReplacer::RestoreAll() {
  std::error_code ec;
  // Newest first: a file with a backup gets it renamed back, and a file that was new is removed.
  for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
    if (it->backup.empty()) {
      fs::remove(it->target, ec);
    } else {
      fs::rename(it->backup, it->target, ec);
    }
    if (ec) base::LogError("restore " + it->target.string() + ": " + ec.message());
  }
  replaced_.clear();
}

void TreeReplacer::DropBackups() {
  std::error_code ec;
  for (const Replaced& r : replaced_) {
    if (!r.backup.empty()) fs::remove(r.backup, ec);
  }
  replaced_.clear();
}

// Held through a shared_ptr by every posted task, so tasks that run after the TCopyFiles object is
// gone still find the mutex, the condition and stopped.
struct TCopyFiles::Shared {
  std::mutex mutex;
  std::condition_variable cv;
  std::atomic<bool> stopped{false};
};

TCopyFiles::TCopyFiles(RunState* run, TUpInfo info, fs::path package, LogLines lines,
                       std::function<void()> on_end)
    : run_(run),
      info_(std::move(info)),
      package_(std::move(package)),
      lines_(std::move(lines)),
      on_end_(std::move(on_end)),
      shared_(std::make_shared<Shared>()) {
  base::LogInfo(kReplaceThreadText);
}

TCopyFiles::~TCopyFiles() {
  // Stop comes first, so a worker blocked in AskOnMain wakes and can be joined.
  Stop();
  if (thread_.joinable()) thread_.join();
}

void TCopyFiles::Start() {
  // thread_ stays joinable until the destructor joins it, so the worker is started at most once.
  if (thread_.joinable()) return;
  running_ = true;
  thread_ = std::thread([this] {
    Run();
    std::shared_ptr<Shared> shared = shared_;
    std::function<void()> on_end = on_end_;
    base::Ui().PostToMain([shared, on_end] {
      if (!shared->stopped && on_end) on_end();
    });
    running_ = false;
  });
}

void TCopyFiles::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    // Set under the mutex, so a waiter in AskOnMain cannot miss the change between its check and
    // its sleep.
    shared_->stopped = true;
  }
  shared_->cv.notify_all();
}

void TCopyFiles::Line(const std::string& text) {
  if (!lines_) return;
  LogLines lines = lines_;
  std::shared_ptr<Shared> shared = shared_;
  base::Ui().PostToMain([shared, lines, text] {
    if (!shared->stopped) lines(text);
  });
}

base::MsgAnswer TCopyFiles::AskOnMain(const base::MsgBox& box) {
  std::shared_ptr<Shared> shared = shared_;
  struct Slot {
    bool done = false;
    base::MsgAnswer answer = base::MsgAnswer::kAbort;
  };
  // Shared with the posted task, so the answer has a place to land even when this call has already
  // returned after Stop.
  auto slot = std::make_shared<Slot>();
  base::Ui().PostToMain([shared, slot, box] {
    base::MsgAnswer answer = base::MsgAnswer::kAbort;
    if (!shared->stopped) answer = base::Ui().ShowMessage(nullptr, box);
    {
      std::lock_guard lock(shared->mutex);
      slot->answer = answer;
      slot->done = true;
    }
    shared->cv.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  // Woken either by the answer or by Stop; the predicate also absorbs spurious wakeups.
  shared->cv.wait(lock, [&] { return slot->done || shared->stopped.load(); });
  return slot->done ? slot->answer : base::MsgAnswer::kAbort;
}

bool TCopyFiles::Unpack() {
  base::LogInfo(kUnpackLogText);
  Line(kUnpackingText);
  const fs::path dir = run_->updater_dir;
  if (!fs::exists(package_)) {
    run_->success = false;
    Line(kNoPackageText);
    return false;
  }
  if (ArchiveKindOf(package_) == ArchiveKind::kOther) {
    Line(kNotArchiveText + package_.filename().string());
    run_->success = false;
    return false;
  }
  std::error_code ec;
  // A package with the wrong digest is deleted and forgotten in the info file, so it is not used
  // again.
  if (!PackageDigestMatches(package_, info_.Md5)) {
    Line(kDigestFailedText);
    run_->success = false;
    fs::remove(package_, ec);
    ForgetPackage(dir / kInfoName);
    return false;
  }
  const fs::path staging = dir / kStagingName;
  // Leftovers of an earlier run are cleared first, so Files holds only this package's content.
  fs::remove_all(staging, ec);
  fs::remove_all(dir / "Files", ec);
  std::string error;
  if (!UnpackArchive(package_, staging, &error)) {
    run_->success = false;
    fs::remove_all(staging, ec);
    Line(kUnpackFailedLead + error);
    AskOnMain(base::MsgBox{kUnpackFailedLead + error, std::string(base::kMsgCaption),
                           base::MsgButtons::kOk, base::MsgIcon::kError});
    return false;
  }
  // The staging folder's top entries are moved into the updater folder one by one, each replacing
  // an entry of the same name; an archive holding Files/... thus yields dir/Files.
  for (const fs::directory_entry& entry : fs::directory_iterator(staging)) {
    const fs::path to = dir / entry.path().filename();
    fs::remove_all(to, ec);
    fs::rename(entry.path(), to, ec);
    if (ec) {
      run_->success = false;
      Line(kUnpackFailedLead + ec.message());
      fs::remove_all(staging, ec);
      return false;
    }
  }
  fs::remove_all(staging, ec);
  return true;
}

void TCopyFiles::Run() {
  try {
    if (!run_->success) return;
    Line(kPrepareText);
    if (!Unpack()) return;
    const fs::path dir = run_->updater_dir;
    if (fs::is_directory(dir / "Files")) {
      Line(kReplaceStartText);
      TreeReplacer replacer(
          run_, [this](const std::string& text) { Line(text); },
          [this](const base::MsgBox& box) { return AskOnMain(box); });
      // The result is not checked here: Replace clears run_->success itself on an abort or ignore,
      // and the version step reads that.
      replacer.Replace(dir / "Files", run_->install_dir);
      Line(kReplaceDoneText);
    }
    // The version is written only when every file was replaced, so an ignored or aborted file
    // leaves the old version recorded.
    if (run_->success) {
      base::LogInfo(kVersionLogText);
      std::string error;
      if (!UpdateChis(dir, run_->new_version, &error)) {
        Line(kVersionFailedLead + error);
        base::LogError("TCopyFiles.UpdateChis:" + error);
      }
    }
    Line(kDeleteTempText);
    std::error_code ec;
    fs::remove(package_, ec);
    fs::remove(dir / "sql.txt", ec);
    fs::remove_all(dir / "Files", ec);
  } catch (const std::exception& e) {
    run_->success = false;
    Line(kUnpackFailedLead + std::string(e.what()));
    base::LogError(std::string("TCopyFiles:") + e.what());
  }
}

}  // namespace mbtq::update
