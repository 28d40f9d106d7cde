/*
 * Starts programs with posix_spawnp instead of a shell, splitting command lines itself. Each child
 * is reaped either by waiting for it or from a detached thread. RunProgram sets the child's
 * working folder to the program's folder when the program is given with a path. DelayMs sleeps off
 * the main thread and pumps UI events in short steps on it.
 */
#include "core/platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/base/ui_port.h"

extern char** environ;

namespace mbtq::platform {
namespace fs = std::filesystem;
namespace {

// Interrupted waits are retried. Any other waitpid failure gives 0, the same as a normal exit 0.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As in shells: a process ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

class SpawnActions {
 public:
  // Owning the actions object destroys it on every return from RunProgram.
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // Runs of blanks produce no empty words, but an empty quote sets `in_word`: "a '' b" gives
      // {"a", "", "b"}.
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      size_t end = line.find('\'', i + 1);
      // An unterminated single quote runs to the end of the line.
      if (end == std::string_view::npos) end = line.size();
      word.append(line.substr(i + 1, end - i - 1));
      // The loop's ++i then steps past the closing quote.
      i = end;
    } else if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          ++i;
        }
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

int RunProgram(const std::vector<std::string>& argv, bool wait, std::string* error) {
  if (argv.empty() || argv.front().empty()) {
    if (error) *error = "empty command line";
    return 0;
  }
  std::string program = argv.front();
  SpawnActions actions;
  // Only a program given with a '/' gets a working folder. A bare name is searched in PATH and the
  // child inherits the current folder.
  if (program.find('/') != std::string::npos) {
    // The child changes folder before exec, so a relative program path must not be relative.
    std::error_code ec;
    fs::path absolute = fs::absolute(program, ec);
    // If the path cannot be made absolute, the relative text is kept.
    if (!ec) program = absolute.string();
    fs::path folder = fs::path(program).parent_path();
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str());
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // argv[0] passed to the child is the absolute path, not the text the caller gave.
  args.push_back(program.data());
  for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
  int rc = posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = std::strerror(rc);
    return 0;
  }
  if (wait) return WaitForExit(pid);
  // Someone must reap the child or it stays a zombie until we exit.
  std::thread([pid] { WaitForExit(pid); }).detach();
  return 1;
}

int RunProcess(std::string_view command_line, bool, bool wait) {
  return RunProgram(SplitCommandLine(command_line), wait);
}

void DelayMs(int ms) {
  // Zero or negative delays return at once, even on the main thread.
  if (ms <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  base::UiPort& ui = base::Ui();
  if (!ui.IsMainThread()) {
    std::this_thread::sleep_until(end);
    return;
  }
  // Short naps between passes keep the loop from spinning a core while staying responsive.
  constexpr auto kPass = std::chrono::milliseconds(5);
  for (auto now = std::chrono::steady_clock::now(); now < end;
       now = std::chrono::steady_clock::now()) {
    ui.PumpEvents();
    // Each nap is the smaller of 5 ms and the time left, so the wait does not overshoot `end` by a
    // whole pass.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPass, end - now));
  }
}

}  // namespace mbtq::platform
