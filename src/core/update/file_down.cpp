/*
 * Runs one package download on a worker thread and reports to the main thread. Start launches a
 * thread that runs Execute, which picks RunHttp or RunFtp by the URL's scheme. Both open the local
 * file, drive a libcurl easy handle whose header and body callbacks fill a Transfer record, and
 * pwrite each block at a tracked offset. Progress, error and finish notices go through Deliver,
 * which posts to the main thread and blocks until the notice ran or Stop was called. Shared holds
 * the stop flag, the error text and the callbacks, kept alive by shared_ptr for lambdas still
 * queued after the object is gone.
 */
#include "core/update/file_down.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/base/ui_port.h"
#include "core/net/tls_trust.h"
#include "core/update/ftp_url.h"

namespace mbtq::update {
namespace fs = std::filesystem;

// State used by the worker, by the owner's thread and by posted main-thread lambdas. `mutex`
// guards `error` and each Deliver's done flag, and `cv` wakes a Deliver waiting for its job or for
// a stop.
struct TFileDownThread::Shared {
  std::mutex mutex;
  std::condition_variable cv;
  std::atomic<bool> stopped{false};
  std::atomic<bool> running{false};
  std::string error;
  ProgressFn on_progress;
  FinishFn on_finish;
  ErrorFn on_error;
  EndFn on_end;
};

namespace {

// The receive buffer asked of libcurl; `kReportStep` below is the least growth between two
// progress notices.
constexpr long kBufferBytes = 256 * 1024;
constexpr int64_t kReportStep = 256 * 1024;

// Frees a libcurl easy handle when its owning unique_ptr leaves scope.
struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;

// Owns a file descriptor. Close resets it to -1, so closing early (before removing the file) and
// the later destructor never close twice.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

// curl_global_init must run once per process before any handle; call_once makes that hold when
// several workers start together.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the transfer callbacks share with the thread.
struct Transfer {
  // `total` is 0 while the size is unknown. `decided` is set once Decide has run for this answer.
  // `status_line` and `content_range` always belong to the latest response, redirects included.
  TFileDownThread* self = nullptr;
  std::atomic<bool>* stopped = nullptr;
  CURL* curl = nullptr;
  int fd = -1;
  int64_t resume_at = -1;  // HTTP: the offset a range answer must start at
  int64_t offset = 0;      // where the next byte goes
  int64_t already = 0;     // FTP: bytes present before
  int64_t total = 0;
  bool decided = false;
  bool discard = false;  // an error answer's body is never the package
  bool ftp = false;
  std::string status_line;
  std::string content_range;
  std::string write_error;
  std::function<void(int64_t, int64_t)> progress;
};

// -1 when libcurl does not know the length.
int64_t ContentLength(CURL* c) {
  curl_off_t length = -1;
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  return static_cast<int64_t>(length);
}

// 0 until a response has been received.
long StatusOf(CURL* c) {
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

// libcurl calls this once per header line of every response, including each redirect. A new status
// line starts a new response, so a Content-Range of an earlier response never applies to a later
// one. 14 is the length of "content-range:". Returning any count other than the one given would
// abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("HTTP/")) {
    t->status_line = line;
    t->content_range.clear();
  } else if (base::StartsWithNoCase(line, "content-range:")) {
    t->content_range = base::Trim(line.substr(14));
  }
  return size * count;
}

// "bytes A-B/T": the total T, or -1.
int64_t RangeTotal(const std::string& range) {
  const size_t slash = range.find('/');
  if (slash == std::string::npos) return -1;
  try {
    return std::stoll(range.substr(slash + 1));
  } catch (const std::exception&) {
    return -1;
  }
}

// Decides where the answer's bytes go, once its status is known.
bool Decide(Transfer* t) {
  t->decided = true;
  // FTP: libcurl reports the remaining length, so the total adds the bytes held before. For
  // example, 300 bytes held plus 700 remaining gives 1000.
  if (t->ftp) {
    const int64_t length = ContentLength(t->curl);
    if (length > 0) t->total = t->already + length;
    return true;
  }
  const long status = StatusOf(t->curl);
  // The body of a non-2xx answer is swallowed, so the local file keeps its bytes and the status
  // line becomes the error text.
  if (status < 200 || status > 299) {
    t->discard = true;
    return true;
  }
  const int64_t length = ContentLength(t->curl);
  // A resume asked for byte present-1. With 100 bytes held, the range must start "bytes 99-", and
  // writing resumes at offset 99, overwriting the last held byte with the same position.
  if (t->resume_at >= 0 && status == 206) {
    // Only a range that starts where we asked continues the file.
    const std::string expected = "bytes " + std::to_string(t->resume_at) + "-";
    if (!t->content_range.starts_with(expected)) {
      t->write_error = "unexpected Content-Range: " + t->content_range;
      return false;
    }
    t->offset = t->resume_at;
    const int64_t total = RangeTotal(t->content_range);
    // The total comes from the range's "/T", else from the offset plus this answer's length, else
    // stays unknown (0).
    t->total = total > 0 ? total : (length > 0 ? t->offset + length : 0);
    return true;
  }
  // A whole answer replaces what was there.
  if (t->resume_at >= 0 && ftruncate(t->fd, 0) != 0) {
    t->write_error = std::string("cannot truncate the package: ") + std::strerror(errno);
    return false;
  }
  t->offset = 0;
  t->total = length > 0 ? length : 0;
  return true;
}

// Returning fewer bytes than given (here 0) aborts the transfer with a write error. The stop check
// ends a transfer within one block. pwrite loops over short writes and retries EINTR, so each
// block lands whole at `offset`.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (t->stopped->load()) return 0;
  if (!t->decided && !Decide(t)) return 0;
  if (t->discard) return bytes;
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pwrite(t->fd, data + done, bytes - done, t->offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      t->write_error = std::string("cannot write the package: ") + std::strerror(errno);
      return 0;
    }
    done += static_cast<size_t>(n);
    t->offset += n;
  }
  // Called for every block; Progress throttles how many of these reach the main thread.
  t->progress(t->offset, t->total);
  return bytes;
}

