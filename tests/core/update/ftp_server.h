// Debian's pyftpdlib on a free port of 127.0.0.1 serving one folder with one account, for
// one test; stopped when the object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace mbtq::test {

class FtpServer {
 public:
  // Port 0 lets the system pick a free port, which is learned from the server's log on stderr.
  FtpServer(const std::filesystem::path& dir, const std::string& user,
            const std::string& password) {
    std::vector<std::string> args = {
        "/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "0", "-u", user, "-P",
        password,           "-d", dir.string()};
    int err[2];
    if (pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stderr goes to the pipe's write end, and the child closes its copy of the read
    // end.
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that a read returns 0 once the child exits, which ends the
    // wait below.
    close(err[1]);
    if (rc != 0) {
      pid_ = -1;
      close(err[0]);
      return;
    }
    // The log names the port: "starting FTP server on 127.0.0.1:PORT"; ten seconds at most.
    std::string log;
    const std::string marker = "on 127.0.0.1:";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      size_t at = log.find(marker);
      // The port counts as complete only once a comma follows it in the log; it is the text
      // between the marker and that comma.
      if (at != std::string::npos && log.find(',', at) != std::string::npos) {
        port_ = log.substr(at + marker.size(), log.find(',', at) - at - marker.size());
        break;
      }
      pollfd p{err[0], POLLIN, 0};
      // The 100 ms poll lets the loop recheck the deadline even while the server is silent.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      ssize_t n = read(err[0], buf, sizeof buf);
      // An exit or read error stops the wait with port_ empty, so ok() reports failure.
      if (n <= 0) break;
      log.append(buf, static_cast<size_t>(n));
    }
    // The read end stays open until destruction, so the server's later stderr writes still have a
    // reader.
    err_ = err[0];
  }
  // SIGTERM stops the server and waitpid reaps it before the pipe is closed.
  ~FtpServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (err_ >= 0) close(err_);
  }
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  bool ok() const { return !port_.empty(); }
  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string port_;
};

}  // namespace mbtq::test
