/*
 * Writes a file so that readers see either the old contents or the complete new ones: bytes go to
 * a hidden temporary beside the target, and Commit syncs and closes it, renames it over the target
 * and syncs the folder. Temporary names carry the writer's pid and a counter, which lets each new
 * AtomicFile remove leftovers of processes that no longer run. Any failure records a message,
 * removes the temporary and makes later Write and Commit calls return false; the destructor
 * discards whatever was not committed.
 */
#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace mbtq::base {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSuffix = ".mbtq-tmp";

std::string ErrnoText(int code) { return std::strerror(code); }

bool ParseNumber(std::string_view text, unsigned long long* value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Another process's temporary is stale once that process is gone; a pid that signals cannot
// reach (EPERM) still runs.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

void SyncFolder(const fs::path& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

fs::path FolderOf(const fs::path& target) {
  fs::path folder = target.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

// Example: target /d/a.xlsx, pid 42 and unique 3 give /d/.a.xlsx.42-3.mbtq-tmp.
fs::path TemporaryNameFor(const fs::path& target, pid_t pid, unsigned unique) {
  return FolderOf(target) / ("." + target.filename().string() + "." + std::to_string(pid) + "-" +
                             std::to_string(unique) + std::string(kSuffix));
}

// The last dot before the suffix splits the file name from the pid-counter tag, so names with dots
// of their own still parse. Example: .a.b.42-3.mbtq-tmp gives stem a.b.42-3, tag 42-3 and owner
// 42.
bool IsTemporaryName(std::string_view file_name, pid_t* owner) {
  if (file_name.size() < 2 || file_name.front() != '.' || !file_name.ends_with(kSuffix)) {
    return false;
  }
  std::string_view stem = file_name.substr(1, file_name.size() - 1 - kSuffix.size());
  size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view tag = stem.substr(dot + 1);
  size_t dash = tag.find('-');
  unsigned long long pid = 0, unique = 0;
  if (dash == std::string_view::npos || !ParseNumber(tag.substr(0, dash), &pid) ||
      !ParseNumber(tag.substr(dash + 1), &unique) || pid == 0 ||
      pid > static_cast<unsigned long long>(INT32_MAX)) {
    return false;
  }
  if (owner) *owner = static_cast<pid_t>(pid);
  return true;
}

int RemoveStaleTemporaries(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  const pid_t self = getpid();
  // An unreadable folder or an iteration error ends the scan quietly; a failed removal only leaves
  // that file.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    pid_t owner = 0;
    if (!IsTemporaryName(it->path().filename().string(), &owner)) continue;
    // Temporaries of this process and of live processes stay; a dead writer's file whose pid is
    // reused stays until that pid is free again.
    if (owner == self || ProcessRuns(owner)) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored) && fs::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}

AtomicFile::AtomicFile(fs::path target, mode_t mode) : target_(std::move(target)) {
  // One counter serves every AtomicFile of the process, so two writers of the same target in one
  // process get different names.
  static std::atomic<unsigned> counter{0};
  RemoveStaleTemporaries(FolderOf(target_));
  // A leftover of a dead process whose pid we now have may hold a name; take the next one.
  for (int attempt = 0; attempt < 64 && fd_ < 0; ++attempt) {
    temp_ = TemporaryNameFor(target_, getpid(), counter++);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // Only a name clash (EEXIST) tries the next counter; any other error stops the loop at once.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    reason_ = ErrnoText(errno);
    error_ = "cannot write " + temp_.string() + ": " + reason_;
    // An empty temp_ tells Discard that there is no file of ours to remove.
    temp_.clear();
  }
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(std::string what, std::string reason) {
  error_ = what + ": " + reason;
  reason_ = std::move(reason);
  Discard();
  return false;
}

bool AtomicFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    // An interrupted write is retried, and a short write continues with the rest of the bytes.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return Fail("cannot write " + temp_.string(), ErrnoText(errno));
    bytes.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return false;
  if (::fsync(fd_) != 0) return Fail("cannot write " + temp_.string(), ErrnoText(errno));
  // fd_ is cleared before close so that Fail's Discard does not close the descriptor a second
  // time.
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return Fail("cannot write " + temp_.string(), ErrnoText(errno));
  std::error_code ec;
  fs::rename(temp_, target_, ec);
  // A failed rename leaves the target as it was; Discard then deletes the complete temporary.
  if (ec) return Fail("cannot replace " + target_.string(), ec.message());
  // Cleared so that Discard, and with it the destructor, does nothing after a successful commit.
  temp_.clear();
  // The rename reaches the disk with the folder.
  SyncFolder(FolderOf(target_));
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    std::error_code ignored;
    fs::remove(temp_, ignored);
    temp_.clear();
  }
}

}  // namespace mbtq::base
