// What the updater window does, decided here and shown by a view: the check with its retries,
// the offer, the download, the replacement, the close countdown and the exit steps.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/update/copy_files.h"
#include "core/update/file_down.h"
#include "core/update/local_conf.h"
#include "core/update/up_info.h"

namespace mbtq::update {

inline constexpr int kCheckAttempts = 11;
inline constexpr char kFetchingText[] = "正在获取升级信息...";
inline constexpr char kCheckingText[] = "正在获取新版信息...";
inline constexpr char kLatestText[] = "已经是最新版本！随后程序会自动退出！";
inline constexpr char kDescribeLead[] = "更新内容：";
inline constexpr char kCheckFailedText[] = "无法检测新版本！";
inline constexpr char kRetryText[] = "尝试重新检测。";
inline constexpr char kNoUrlText[] = "未获取到正确的升级地址！";
inline constexpr char kInfoLead[] = "升级信息：";
inline constexpr char kSizeLead[] = "；软件大小：";
inline constexpr char kDownloadedText[] = "下载完成！";
inline constexpr char kDownloadErrorText[] = "下载出错！";
inline constexpr char kReplacingText[] = "正在更新文件，请勿退出程序…";
inline constexpr char kSucceededText[] = "升级成功！随后程序会自动退出！";
inline constexpr char kWaitText[] = "正在升级请等待！";
inline constexpr char kUpdaterTitle[] = "升级程序";

// A package size for the status line: kilobytes, or megabytes with "M" above 1024 KB, with
// two decimals ("1.91M", "488.28KB").
std::string SizeText(int64_t bytes);

// The picture named by `background` when it is a plain file name of an existing picture in
// the updater folder; empty otherwise (the built-in picture is shown).
std::filesystem::path BackgroundPicture(const std::filesystem::path& updater_dir);

class UpdaterView {
 public:
  virtual ~UpdaterView() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetGauge(int64_t position, int64_t maximum) = 0;
  virtual void SetCloseEnabled(bool enabled) = 0;
  // The offer button, shown and enabled, or hidden.
  virtual void SetUpButton(bool shown) = 0;
  virtual void AppendLog(const std::string& line) = 0;
  virtual void ShowLog(bool shown) = 0;
  virtual void ScrollLogToEnd() = 0;
  virtual void StartCountdown() = 0;
  virtual void StopCountdown() = 0;
  virtual void CloseWindow() = 0;
};

class UpdaterFlow {
 public:
  // `view` must outlive the flow; all calls come from the main thread.
  UpdaterFlow(std::filesystem::path updater_dir, bool kill, UpdaterView* view);
  ~UpdaterFlow();
  UpdaterFlow(const UpdaterFlow&) = delete;
  UpdaterFlow& operator=(const UpdaterFlow&) = delete;

  // The delayed first check; attempts run on a worker.
  void Check();
  void StartDownload();
  // False (after telling the clerk to wait) while the window may not close.
  bool CanClose();
  // One countdown second.
  void Tick();
  // The window goes: workers stop, the client starts and the self-replacement runs.
  void Exit(const std::string& updater_file_name, pid_t updater_pid);

  bool may_close() const { return may_close_; }
  bool busy() const;
  const TUpInfo& info() const { return info_; }
  RunState& run() { return *run_; }
  int countdown() const { return countdown_; }

 private:
  struct Shared;
  void OnChecked(int code);
  void OnProgress(int64_t position, int64_t total);
  void OnDownloadEnd();
  void OnCopyEnd();
  void BeginCountdown();
  void Closable();

  std::filesystem::path updater_dir_;
  UpdaterView* view_;
  std::unique_ptr<RunState> run_;
  TUpInfo info_;
  bool may_close_ = true;
  bool auto_exit_ = false;
  int countdown_ = 0;
  std::filesystem::path package_;
  std::shared_ptr<Shared> shared_;
  std::thread check_thread_;
  std::unique_ptr<TFileDownThread> download_;
  std::unique_ptr<TCopyFiles> copy_;
};

}  // namespace mbtq::update
