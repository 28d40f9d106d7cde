/*
 * Writes timestamped records to one file per day in a folder named in log4me.ini, keeping the
 * level gates in atomics so a disabled record takes no lock. Write re-reads the ini at most once a
 * second through ReadSettings, then under the mutex reuses the open stream or reopens it when the
 * day or folder changes; failures are appended to log4me_err.log instead. StartProcessLogger and
 * StopProcessLogger publish one Logger through g_logger for the free Log functions. LogException
 * parses the reports ErrorReport builds.
 */
#include "core/base/log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"

namespace mbtq::base {
namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

// Write compares clock ticks since the last read with this interval, so an ini change is picked up
// about a second later, by the next record that passes the gate.
constexpr auto kRereadInterval = std::chrono::seconds(1);

// Local date and time texts; kept here rather than in the date helpers so that logging has
// no dependency that could itself want to log.
std::string LocalText(system_clock::time_point t, const char* pattern, bool with_ms) {
  std::time_t secs = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
  std::string text(buf, n);
  if (with_ms) {
    // The milliseconds are the remainder of the epoch count, padded to three digits: 7 ms gives
    // ".007". strftime gives 0 when its text does not fit 64 bytes, so the text is then empty.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()) % 1000;
    char tail[8];
    std::snprintf(tail, sizeof tail, ".%03d", static_cast<int>(ms.count()));
    text += tail;
  }
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Every tag is seven characters wide, info padded with a space, so messages line up; kDebug and
// any value outside the enum fall through to the debug tag.
const char* Tag(LogLevel level) {
  switch (level) {
    case LogLevel::kError:
      return "[error]";
    case LogLevel::kInfo:
      return "[info ]";
    case LogLevel::kDebug:
      break;
  }
  return "[debug]";
}

}  // namespace

// The atomics are read without the lock; folder, open_name and stream change only under mutex.
struct Logger::State {
  fs::path program_dir;
  std::string file_suffix;  // "<program>.log"
  Clock clock;

  // Read without the lock: they only gate whether a record is written.
  std::atomic<bool> info_on{false};
  std::atomic<bool> debug_on{false};
  std::atomic<bool> error_on{true};
  std::atomic<bool> error_needs_level{false};
  // Clock ticks since the epoch at the last ReadSettings.
  std::atomic<int64_t> last_read_ns{0};

  std::mutex mutex;
  fs::path folder;
  fs::path open_name;
  std::FILE* stream = nullptr;

  system_clock::time_point Now() const { return clock ? clock() : system_clock::now(); }

  // Opens, appends and closes the fallback file on every call and keeps no stream; if it cannot be
  // opened the line is dropped.
  void AppendFallback(system_clock::time_point now, std::string_view failure) {
    std::string line = LocalText(now, "%Y-%m-%d %H:%M:%S", true) + " " + std::string(failure);
    line = ToAnsi(line) + "\r\n";
    if (std::FILE* f = std::fopen((program_dir / "log4me_err.log").c_str(), "ab")) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }

