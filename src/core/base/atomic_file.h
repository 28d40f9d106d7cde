// Files written whole or not at all: the bytes go to a private temporary file beside the target,
// which is flushed to disk and renamed over it. Temporaries that a killed writer left behind
// are removed when their folder is next written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace mbtq::base {

class AtomicFile {
 public:
  // Sweeps stale temporaries from the target's folder and creates a new temporary there;
  // `ok()` tells whether that worked, `error()` why not. `mode` is the new file's permissions.
  explicit AtomicFile(std::filesystem::path target, mode_t mode = 0644);
  // Removes the temporary unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // What failed, naming the file; `reason()` is the system's text alone.
  const std::string& error() const { return error_; }
  const std::string& reason() const { return reason_; }
  // Open for writing until Commit or Discard; writers that take a descriptor use it directly.
  int fd() const { return fd_; }
  const std::filesystem::path& temp_path() const { return temp_; }

  bool Write(std::string_view bytes);
  // Flushes the file, renames it over the target and flushes the folder; on failure the
  // temporary is removed, the target is untouched and `error()` says why.
  bool Commit();
  void Discard();

 private:
  bool Fail(std::string what, std::string reason);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string error_;
  std::string reason_;
  int fd_ = -1;
};

// The temporary name for `target` written by process `pid`; `unique` tells apart writers of
// one process.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target, pid_t pid,
                                       unsigned unique);
// True when `file_name` is one of our temporaries; `owner` gets the writer's process id.
bool IsTemporaryName(std::string_view file_name, pid_t* owner);
// Removes the temporaries in `folder` whose writing process no longer runs; those of this
// process and of running processes may still be in use and stay. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace mbtq::base
