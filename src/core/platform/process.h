// Starting other programs without a shell, and a delay that keeps the main window responsive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::platform {

// Splits a command line into arguments as a POSIX shell would for words and quoting: blanks
// separate, '...' is literal, "..." groups with \" and \\ escapes, a backslash outside quotes
// escapes the next character. No expansion of any kind.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Starts argv[0] (searched in PATH when it has no '/') with the working folder set to the
// folder part of argv[0]. 0: it could not be started (`error` says why); 1: started, not
// awaited; with `wait`: its exit code (128 + signal number when a signal ended it).
int RunProgram(const std::vector<std::string>& argv, bool wait, std::string* error = nullptr);

// RunProgram on a split command line. `show` has no meaning here: programs start as they
// like, which is what showing normally means.
int RunProcess(std::string_view command_line, bool show, bool wait);

// Waits `ms` milliseconds; on the main thread events keep being processed meanwhile.
void DelayMs(int ms);

}  // namespace mbtq::platform
