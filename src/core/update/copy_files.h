// Unpacking the package and replacing the installed files with its Files tree, on a worker
// thread; the version written back; the temporaries removed. Each file is replaced through
// a temporary file and a rename, and on Abort every replaced file is put back, so the
// installation is never half old and half new by accident.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/ui_port.h"
#include "core/update/local_conf.h"
#include "core/update/up_info.h"

namespace mbtq::update {

inline constexpr char kReplaceThreadText[] = "开始替换文件线程";
inline constexpr char kPrepareText[] = "准备更新文件";
inline constexpr char kUnpackLogText[] = "开始解压文件";
inline constexpr char kUnpackingText[] = "正在解压…";
inline constexpr char kReplaceStartText[] = "开始替换文件";
inline constexpr char kReplaceDoneText[] = "文件替换完成！";
inline constexpr char kVersionLogText[] = "更新文件版本号！";
inline constexpr char kVersionFailedLead[] = "版本更新出错:";
inline constexpr char kDeleteTempText[] = "删除临时文件";
inline constexpr char kFinishedWithErrorsText[] = "升级操作完成，但有错误！";
inline constexpr char kStagingName[] = "Files.unpack";

// Writes `version` as Config/Version of LocalConf.ini and parms/version of tvprm.ini.
bool UpdateChis(const std::filesystem::path& updater_dir, const std::string& version,
                std::string* error);

// The question asked when a file cannot be replaced; Abort, Retry or Ignore.
std::string ReplaceFailedQuestion(const std::string& file_name, const std::string& app_title);

// Copies the tree `source` over `target` file by file. Asks through the UI port when a file
// stays busy; `ask` runs a question on the main thread and returns its answer.
class TreeReplacer {
 public:
  using Ask = std::function<base::MsgAnswer(const base::MsgBox&)>;
  TreeReplacer(RunState* run, LogLines lines, Ask ask);
  // False when the clerk aborted (everything replaced so far is restored) or a file was
  // ignored; `run->success` is cleared then.
  bool Replace(const std::filesystem::path& source, const std::filesystem::path& target);

 private:
  enum class Outcome { kDone, kIgnored, kAborted };
  Outcome ReplaceTree(const std::filesystem::path& source, const std::filesystem::path& target);
  Outcome ReplaceFile(const std::filesystem::path& source, const std::filesystem::path& target);
  bool TryReplace(const std::filesystem::path& source, const std::filesystem::path& target);
  void RestoreAll();
  void DropBackups();

  struct Replaced {
    std::filesystem::path target;
    std::filesystem::path backup;  // empty: the file was new
  };
  RunState* run_;
  LogLines lines_;
  Ask ask_;
  std::vector<Replaced> replaced_;
};

// The replacement worker: unpacks the package in the updater folder, checks its digest,
// replaces the files, writes the version and removes the temporaries. `on_end` runs on the
// main thread when it is done.
class TCopyFiles {
 public:
  TCopyFiles(RunState* run, TUpInfo info, std::filesystem::path package, LogLines lines,
             std::function<void()> on_end);
  ~TCopyFiles();
  TCopyFiles(const TCopyFiles&) = delete;
  TCopyFiles& operator=(const TCopyFiles&) = delete;

  void Start();
  // Runs the steps on the calling thread (tests and the worker).
  void Run();
  // Releases a worker waiting for the main thread; a pending question counts as Abort.
  void Stop();
  bool running() const { return running_; }

 private:
  bool Unpack();
  void Line(const std::string& text);
  base::MsgAnswer AskOnMain(const base::MsgBox& box);

  struct Shared;
  RunState* run_;
  TUpInfo info_;
  std::filesystem::path package_;
  LogLines lines_;
  std::function<void()> on_end_;
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace mbtq::update
