// The package download on a worker thread: HTTP(S) with byte-range resume, FTP with restart.
// Its notifications reach the main thread through the UI port; the worker waits for each
// one, but stopping releases it, so a window that goes mid-transfer never deadlocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace mbtq::update {

inline constexpr char kFtpPasswordCaption[] = "输入框";
inline constexpr char kFtpPasswordPrompt[] = "请输入登陆ftp密码：";

struct DownloadJob {
  std::string url;
  std::filesystem::path local_file;
  bool resume = false;
  std::filesystem::path ca_file;  // trusted besides the system's CAs
  bool passive = true;            // FTP
  std::string ftp_user;           // the account of a URL without a user part
  std::string ftp_password;
  long stall_seconds = 60;  // less than 1 byte/s for this long is an error
};

class TFileDownThread {
 public:
  using ProgressFn = std::function<void(int64_t position, int64_t total)>;
  using FinishFn = std::function<void()>;
  using ErrorFn = std::function<void(const std::string& text)>;
  using EndFn = std::function<void()>;

  // All notifications run on the main thread; `on_end` follows the last one.
  TFileDownThread(DownloadJob job, ProgressFn on_progress, FinishFn on_finish, ErrorFn on_error,
                  EndFn on_end);
  // Stops a running transfer at once and waits for the worker.
  ~TFileDownThread();
  TFileDownThread(const TFileDownThread&) = delete;
  TFileDownThread& operator=(const TFileDownThread&) = delete;

  void Start();
  // Asks the transfer to end within one block; pending notifications are dropped.
  void Stop();
  bool running() const;
  std::string error_text() const;

 private:
  struct Shared;
  void Execute();
  void RunHttp();
  void RunFtp();
  // Runs `job` on the main thread and waits until it ran or the thread is stopped.
  void Deliver(std::function<void()> job);
  void Progress(int64_t position, int64_t total, bool last);
  void Error(const std::string& text);

  DownloadJob job_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  int64_t last_reported_ = -1;
};

}  // namespace mbtq::update
