/*
 * Maps phase numbers to progress texts and runs the gate 1 steps. Run clears the pass flags, lets
 * SwapUpdater move a delivered updater over the current one, runs the optional start program and
 * then sets EnvCheckPassed. phase_ is atomic, so a timer on another thread can read it through
 * phase() and pass it to ProgressText.
 */
#include "core/start/env_check.h"

#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/platform/paths.h"
#include "core/platform/process.h"

namespace mbtq::start {
namespace fs = std::filesystem;

std::string PhaseText(int phase) {
  switch (phase) {
    case 1:
      return "正在检测新版本";
    case 2:
      return "正在检测环境";
    case 3:
      return "正在启动数据库";
    case 4:
      return "正在启动服务";
    case 5:
      return "正在更新数据库";
    case 6:
      return "正在初始化环境";
    default:
      return {};
  }
}

std::string ProgressText(int phase, int tick) {
  // tick % 3 + 1 gives one to three dots: tick 0 gives one dot, tick 4 gives two, tick 5 gives
  // three; an unknown phase yields the dots alone.
  return PhaseText(phase) + std::string(static_cast<size_t>(tick % 3 + 1), '.');
}

fs::path UpdaterDirAtGate1(const fs::path& app_dir) {
  return app_dir / bureau::FindRerIzezizDir(app_dir);
}

EnvCheck::EnvCheck(fs::path app_dir, fs::path updater_dir)
    : app_dir_(std::move(app_dir)), updater_dir_(std::move(updater_dir)) {}

void EnvCheck::SwapUpdater() {
  try {
    fs::path fresh = updater_dir_ / platform::NativeName("Kestup_new.exe");
    fs::path current = updater_dir_ / platform::NativeName("Kestup.exe");
    // Without a delivered file there is nothing to swap, and the current updater stays.
    if (!fs::exists(fresh)) return;
    // One rename: there is always an updater, the old or the new one.
    fs::rename(fresh, current);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
}

void EnvCheck::Run() {
  bureau::StartFlags& flags = bureau::Session().Flags();
  try {
    flags.terminating = false;
    flags.EnvCheckPassed = false;
    SwapUpdater();
    phase_ = 1;
    phase_ = 3;
    phase_ = 5;
    fs::path helper = app_dir_ / platform::NativeName("ExeUp.exe");
    if (fs::exists(helper)) platform::RunProgram({helper.string()}, true);
    phase_ = 6;
    flags.EnvCheckPassed = true;
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
}

}  // namespace mbtq::start
