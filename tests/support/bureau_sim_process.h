// Starts the built bureau-sim on a free port for one test and talks to its /__sim/ control
// paths; the process is stopped when the object goes. Shared by the net, bureau and GUI tests.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "temp_dir.h"

extern char** environ;

namespace mbtq::test {

class BureauSim {
 public:
  using Json = nlohmann::ordered_json;

  explicit BureauSim(bool plain_http = false) {
    const std::string program = std::string(MBTQ_DIST) + "/../tools/bureau-sim/bureau-sim";
    std::vector<std::string> args = {program, "--port", "0", "--data", dir_.path().string()};
    if (plain_http) args.push_back("--plain-http");
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      pid_ = -1;
      close(out[0]);
      return;
    }
    // The first line is the base URL; ten seconds at most.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (size_t end = line.find('\n'); end != std::string::npos) url_ = line.substr(0, end);
  }

  ~BureauSim() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  BureauSim(const BureauSim&) = delete;
  BureauSim& operator=(const BureauSim&) = delete;

  bool ok() const { return !url_.empty(); }
  const std::string& url() const { return url_; }
  std::filesystem::path ca() const { return dir_ / "ca.pem"; }

  // A control or inspection request; a transport failure or a refusal (status 400 and up)
  // fails the test, so a fault the stand-in did not take never passes unnoticed. Bodies go
  // out as JSON, which the stand-in takes at any size.
  std::string Call(const std::string& path, const std::string* post_body) const {
    std::string answer;
    CURL* c = curl_easy_init();
    std::string target = url_ + path;
    curl_easy_setopt(c, CURLOPT_URL, target.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, ca().c_str());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
          static_cast<std::string*>(u)->append(d, s * n);
          return s * n;
        });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (post_body) {
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->c_str());
    }
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    curl_slist_free_all(headers);
    EXPECT_EQ(rc, CURLE_OK) << path;
    EXPECT_LT(status, 400) << "the stand-in refused " << path << ": " << answer;
    return answer;
  }
  Json Control(const std::string& path, const Json& body) const {
    std::string text = body.dump();
    return Json::parse(Call(path, &text), nullptr, false);
  }
  Json Journal() const { return Json::parse(Call("/__sim/journal", nullptr), nullptr, false); }
  Json Uploads() const { return Json::parse(Call("/__sim/uploads", nullptr), nullptr, false); }
  void Fault(const Json& fault) const { Control("/__sim/fault", fault); }

  // Journal entries of one path (or of every path below a prefix ending in "*").
  std::vector<Json> Requests(const std::string& path) const {
    std::vector<Json> found;
    for (const Json& e : Journal()) {
      std::string p = e.value("path", "");
      bool match = path.ends_with('*') ? p.starts_with(path.substr(0, path.size() - 1)) : p == path;
      if (match) found.push_back(e);
    }
    return found;
  }

  // The values of every Cookie header line of a journal entry (case of the name ignored).
  static std::vector<std::string> CookieLines(const Json& entry) {
    std::vector<std::string> lines;
    for (const Json& h : entry.value("headers", Json::array())) {
      std::string name = h[0].get<std::string>();
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (name == "cookie") lines.push_back(h[1].get<std::string>());
    }
    return lines;
  }

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace mbtq::test
