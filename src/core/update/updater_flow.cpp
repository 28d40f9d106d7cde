/*
 * Drives the updater window from the main thread. Check runs up to kCheckAttempts version queries
 * on a worker and posts each result back. OnChecked then starts the countdown, offers the update,
 * or forces a download. The download and replacement workers report through callbacks that end in
 * OnDownloadEnd and OnCopyEnd. may_close_ and the view's close button track whether the window may
 * close, while auto_exit_ and countdown_ drive Tick. Shared::alive is held by every posted job
 * through a shared_ptr, so jobs still queued after shutdown are dropped instead of touching the
 * flow.
 */
#include "core/update/updater_flow.h"

#include <chrono>
#include <cstdio>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/update/exit_steps.h"
#include "core/update/ftp_url.h"
#include "core/update/package_file.h"

namespace mbtq::update {
namespace fs = std::filesystem;

struct UpdaterFlow::Shared {
  // Set to false by the destructor and by Exit. Posted jobs check it before they touch `this`.
  std::atomic<bool> alive{true};
};

std::string SizeText(int64_t bytes) {
  const double kb = static_cast<double>(bytes) / 1024.0;
  char text[64];
  // 1,048,576 bytes is exactly 1024.0 KB, which is not above the limit, so it prints "1024.00KB";
  // one more byte gives "1.00M".
  if (kb > 1024.0) {
    std::snprintf(text, sizeof text, "%.2fM", kb / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.2fKB", kb);
  }
  return text;
}

fs::path BackgroundPicture(const fs::path& updater_dir) {
  const LocalConf conf = ReadLocalConf(updater_dir / kLocalConfName);
  const std::string name = base::Trim(conf.background);
  // A name with folders or ".." is refused, which keeps the picture inside updater_dir. The
  // extension test below ignores case.
  if (!IsPlainFileName(name)) return {};
  const fs::path picture = updater_dir / name;
  const std::string ext = base::ToLowerAscii(picture.extension().string());
  if (ext != ".jpg" && ext != ".bmp" && ext != ".png" && ext != ".gif") return {};
  std::error_code ec;
  // The error_code overload returns an empty path for an unreadable location instead of throwing.
  return fs::is_regular_file(picture, ec) ? picture : fs::path();
}

UpdaterFlow::UpdaterFlow(fs::path updater_dir, bool kill, UpdaterView* view)
    : updater_dir_(std::move(updater_dir)),
      view_(view),
      run_(std::make_unique<RunState>()),
      shared_(std::make_shared<Shared>()) {
  run_->updater_dir = updater_dir_;
  run_->kill = kill;
}

UpdaterFlow::~UpdaterFlow() {
  // Clearing alive first stops the worker's loop before its next attempt. The join then waits for
  // any GetUpInfo call still in progress.
  shared_->alive = false;
  if (check_thread_.joinable()) check_thread_.join();
  download_.reset();
  copy_.reset();
}

bool UpdaterFlow::busy() const {
  return check_thread_.joinable() || (download_ && download_->running()) ||
         (copy_ && copy_->running());
}

void UpdaterFlow::Check() {
  // A second Check while the worker thread is still joinable is ignored.
  if (check_thread_.joinable()) return;
  view_->SetGauge(0, 100);
  view_->StopCountdown();
  view_->SetCloseEnabled(false);
  may_close_ = false;
  auto_exit_ = false;
  view_->SetUpButton(false);
  // The local copy keeps Shared alive inside every posted job, even after the flow itself has been
  // destroyed.
  std::shared_ptr<Shared> shared = shared_;
  // Posts a step to the main thread, dropped once the window has gone.
  auto post = [this, shared](std::function<void()> job) {
    base::Ui().PostToMain([shared, job = std::move(job)] {
      if (shared->alive) job();
    });
  };
  check_thread_ = std::thread([this, shared, post] {
    const fs::path conf = updater_dir_ / kLocalConfName;
    const fs::path tvprm = updater_dir_ / kTvprmName;
    for (int attempt = 1; attempt <= kCheckAttempts && shared->alive; ++attempt) {
      post([this] { view_->SetStatus(kCheckingText); });
      TUpInfo info;
      const int code = GetUpInfo(conf, tvprm, &info, run_.get(), [&](const std::string& line) {
        post([this, line] { view_->AppendLog(line); });
      });
      // Any code of zero or more counts as a finished check. This includes the kUpNone returned
      // for FTP mode or for a request that could not be built. The worker returns without posting
      // Closable, and OnChecked joins it.
      if (code >= 0) {
        post([this, code, info] {
          info_ = info;
          OnChecked(code);
        });
        return;
      }
      post([this, info] {
        info_ = info;
        view_->SetStatus(kCheckFailedText);
        view_->ShowLog(true);
      });
      // After the last attempt the loop ends without the retry message or the pause.
      if (attempt == kCheckAttempts) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      post([this] { view_->AppendLog(kRetryText); });
    }
    // Reached after every attempt has failed, or when alive drops.
    post([this] { Closable(); });
  });
}

void UpdaterFlow::OnChecked(int code) {
  // The worker posts OnChecked just before it returns, so this join only waits for that return.
  if (check_thread_.joinable()) check_thread_.join();
  if (code == kUpNone) {
    view_->SetStatus(kLatestText);
    view_->SetGauge(100, 100);
    BeginCountdown();
    return;
  }
  const std::string describe = kDescribeLead + info_.Describe;
  view_->SetStatus(describe);
  view_->AppendLog(describe);
  if (code == kUpForced) {
    may_close_ = false;
    view_->SetCloseEnabled(false);
    StartDownload();
    return;
  }
  view_->SetUpButton(true);
  Closable();
}

void UpdaterFlow::Closable() {
  // Only the path after the final failed attempt gets here with the worker still joinable. After
  // OnChecked the thread has already been joined.
  if (check_thread_.joinable() && !download_ && !copy_) {
    // The last failed attempt: the worker is finishing.
    check_thread_.join();
  }
  may_close_ = true;
  view_->SetCloseEnabled(true);
}

void UpdaterFlow::StartDownload() {
  view_->SetCloseEnabled(false);
  view_->SetUpButton(false);
  may_close_ = false;
  const std::string url = base::Trim(info_.DownUrl);
  if (url.empty()) {
    view_->SetStatus(kNoUrlText);
    view_->AppendLog(kNoUrlText);
    Closable();
    return;
  }
  // CheckFile runs before the download: a matching digest turns on resume, and otherwise info.ini
  // is switched to this package.
  const bool resume = CheckFile(updater_dir_ / kInfoName, info_);
  base::LogDebug("down_url:" + MaskUrlPassword(url));
  // The local package name follows the URL's extension, and is reused later by the replacement
  // step and by KeepPackageAs.
  package_ = updater_dir_ / PackageFileName(url);
  run_->new_version = info_.NewVersion;
  run_->success = false;
  DownloadJob job;
  job.url = url;
  job.local_file = package_;
  job.resume = resume;
  job.ca_file = CaFilePath(run_->conf, updater_dir_);
  job.passive = run_->conf.Passive;
  job.ftp_user = run_->conf.FtpUser;
  job.ftp_password = run_->conf.FtpPassword;
  // The callbacks are progress, success, error and end. The success and error callbacks set
  // run_->success, and OnDownloadEnd branches on it.
  download_ = std::make_unique<TFileDownThread>(
      job, [this](int64_t position, int64_t total) { OnProgress(position, total); },
      [this] {
        run_->success = true;
        view_->SetGauge(1, 1);
        view_->SetStatus(kDownloadedText);
        view_->AppendLog(kDownloadedText);
        view_->ScrollLogToEnd();
      },
      [this](const std::string& text) {
        run_->success = false;
        view_->SetStatus(kDownloadErrorText);
        view_->AppendLog(kDownloadErrorText + text);
        view_->ScrollLogToEnd();
        view_->ShowLog(true);
      },
      [this] { OnDownloadEnd(); });
  download_->Start();
}

void UpdaterFlow::OnProgress(int64_t position, int64_t total) {
  try {
    view_->SetStatus(kInfoLead + info_.Describe + kSizeLead + SizeText(total));
    view_->SetGauge(position, total);
    view_->AppendLog(std::to_string(position) + "/" + std::to_string(total));
  } catch (const std::exception& e) {
    view_->AppendLog(std::string("Onpress:") + e.what());
  }
}

void UpdaterFlow::OnDownloadEnd() {
  // A failed download only makes the window closable again; the log has already been shown by the
  // error callback.
  if (!run_->success) {
    Closable();
    return;
  }
  view_->SetStatus(kReplacingText);
  // The replacement receives run_ itself, and OnCopyEnd branches on run_->success afterwards.
  copy_ = std::make_unique<TCopyFiles>(
      run_.get(), info_, package_, [this](const std::string& line) { view_->AppendLog(line); },
      [this] { OnCopyEnd(); });
  copy_->Start();
}

void UpdaterFlow::OnCopyEnd() {
  if (run_->success) {
    view_->SetStatus(kSucceededText);
    // The package is kept under its URL name only after a successful replacement.
    KeepPackageAs(package_, info_.DownUrl);
    BeginCountdown();
  } else {
    view_->SetStatus(kFinishedWithErrorsText);
    view_->ShowLog(true);
  }
  Closable();
}

void UpdaterFlow::BeginCountdown() {
  auto_exit_ = true;
  // Closable comes before the count starts, so the window may be closed during the countdown.
  // countdown_ restarts at zero each time.
  Closable();
  countdown_ = 0;
  view_->StartCountdown();
}

void UpdaterFlow::Tick() {
  if (!auto_exit_) return;
  ++countdown_;
  // An exit time of zero or less closes the window on the first tick.
  if (countdown_ >= run_->exit_time) {
    view_->StopCountdown();
    view_->CloseWindow();
  }
}

bool UpdaterFlow::CanClose() {
  if (may_close_) return true;
  base::ShowMsg(nullptr, kWaitText);
  return false;
}

void UpdaterFlow::Exit(const std::string& updater_file_name, pid_t updater_pid) {
  // Clearing alive first stops queued jobs from running against a flow that is shutting down. The
  // workers are then stopped, joined or released before the client program starts and the updater
  // replaces itself.
  shared_->alive = false;
  if (download_) download_->Stop();
  if (copy_) copy_->Stop();
  if (check_thread_.joinable()) check_thread_.join();
  download_.reset();
  copy_.reset();
  StartClient(*run_);
  ExeRename(updater_dir_, updater_file_name, updater_pid);
}

}  // namespace mbtq::update