  // info_on and debug_on are cleared before the file is read, so meanwhile other threads see those
  // levels off. A missing ini or key gives folder "logs" and level "error".
  void ReadSettings() {
    info_on = false;
    debug_on = false;
    auto now = Now();
    IniFile ini(program_dir / "log4me.ini");
    std::string path = ini.ReadString("log4me", "path", "logs");
    // Backslashes become slashes so a Windows-style path splits into folders; an absolute path
    // replaces program_dir when joined, a relative one lands under it.
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    fs::path target = program_dir / fs::path(path);
    std::error_code ec;
    // The folder is stored even when creating it failed; Write's open then fails and goes to the
    // fallback file.
    if (!fs::is_directory(target, ec)) fs::create_directories(target, ec);
    {
      std::lock_guard lock(mutex);
      folder = target;
    }
    if (ec)
      AppendFallback(now, "cannot create log folder " + target.string() + ": " + ec.message());
    // Compared without case: "debug" turns all three on, "info" info and error, "error" only
    // error, anything else none, which silences errors only under RequireLevelForErrors.
    std::string level = LowerAscii(ini.ReadString("log4me", "level", "error"));
    debug_on = level == "debug";
    info_on = level == "debug" || level == "info";
    error_on = info_on || level == "error";
    // Stamped with the time taken before the file was read.
    last_read_ns = now.time_since_epoch().count();
  }
};

Logger::Logger(fs::path program_dir, std::string program_name, Clock clock)
    : state_(std::make_unique<State>()) {
  state_->program_dir = std::move(program_dir);
  // For "client.exe" the suffix is "client.log", so a day's file is "<YYYY-MM-DD>_client.log".
  state_->file_suffix = fs::path(program_name).replace_extension(".log").string();
  state_->clock = std::move(clock);
  state_->ReadSettings();
}

Logger::~Logger() {
  std::lock_guard lock(state_->mutex);
  if (state_->stream) std::fclose(state_->stream);
  state_->stream = nullptr;
}

bool Logger::Enabled(LogLevel level) const {
  switch (level) {
    case LogLevel::kError:
      return !state_->error_needs_level || state_->error_on;
    case LogLevel::kInfo:
      return state_->info_on;
    case LogLevel::kDebug:
      break;
  }
  return state_->debug_on;
}

void Logger::RequireLevelForErrors(bool require) { state_->error_needs_level = require; }

fs::path Logger::CurrentFile() const {
  auto now = state_->Now();
  std::lock_guard lock(state_->mutex);
  return state_->folder / (LocalText(now, "%Y-%m-%d", false) + "_" + state_->file_suffix);
}

fs::path Logger::FallbackFile() const { return state_->program_dir / "log4me_err.log"; }

void Logger::Write(LogLevel level, std::string_view text) {
  try {
    State& s = *state_;
    // This gate uses the settings as last read; only a record passing it can trigger the re-read,
    // after which it is checked again against the fresh level.
    if (!Enabled(level)) return;
    auto now = s.Now();
    if (now.time_since_epoch().count() - s.last_read_ns >
        system_clock::duration(kRereadInterval).count()) {
      s.ReadSettings();
      if (!Enabled(level)) return;
    }
    std::string line = LocalText(now, "%H:%M:%S", true) + " " + Tag(level) + std::string(text);
    line = ToAnsi(line) + "\r\n";
    std::string day = LocalText(now, "%Y-%m-%d", false);

    std::lock_guard lock(s.mutex);
    fs::path name = s.folder / (day + "_" + s.file_suffix);
    // A new day or a new folder from the ini gives a new name, so the old stream is closed and the
    // new file opened for appending.
    if (name != s.open_name) {
      if (s.stream) std::fclose(s.stream);
      s.stream = nullptr;
      s.open_name = name;
    }
    // Opening is tried again on every write while it fails, each failure adding a fallback line.
    if (!s.stream) s.stream = std::fopen(name.c_str(), "ab");
    if (!s.stream) {
      std::error_code ec(errno, std::generic_category());
      s.AppendFallback(now, "cannot open " + name.string() + ": " + ec.message());
      return;
    }
    // Each record is flushed before Write returns; on a failure the stream is dropped and the next
    // record reopens the file.
    if (std::fwrite(line.data(), 1, line.size(), s.stream) != line.size() ||
        std::fflush(s.stream) != 0) {
      std::fclose(s.stream);
      s.stream = nullptr;
      s.AppendFallback(now, "cannot write " + name.string());
    }
  } catch (...) {
    // A log write never reaches its caller as a failure.
  }
}

namespace {

std::atomic<Logger*> g_logger{nullptr};
std::mutex g_lifecycle;
std::mutex g_exception_mutex;
std::string g_last_source_folder;

void WriteTo(LogLevel level, std::string_view text) {
  if (Logger* logger = g_logger.load()) logger->Write(level, text);
}

}  // namespace

void StartProcessLogger(const fs::path& program_dir, const std::string& program_name) {
  std::lock_guard lock(g_lifecycle);
  // The new logger is published before the old one is deleted, and the start record goes to the
  // new one.
  delete g_logger.exchange(new Logger(program_dir, program_name));
  LogDebug("log4me:application starting....");
}

void StopProcessLogger() {
  std::lock_guard lock(g_lifecycle);
  LogDebug("log4me:application stoping....");
  delete g_logger.exchange(nullptr);
}

Logger* ProcessLogger() { return g_logger.load(); }

void LogError(std::string_view text) { WriteTo(LogLevel::kError, text); }
void LogInfo(std::string_view text) { WriteTo(LogLevel::kInfo, text); }
void LogDebug(std::string_view text) { WriteTo(LogLevel::kDebug, text); }

void WriteLog(std::string_view text, std::string_view level) {
  std::string name = LowerAscii(std::string(level));
  if (name == "error") {
    LogError(text);
  } else if (name == "info") {
    LogInfo(text);
  } else {
    LogDebug(text);
  }
}

void LogException(std::string_view report) {
  try {
    std::string level = "debug";
    std::string_view message = report;
    if (auto caret = report.find('^'); caret != std::string_view::npos) {
      level = std::string(report.substr(0, caret));
      message = report.substr(caret + 1);
    }
    std::string_view location;
    // The last '(' is taken, so parentheses inside the message stay in it.
    if (auto paren = message.rfind('('); paren != std::string_view::npos) {
      location = message.substr(paren + 1);
      message = message.substr(0, paren);
      if (auto close = location.find(')'); close != std::string_view::npos) {
        location = location.substr(0, close);
      }
    }
    std::string_view source = location.substr(0, location.find(','));
    int line = 0;
    if (auto at = location.find("line"); at != std::string_view::npos) {
      std::string number(location.substr(at + 4));
      size_t first = number.find_first_not_of(" \t");
      size_t last = number.find_last_not_of(" \t");
      number = first == std::string::npos ? "" : number.substr(first, last - first + 1);
      try {
        size_t used = 0;
        line = std::stoi(number, &used);
        if (used != number.size()) line = 0;
      } catch (...) {
        line = 0;
      }
    }
    std::string source_text(source);
    for (char& c : source_text) {
      if (c == '\\') c = '/';  // reports from Windows-style paths name their unit the same way
    }
    fs::path source_path{source_text};
    std::string folder = source_path.parent_path().string();
    bool new_folder = false;
    {
      std::lock_guard lock(g_exception_mutex);
      if (folder != g_last_source_folder) {
        g_last_source_folder = folder;
        new_folder = true;
      }
    }
    if (new_folder) LogDebug(folder);
    std::string text = "in file(" + std::to_string(line) + "): " + source_path.stem().string() +
                       ", " + level + ": \r\n" + std::string(message) + " ";
    // WriteLog picks the record level, so an unknown level text is written as debug.
    WriteLog(text, level);
  } catch (...) {
  }
}

// With source root /r and build root /r/build, the Ninja name "../core/a.cpp" becomes
// "/r/core/a.cpp", then "core/a.cpp". A path outside the root comes back as passed, not
// normalised.
std::string SourcePath(std::string_view file_name) {
#if defined(MBTQ_SOURCE_ROOT) && defined(MBTQ_BUILD_ROOT)
  // Ninja names sources relative to the build folder, other generators by absolute paths.
  std::string path(file_name);
  if (!path.empty() && path.front() != '/') {
    path = (fs::path(MBTQ_BUILD_ROOT) / path).lexically_normal().generic_string();
  }
  constexpr std::string_view kRoot = MBTQ_SOURCE_ROOT;
  // The '/' check keeps "/r2/..." from matching root "/r"; the size check refuses the root itself.
  if (!kRoot.empty() && path.size() > kRoot.size() + 1 && path.starts_with(kRoot) &&
      path[kRoot.size()] == '/') {
    return path.substr(kRoot.size() + 1);
  }
#endif
  return std::string(file_name);
}

std::string ErrorReport(std::string_view message, const std::source_location& where) {
  return "error^" + std::string(message) + " (" + SourcePath(where.file_name()) + ", line " +
         std::to_string(where.line()) + ")";
}

void ReportError(std::string_view message, const std::source_location& where) {
  LogException(ErrorReport(message, where));
}

}  // namespace mbtq::base
