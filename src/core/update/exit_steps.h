// What the updater does when its window goes: the client is started again, and a small
// script puts a delivered updater in place once this process has ended.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/update/local_conf.h"

namespace mbtq::update {

// How long the script waits for the updater to end, in tenths of a second.
inline constexpr int kScriptWaitTenths = 300;

// The self-replacement script for updater folder `dir`, program file name `exe` and the
// updater's process id: it waits for that process, renames "<exe>_new" over `exe` and
// deletes itself.
std::string SelfReplaceScript(const std::filesystem::path& dir, const std::string& exe,
                              pid_t updater_pid);

// Writes the script into `dir` and starts it detached; false (logged) when that fails.
bool ExeRename(const std::filesystem::path& dir, const std::string& exe, pid_t updater_pid);

// Starts the client `run.run_exe` from the installation folder when both are known and the
// name is a plain file name. Errors are logged and ignored; true when it was started.
bool StartClient(const RunState& run);

// Moves a leftover package to the file name of its URL (within the updater folder); errors
// are ignored.
void KeepPackageAs(const std::filesystem::path& package, std::string_view url);

// True when the command line arguments (not the program path) ask to end busy programs.
bool KillOptionOf(int argc, char** argv);

}  // namespace mbtq::update
