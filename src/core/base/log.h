// Process-wide daily log files with three levels, configured by log4me.ini beside the program
// and re-read while the program runs, so support can raise the level of a running client.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace mbtq::base {

enum class LogLevel { kError, kInfo, kDebug };

class Logger {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // `program_dir` holds log4me.ini and log4me_err.log; `program_name` is the executable's file
  // name, whose extension is replaced by ".log" in the daily file name.
  Logger(std::filesystem::path program_dir, std::string program_name, Clock clock = {});
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void Write(LogLevel level, std::string_view text);
  bool Enabled(LogLevel level) const;
  // The updater's rule: error records too are written only while log4me.ini names the level
  // debug, info or error (any other level writes nothing).
  void RequireLevelForErrors(bool require);
  // The file today's records go to.
  std::filesystem::path CurrentFile() const;
  std::filesystem::path FallbackFile() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Starts the process logger (writes "log4me:application starting....") and stops it (writes
// "log4me:application stoping...."). Records written while none runs are dropped.
void StartProcessLogger(const std::filesystem::path& program_dir, const std::string& program_name);
void StopProcessLogger();
Logger* ProcessLogger();

void LogError(std::string_view text);
void LogInfo(std::string_view text);
void LogDebug(std::string_view text);
// "error" writes an error record, "info" an info record, anything else a debug record.
void WriteLog(std::string_view text, std::string_view level);

// Logs a standard error report: "level^message (source path, line N)".
void LogException(std::string_view report);

// The path of a source file relative to the source tree, as error reports name it: the build
// machine's folders mean nothing in a clerk's log. Other paths are kept as they are.
std::string SourcePath(std::string_view file_name);

// Builds a standard error report for the calling site and logs it. `message` is the text
// alone; the "error^" level is added here. Helpers that report for their caller take a
// `std::source_location` defaulted to the caller's and pass it on.
std::string ErrorReport(std::string_view message,
                        const std::source_location& where = std::source_location::current());
void ReportError(std::string_view message,
                 const std::source_location& where = std::source_location::current());

}  // namespace mbtq::base