// A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK, so Stop also ends a transfer that is
// connecting or stalled and receiving no body.
int OnXfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopped->load() ? 1 : 0;
}

// `error_buffer` must outlive curl_easy_perform. NOSIGNAL keeps libcurl from using signals for
// timeouts, which a worker thread needs. Below 1 byte/s for `stall_seconds` the transfer fails.
// NOPROGRESS 0 is what enables OnXfer.
void CommonOptions(CURL* c, Transfer* t, long stall_seconds, char* error_buffer) {
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferBytes);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall_seconds);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnXfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, t);
}

// A write-callback abort only yields libcurl's generic write error, so the callback's own reason
// wins.
std::string CurlText(CURLcode rc, const char* error_buffer, const Transfer& t) {
  if (!t.write_error.empty()) return t.write_error;
  std::string text = error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(rc);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// With `keep` the old bytes survive the open, and `size` reports how many are already present for
// a resume.
bool OpenPackage(const fs::path& file, bool keep, Fd* fd, int64_t* size, std::string* error) {
  fd->fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (keep ? 0 : O_TRUNC), 0644);
  if (fd->fd < 0) {
    *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  fstat(fd->fd, &info);
  *size = static_cast<int64_t>(info.st_size);
  return true;
}

// Each segment is percent-encoded on its own, so slashes stay separators. Empty segments are
// dropped, so "/" gives "" and "/a//b" gives "/a/b".
std::string Escaped(CURL* c, const std::string& path) {
  std::string out;
  for (const std::string& part : base::SplitText(path, "/")) {
    if (part.empty()) continue;
    char* escaped = curl_easy_escape(c, part.c_str(), static_cast<int>(part.size()));
    out += "/";
    out += escaped ? escaped : "";
    curl_free(escaped);
  }
  return out;
}

}  // namespace

// The callbacks move into Shared so that posted lambdas can reach them without `this`.
TFileDownThread::TFileDownThread(DownloadJob job, ProgressFn on_progress, FinishFn on_finish,
                                 ErrorFn on_error, EndFn on_end)
    : job_(std::move(job)), shared_(std::make_shared<Shared>()) {
  shared_->on_progress = std::move(on_progress);
  shared_->on_finish = std::move(on_finish);
  shared_->on_error = std::move(on_error);
  shared_->on_end = std::move(on_end);
}

// Stop releases any Deliver wait, and the next callback aborts the transfer, so the join returns
// promptly.
TFileDownThread::~TFileDownThread() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void TFileDownThread::Start() {
  // A second Start while the thread exists does nothing.
  if (thread_.joinable()) return;
  // Set before the thread starts, so running() is already true when Start returns.
  shared_->running = true;
  thread_ = std::thread([this] {
    Execute();
    // Copied out of `this` because the posted lambda may run after the object is destroyed. After
    // a Stop the end notice is not run.
    std::shared_ptr<Shared> shared = shared_;
    // The end notice is not awaited: the window may free this object in it.
    base::Ui().PostToMain([shared] {
      if (!shared->stopped && shared->on_end) shared->on_end();
    });
    shared->running = false;
  });
}

void TFileDownThread::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  shared_->cv.notify_all();
}

bool TFileDownThread::running() const { return shared_->running; }

