// Start-up maintenance of gate 1: puts a delivered updater in place and runs the optional
// start program, while the window shows which phase is running.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace mbtq::start {

// Progress text of a phase with one to three dots, changing with every timer tick.
std::string PhaseText(int phase);
std::string ProgressText(int phase, int tick);

// Where gate 1 finds the updater: its own folder below the program folder, which needs no
// settings to be found.
std::filesystem::path UpdaterDirAtGate1(const std::filesystem::path& app_dir);

class EnvCheck {
 public:
  // `updater_dir` is where "Kestup_new" and "Kestup" live (UpdaterDirAtGate1).
  EnvCheck(std::filesystem::path app_dir, std::filesystem::path updater_dir);

  // The worker's steps; sets EnvCheckPassed when they all ran. Never throws.
  void Run();
  int phase() const { return phase_; }

 private:
  void SwapUpdater();
  std::filesystem::path app_dir_;
  std::filesystem::path updater_dir_;
  std::atomic<int> phase_{0};
};

}  // namespace mbtq::start
