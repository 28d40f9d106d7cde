/*
 * Tests start::EnvCheck, which is built from an app folder and an updater folder. When run, it
 * replaces the updater with a delivered Kestup_new.exe in the updater folder, waits for an
 * ExeUp.exe helper when one exists, and sets the session's EnvCheckPassed flag. ProgressText
 * builds the status line from a phase and a tick. All file names pass through
 * platform::NativeName.
 */
#include "core/start/env_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bureau/session.h"
#include "core/platform/paths.h"
#include "temp_dir.h"

namespace mbtq::start {
namespace {
namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The dot count is tick % 3 + 1, so tick 7 gives 2 dots. Phases 0 and 7 have no label and give
// dots only.
TEST(EnvCheckTest, ProgressTextCyclesOneToThreeDots) {
  struct Case {
    int phase;
    int tick;
    std::string text;
  };
  const Case cases[] = {
      {1, 0, "正在检测新版本."},
      {1, 1, "正在检测新版本.."},
      {1, 2, "正在检测新版本..."},
      {3, 3, "正在启动数据库."},
      {6, 7, "正在初始化环境.."},
      {0, 0, "."},
      {7, 2, "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.phase, c.tick), c.text);
}

TEST(EnvCheckTest, DeliveredUpdaterReplacesTheOldOne) {
  TempDir dir;
  auto fresh = dir / platform::NativeName("Kestup_new.exe");
  auto current = dir / platform::NativeName("Kestup.exe");
  WriteFile(fresh, "new updater");
  WriteFile(current, "old updater");
  // Both folders are the same here, so the swap happens in the checked folder itself.
  EnvCheck check(dir.path(), dir.path());
  check.Run();
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(ReadFile(current), "new updater");
  EXPECT_TRUE(bureau::Session().Flags().EnvCheckPassed);
  EXPECT_EQ(check.phase(), 6);
}

// With no old updater present, the delivered one is simply moved into its place.
TEST(EnvCheckTest, DeliveredUpdaterWithoutAnOldOne) {
  TempDir dir;
  WriteFile(dir / platform::NativeName("Kestup_new.exe"), "new");
  EnvCheck check(dir.path(), dir.path());
  check.Run();
  EXPECT_EQ(ReadFile(dir / platform::NativeName("Kestup.exe")), "new");
}

TEST(EnvCheckTest, DeliveredUpdaterInTheUpdaterFolder) {
  TempDir app;
  fs::create_directories(app / "rerizeziz_1");
  // UpdaterDirAtGate1 finds the existing rerizeziz_1 subfolder of the app folder.
  const fs::path updater = UpdaterDirAtGate1(app.path());
  EXPECT_EQ(updater, app / "rerizeziz_1");
  // A Kestup.exe in the app folder must not be touched; only the one in the updater folder may be
  // replaced.
  WriteFile(app / platform::NativeName("Kestup.exe"), "not the updater");
  WriteFile(updater / platform::NativeName("Kestup_new.exe"), "new");
  WriteFile(updater / platform::NativeName("Kestup.exe"), "old");
  EnvCheck check(app.path(), updater);
  check.Run();
  EXPECT_EQ(ReadFile(updater / platform::NativeName("Kestup.exe")), "new");
  EXPECT_FALSE(fs::exists(updater / platform::NativeName("Kestup_new.exe")));
  EXPECT_EQ(ReadFile(app / platform::NativeName("Kestup.exe")), "not the updater");
}

TEST(EnvCheckTest, WaitsForTheStartProgram) {
  TempDir dir;
  auto helper = dir / platform::NativeName("ExeUp.exe");
  // The marker appears only after the sleep: finding it proves the check waited.
  WriteFile(helper, "#!/bin/sh\nsleep 0.3\necho done > \"" + (dir / "marker").string() + "\"\n");
  // The helper must be executable for Run to start it.
  fs::permissions(helper, fs::perms::owner_all);
  EnvCheck check(dir.path(), dir.path());
  check.Run();
  EXPECT_EQ(ReadFile(dir / "marker"), "done\n");
  EXPECT_TRUE(bureau::Session().Flags().EnvCheckPassed);
}

TEST(EnvCheckTest, MissingStartProgramIsNoError) {
  TempDir dir;
  // The session is reset first, so the flag can only come from this Run.
  bureau::Session().Reset();
  EnvCheck check(dir.path(), dir.path());
  check.Run();
  EXPECT_TRUE(bureau::Session().Flags().EnvCheckPassed);
}

}  // namespace
}  // namespace mbtq::start