std::string TFileDownThread::error_text() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->error;
}

// The done flag is shared because, after a stop, Deliver returns while the posted lambda may still
// be queued. Callers check `stopped` after it returns.
void TFileDownThread::Deliver(std::function<void()> job) {
  std::shared_ptr<Shared> shared = shared_;
  auto done = std::make_shared<bool>(false);
  base::Ui().PostToMain([shared, job = std::move(job), done] {
    if (!shared->stopped) job();
    {
      std::lock_guard lock(shared->mutex);
      *done = true;
    }
    shared->cv.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  shared->cv.wait(lock, [&] { return *done || shared->stopped.load(); });
}

void TFileDownThread::Progress(int64_t position, int64_t total, bool last) {
  // Every block would cost a trip to the main thread; a step of a quarter megabyte (or the
  // last block) is what a progress bar can show.
  if (!last && last_reported_ >= 0 && position - last_reported_ < kReportStep) return;
  // The first call (`last_reported_` -1) always reports. With 0 reported, 200 KiB is skipped and
  // 300 KiB is reported.
  last_reported_ = position;
  // The shown total never falls below the position; an unknown total (0) shows the position
  // itself.
  const int64_t shown_total = std::max(total, position);
  Deliver([shared = shared_, position, shown_total] {
    if (shared->on_progress) shared->on_progress(position, shown_total);
  });
}

// The text is kept for error_text before the notice is posted, so it can be read even when the
// notice is dropped.
void TFileDownThread::Error(const std::string& text) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->error = text;
  }
  Deliver([shared = shared_, text] {
    if (shared->on_error) shared->on_error(text);
  });
}

// An exception escaping a thread function would end the process, so every exception becomes an
// error notice. Any URL starting with "ftp" takes the FTP path.
void TFileDownThread::Execute() {
  try {
    GlobalInit();
    const std::string lower = base::ToLowerAscii(base::Trim(job_.url));
    if (lower.starts_with("ftp")) {
      RunFtp();
    } else if (lower.starts_with("http")) {
      RunHttp();
    } else {
      Error(kBadUrlText + MaskUrlPassword(job_.url));
    }
  } catch (const std::exception& e) {
    Error(e.what());
  }
}

