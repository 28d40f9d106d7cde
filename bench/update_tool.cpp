// The updater's download and install steps as a command, for the peer comparison in
// update_compare.sh:
//   update_tool download URL FILE      fetches URL into FILE as the updater does
//   update_tool install PACKAGE DIR    unpacks PACKAGE and replaces DIR with its Files tree
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "core/update/copy_files.h"
#include "core/update/file_down.h"
#include "core/update/package_file.h"

namespace fs = std::filesystem;
using namespace mbtq::update;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: update_tool download URL FILE | install PACKAGE DIR\n";
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "download") {
    DownloadJob job;
    job.url = argv[2];
    job.local_file = argv[3];
    std::atomic<bool> ended{false};
    std::string error;
    TFileDownThread thread(
        job, [](int64_t, int64_t) {}, [] {}, [&](const std::string& e) { error = e; },
        [&] { ended = true; });
    thread.Start();
    while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!error.empty()) std::cerr << error << "\n";
    return error.empty() ? 0 : 1;
  }
  if (mode == "install") {
    const fs::path target = argv[3];
    const fs::path staging = target.parent_path() / "update_tool.staging";
    fs::remove_all(staging);
    std::string error;
    if (!UnpackArchive(argv[2], staging, &error)) {
      std::cerr << error << "\n";
      return 1;
    }
    RunState run;
    run.success = true;
    TreeReplacer replacer(&run, nullptr, nullptr);
    const bool ok = replacer.Replace(staging / "Files", target);
    fs::remove_all(staging);
    return ok ? 0 : 1;
  }
  return 2;
}
