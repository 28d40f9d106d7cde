// Which processes run a given program file, and ending them: a program file that a process
// runs counts as in use, as Windows refuses to overwrite it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace mbtq::platform {

// Processes (other than this one) whose executable is `program`.
std::vector<pid_t> ProcessesRunning(const std::filesystem::path& program);

// True when another process runs `program`.
bool IsProgramInUse(const std::filesystem::path& program);

// Ends the processes that run `program` (never this one); returns how many were signalled.
int EndProcessesRunning(const std::filesystem::path& program);

// True while process `pid` exists.
bool ProcessAlive(pid_t pid);

}  // namespace mbtq::platform
