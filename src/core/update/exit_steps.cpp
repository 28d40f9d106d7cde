/*
 * Builds the steps the updater takes on exit: a POSIX shell script that outlives the updater and
 * renames the delivered updater into place, the restart of the client, the renaming of a leftover
 * package and the check for the kill option.
 */
#include "core/update/exit_steps.h"

#include <sys/stat.h>

#include "core/base/atomic_file.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/platform/paths.h"
#include "core/platform/process.h"
#include "core/update/package_file.h"

namespace mbtq::update {
namespace fs = std::filesystem;
namespace {

std::string Quoted(const std::string& text) {
  // Wraps text in single quotes for sh; each embedded quote becomes '\'', so a path like it's
  // becomes 'it'\''s' and stays one word.
  return "'" + base::ReplaceAll(text, "'", "'\\''") + "'";
}

}  // namespace

std::string SelfReplaceScript(const fs::path& dir, const std::string& exe, pid_t updater_pid) {
  const fs::path current = dir / exe;
  const std::string stem = fs::path(exe).stem().string();
  const fs::path fresh = dir / (stem + "_new" + fs::path(exe).extension().string());
  std::string s = "#!/bin/sh\n";
  s += "pid=" + std::to_string(updater_pid) + "\n";
  s += "i=0\n";
  // kill -0 only tests whether the process exists; the loop ends when the process has ended or
  // after kScriptWaitTenths tenths, 300, which is thirty seconds.
  s += "while kill -0 \"$pid\" 2>/dev/null && [ \"$i\" -lt " + std::to_string(kScriptWaitTenths) +
       " ]; do sleep 0.1; i=$((i+1)); done\n";
  // A missing _new file leaves the current program untouched.
  s += "if [ -f " + Quoted(fresh.string()) + " ]; then mv -f " + Quoted(fresh.string()) + " " +
       Quoted(current.string()) + "; fi\n";
  // $0 is the script's own path, so the script removes itself.
  s += "rm -f \"$0\"\n";
  return s;
}

bool ExeRename(const fs::path& dir, const std::string& exe, pid_t updater_pid) {
  const fs::path script = dir / platform::NativeName("Ren_upexe.bat");
  base::AtomicFile file(script, 0700);
  if (!file.ok() || !file.Write(SelfReplaceScript(dir, exe, updater_pid)) || !file.Commit()) {
    base::LogError("ExeRename:没有产生文件");
    return false;
  }
  std::string error;
  // RunProgram returning 0 counts as a failure to start.
  if (platform::RunProgram({"/bin/sh", script.string()}, false, &error) == 0) {
    base::LogError("ExeRename:没有文件路径" + error);
    return false;
  }
  return true;
}

bool StartClient(const RunState& run) {
  const std::string name = base::Trim(run.run_exe);
  if (run.install_dir.empty() || name.empty()) return false;
  if (!IsPlainFileName(name)) {
    base::LogError("RunExe is no plain file name: " + name);
    return false;
  }
  std::string error;
  const fs::path program = run.install_dir / platform::NativeName(name);
  if (platform::RunProgram({program.string()}, false, &error) == 0) {
    base::LogError("cannot start " + program.string() + ": " + error);
    return false;
  }
  return true;
}

void KeepPackageAs(const fs::path& package, std::string_view url) {
  const std::string name = UrlFileName(url);
  std::error_code ec;
  if (name.empty() || !fs::exists(package, ec)) return;
  fs::rename(package, package.parent_path() / name, ec);
}

bool KillOptionOf(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Any argument containing "kill" in any letter case counts, for example /KILL or --killall;
    // argv[0] is skipped.
    if (base::ToLowerAscii(argv[i]).find("kill") != std::string::npos) return true;
  }
  return false;
}

}  // namespace mbtq::update
