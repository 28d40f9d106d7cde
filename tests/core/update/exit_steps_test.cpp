/*
 * Tests the steps run as the updater exits: a shell script that waits for a process and then moves
 * a delivered updater into place, starting the client, reading the kill option, keeping a
 * downloaded package under its URL name, and the updater log's error rule. The script tests run
 * ExeRename for real in a temporary folder. They poll until the script has deleted itself, which
 * is the only sign that it finished.
 */
#include "core/update/exit_steps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/base/log.h"
#include "temp_dir.h"

namespace mbtq::update {
namespace {
namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Polls every 25 ms, up to 400 times (about 10 s), and returns whether the path is gone by then.
bool WaitGone(const fs::path& path) {
  for (int i = 0; i < 400 && fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return !fs::exists(path);
}

// Forks a child that exits at once and reaps it, so the returned pid names a process that has
// already ended. The script's wait loop then has nothing to wait for.
pid_t EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(ExitStepsTest, ScriptPutsTheDeliveredUpdaterInPlaceAndDeletesItself) {
  TempDir root;
  // Quotes, blanks and Chinese in the folder must not break the script.
  const fs::path dir = root / "升级 it's";
  WriteFile(dir / "Kestup", "old");
  WriteFile(dir / "Kestup_new", "new");
  // ExeRename writes Ren_upexe.sh into the folder and starts it; the script's removal of itself is
  // what WaitGone detects.
  ASSERT_TRUE(ExeRename(dir, "Kestup", EndedProcess()));
  ASSERT_TRUE(WaitGone(dir / "Ren_upexe.sh"));
  EXPECT_EQ(ReadFile(dir / "Kestup"), "new");
  EXPECT_FALSE(fs::exists(dir / "Kestup_new"));
}

// With no Kestup_new present the script must leave Kestup alone and still delete itself.
TEST(ExitStepsTest, ScriptWithoutADeliveredUpdaterChangesNothing) {
  TempDir dir;
  WriteFile(dir / "Kestup", "old");
  ASSERT_TRUE(ExeRename(dir.path(), "Kestup", EndedProcess()));
  ASSERT_TRUE(WaitGone(dir / "Ren_upexe.sh"));
  EXPECT_EQ(ReadFile(dir / "Kestup"), "old");
}

TEST(ExitStepsTest, ScriptWaitsForTheUpdaterBoundedly) {
  // The quote in "/opt/a'b" checks shell quoting: the script must close the single-quoted string,
  // add an escaped quote and reopen it, giving '/opt/a'\''b/Kestup_new'.
  const std::string script = SelfReplaceScript("/opt/a'b", "Kestup", 4242);
  EXPECT_NE(script.find("pid=4242"), std::string::npos);
  // The wait on pid 4242 is bounded by a counter compared against 300, so a process that never
  // ends cannot hold the script forever.
  EXPECT_NE(script.find("-lt 300"), std::string::npos);
  EXPECT_NE(script.find("'/opt/a'\\''b/Kestup_new'"), std::string::npos);
  // The script removes its own file through "$0", quoted so that a folder with blanks still works.
  EXPECT_NE(script.find("rm -f \"$0\""), std::string::npos);
}

TEST(ExitStepsTest, ClientStartsOnlyWithAPlainNameAndAKnownFolder) {
  TempDir root;
  const fs::path marker = root / "started";
  // The client is a shell script that writes a marker file, made runnable by the permissions call
  // below. Only StartClient's return value is checked here.
  WriteFile(root / "client", "#!/bin/sh\necho x > '" + marker.string() + "'\n");
  fs::permissions(root / "client", fs::perms::owner_all);
  struct Case {
    std::string run_exe;
    bool folder;
    bool started;
  };
  // Only a bare file name together with an install folder may start. A missing folder, a parent
  // reference, an empty name or a subpath all return false.
  const Case cases[] = {{"client", false, false},
                        {"../client", true, false},
                        {"", true, false},
                        {"sub/client", true, false},
                        {"client", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_exe);
    RunState run;
    run.run_exe = c.run_exe;
    if (c.folder) run.install_dir = root.path();
    EXPECT_EQ(StartClient(run), c.started);
  }
}

TEST(ExitStepsTest, KillOptionComesFromTheArguments) {
  std::string program = "/opt/kill/Kestup";
  std::string kill = "-KILL";
  char* only_path[] = {program.data(), nullptr};
  char* with_kill[] = {program.data(), kill.data(), nullptr};
  // argc counts the program path, so 1 means no options and 2 means "-KILL" is the first option.
  EXPECT_FALSE(KillOptionOf(1, only_path));
  EXPECT_TRUE(KillOptionOf(2, with_kill));
}

TEST(ExitStepsTest, PackageKeptUnderTheUrlName) {
  TempDir dir;
  WriteFile(dir / "Dw_tmp.zip", "p");
  // The last URL segment names the kept copy: the ".." inside the path is ignored and the file
  // becomes pkg-1.1.zip beside the temp file.
  KeepPackageAs(dir / "Dw_tmp.zip", "http://h/x/../pkg-1.1.zip");
  EXPECT_EQ(ReadFile(dir / "pkg-1.1.zip"), "p");
  WriteFile(dir / "Dw_tmp.zip", "q");
  // When the last segment is "..", no name is taken, so the temp file stays where it is.
  KeepPackageAs(dir / "Dw_tmp.zip", "http://h/..");
  EXPECT_TRUE(fs::exists(dir / "Dw_tmp.zip"));
}

TEST(UpdaterLogTest, ErrorRecordsNeedALevel) {
  struct Case {
    std::string level;
    bool written;
  };
  const Case cases[] = {
      {"debug", true}, {"info", true}, {"error", true}, {"off", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    TempDir dir;
    // The ini uses CRLF line ends, so the logger must parse them; path and level sit under the
    // [log4me] section.
    WriteFile(dir / "log4me.ini", "[log4me]\r\npath=logs\r\nlevel=" + c.level + "\r\n");
    base::Logger logger(dir.path(), "Update");
    // In this mode an error record is written only when the ini names a level. Here "debug",
    // "info" and "error" write it, while "off" and an empty level do not.
    logger.RequireLevelForErrors(true);
    logger.Write(base::LogLevel::kError, "failure");
    EXPECT_EQ(fs::exists(logger.CurrentFile()), c.written);
    // The file name ends with the log name given to the constructor, whether or not the file was
    // created.
    EXPECT_TRUE(logger.CurrentFile().filename().string().ends_with("_Update.log"));
  }
}

}  // namespace
}  // namespace mbtq::update
