/*
 * Finds processes by walking /proc and comparing each process's exe link with the canonical form
 * of the given program path. IsProgramInUse and EndProcessesRunning both build on ProcessesRunning
 * and so skip this process. Ending uses SIGKILL, which the target cannot catch or ignore.
 */
#include "core/platform/running_files.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

namespace mbtq::platform {
namespace fs = std::filesystem;

std::vector<pid_t> ProcessesRunning(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  // Symlinks are resolved so a program reached through a link still matches the target path that
  // /proc reports.
  const fs::path wanted = fs::weakly_canonical(program, ec);
  if (ec) return found;
  const pid_t self = getpid();
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Only numeric entries are processes; entries such as "self" are skipped.
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == self) continue;
    std::error_code link_ec;
    // A link that cannot be read, as for another user's process or one that has just exited, is
    // skipped without error.
    const fs::path exe = fs::read_symlink(entry.path() / "exe", link_ec);
    if (!link_ec && exe == wanted) found.push_back(pid);
  }
  return found;
}

bool IsProgramInUse(const fs::path& program) { return !ProcessesRunning(program).empty(); }

int EndProcessesRunning(const fs::path& program) {
  int ended = 0;
  for (pid_t pid : ProcessesRunning(program)) {
    // Only processes that accepted the signal are counted.
    if (kill(pid, SIGKILL) == 0) ++ended;
  }
  return ended;
}

// Signal 0 only probes for the process. EPERM means it exists but belongs to another user.
bool ProcessAlive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace mbtq::platform