// Errors are reported through Error and then the method returns. Fd closes the file on every exit.
void TFileDownThread::RunHttp() {
  Fd fd;
  int64_t present = 0;
  std::string error;
  if (!OpenPackage(job_.local_file, job_.resume, &fd, &present, &error)) return Error(error);
  const std::string url = base::Trim(job_.url);
  const bool secure = base::StartsWithNoCase(url, "https");
  const std::string ca_pem = net::ReadCaPem(job_.ca_file);
  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer t;
  t.self = this;
  t.stopped = &shared_->stopped;
  t.fd = fd.fd;
  t.progress = [this](int64_t position, int64_t total) { Progress(position, total, false); };
  // One setup applies the same options to the HEAD handle and the GET handle.
  auto setup = [&](CURL* c) {
    CommonOptions(c, &t, job_.stall_seconds, error_buffer);
    net::UseVerifiedTls(c, &ca_pem);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A package fetched over TLS is never handed over in the clear.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  };
  std::string range;
  // Resume only when bytes are held; an empty file is fetched whole.
  if (job_.resume && present > 0) {
    // The length first, then the rest from the last byte we hold.
    Easy head(curl_easy_init());
    setup(head.get());
    curl_easy_setopt(head.get(), CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(head.get());
    if (shared_->stopped) return;
    if (rc != CURLE_OK) return Error(CurlText(rc, error_buffer, t));
    const int64_t length = ContentLength(head.get());
    // With 1000 bytes held and a length of 5000, this asks "999-5000". With the length unknown it
    // asks "999-", which is open-ended.
    t.resume_at = present - 1;
    range = std::to_string(present - 1) + "-" + (length > 0 ? std::to_string(length) : "");
    // Clears the HEAD's status line so it is never taken for the GET's.
    t.status_line.clear();
  } else {
    // Starting over: no old bytes may survive past the new content.
    if (ftruncate(fd.fd, 0) != 0) return Error("cannot truncate " + job_.local_file.string());
  }
  Easy get(curl_easy_init());
  // Decide and StatusOf query this handle.
  t.curl = get.get();
  setup(get.get());
  if (!range.empty()) curl_easy_setopt(get.get(), CURLOPT_RANGE, range.c_str());
  // Drops any message left by the HEAD.
  error_buffer[0] = '\0';
  const CURLcode rc = curl_easy_perform(get.get());
  // After Stop, notifications are dropped anyway, so the method returns without an error.
  if (shared_->stopped) return;
  const long status = StatusOf(get.get());
  // The status is checked before `rc`, since a discarded error body still ends with CURLE_OK. A
  // 416 means the held bytes do not fit the file, so the file is removed and the next try starts
  // over.
  if (status >= 400) {
    // Decided by the status: the server's phrase for 416 varies.
    if (status == 416) {
      fd.Close();
      std::error_code ec;
      fs::remove(job_.local_file, ec);
    }
    return Error(t.status_line.empty() ? "HTTP status " + std::to_string(status) : t.status_line);
  }
  if (rc != CURLE_OK) return Error(CurlText(rc, error_buffer, t));
  // Catches what is left outside 2xx, such as a redirect beyond the allowed five.
  if (status < 200 || status > 299) return Error(t.status_line);
  // An empty answer never called OnBody, so Decide runs here to set the total and to truncate on a
  // whole answer.
  if (!t.decided && !Decide(&t)) return Error(t.write_error);
  // `last` forces the final position through the throttle.
  Progress(t.offset, t.total, true);
  Deliver([shared = shared_] {
    if (shared->on_finish) shared->on_finish();
  });
}

void TFileDownThread::RunFtp() {
  // Only the masked URL is logged.
  base::LogInfo("aURL:" + MaskUrlPassword(job_.url));
  Fd fd;
  int64_t present = 0;
  std::string error;
  if (!OpenPackage(job_.local_file, job_.resume, &fd, &present, &error)) return Error(error);
  FtpParts parts;
  if (!SplitFtpUrl(base::Trim(job_.url), job_.ftp_user, job_.ftp_password, &parts)) {
    return Error(kBadUrlText + MaskUrlPassword(job_.url));
  }
  // A URL naming a user without a password asks for it on the main thread. A refused dialog gives
  // an empty password.
  if (parts.ask_password) {
    std::string answer;
    Deliver([&answer] {
      base::TextQuestion question{kFtpPasswordCaption, kFtpPasswordPrompt, true};
      if (!base::Ui().AskText(nullptr, question, &answer)) answer.clear();
    });
    if (shared_->stopped) return;
    parts.password = answer;
  }
  base::LogInfo("sHost:" + parts.host);
  base::LogInfo(std::string("Passive:") + (job_.passive ? "True" : "False"));
  // The port goes into the rebuilt URL, so only digits are accepted.
  if (parts.port.empty() || parts.port.find_first_not_of("0123456789") != std::string::npos) {
    return Error(kBadUrlText + MaskUrlPassword(job_.url));
  }
  Easy easy(curl_easy_init());
  CURL* c = easy.get();
  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer t;
  t.self = this;
  t.stopped = &shared_->stopped;
  t.curl = c;
  t.fd = fd.fd;
  t.ftp = true;
  t.progress = [this](int64_t position, int64_t total) { Progress(position, total, false); };
  base::LogInfo("sDir:" + parts.folder);
  base::LogInfo("sFile:" + parts.file);
  base::LogInfo(std::string("bResume:") + (job_.resume ? "True" : "False"));
  if (job_.resume) {
    t.already = present;
  } else if (ftruncate(fd.fd, 0) != 0) {
    return Error("cannot truncate " + job_.local_file.string());
  }
  // Bytes are appended after those already held; without resume, the offset starts at 0.
  t.offset = t.already;
  // The URL is rebuilt from the parts with escaped path segments. The account is passed through
  // separate options, not inside the URL.
  const std::string url = "ftp://" + parts.host + ":" + parts.port + Escaped(c, parts.folder) +
                          Escaped(c, "/" + parts.file);
  CommonOptions(c, &t, job_.stall_seconds, error_buffer);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_USERNAME, parts.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, parts.password.c_str());
  // The FTPPORT value "-" selects active mode on the default address.
  if (!job_.passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  if (t.already > 0) {
    // libcurl asks the server to restart at the held size.
    curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.already));
  }
  const CURLcode rc = curl_easy_perform(c);
  if (shared_->stopped) return;
  if (rc != CURLE_OK) {
    const std::string text = CurlText(rc, error_buffer, t);
    base::LogError("error:" + text);
    // A restart offset past the end means the partial file is not this package.
    if (rc == CURLE_BAD_DOWNLOAD_RESUME) {
      fd.Close();
      std::error_code ec;
      fs::remove(job_.local_file, ec);
    }
    return Error(text);
  }
  // An empty file never called OnBody. Decide always returns true on FTP, so its result is not
  // checked.
  if (!t.decided) Decide(&t);
  Progress(t.offset, t.total, true);
  Deliver([shared = shared_] {
    if (shared->on_finish) shared->on_finish();
  });
}

}  // namespace mbtq::update
