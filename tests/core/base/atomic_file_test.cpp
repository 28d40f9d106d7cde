/*
 * Tests the atomic file writer: how its temporary names are built and recognised, how temporaries
 * left by ended processes are removed, and how a write either fully replaces the target or leaves
 * it untouched. The helpers fork child processes. DeadPid yields the id of a child that has
 * already been reaped. KilledWhileWriting caps the child's file size so the kernel kills it in the
 * middle of a save. Names lists a folder in sorted order so it can be compared with a fixed
 * expected list.
 */
#include "core/base/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/base/ini_file.h"
#include "core/base/zip_folder.h"
#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::base {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator yields entries in no set order, so sorting makes the result comparable with
  // a literal vector.
  std::sort(names.begin(), names.end());
  return names;
}

// The id of a process that has ended and been reaped.
pid_t DeadPid() {
  pid_t pid = fork();
  // The child exits at once; the parent reaps it below, so the returned pid no longer belongs to a
  // running child.
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// Runs `save` in a child process that the kernel kills (SIGXFSZ) once it has written
// `limit` bytes to any file: a save killed halfway through its write.
int KilledWhileWriting(const std::function<void()>& save, rlim_t limit) {
  pid_t pid = fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    // SIGXFSZ's default action dumps core; a zero core limit keeps the killed child from writing a
    // core file.
    setrlimit(RLIMIT_CORE, &no_core);
    rlimit size{limit, limit};
    // Both the soft and hard limits are set, so the first write past `limit` bytes raises SIGXFSZ
    // and kills the child.
    setrlimit(RLIMIT_FSIZE, &size);
    save();
    // _exit skips the atexit handlers and stream flushes the child inherited from the test
    // process.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Gives 0 when the child exited on its own, for example when the save stayed under the limit.
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(AtomicFileTest, TemporaryNamesAreRecognised) {
  struct Case {
    std::string name;
    bool ours;
    pid_t owner;
  };
  // The accepted form, seen in the fourth case, is a leading dot, the target name, a dot, the
  // owner pid, a dash, a counter and ".mbtq-tmp". The rejected cases drop the leading dot, the
  // counter, a digit of the pid, the base name, or use pid 0 or a pid too large to fit.
  const Case cases[] = {
      {TemporaryNameFor("/x/tvprm.ini", 4321, 7).filename().string(), true, 4321},
      {TemporaryNameFor("城镇土地使用税.xlsx", 12, 0).filename().string(), true, 12},
      {TemporaryNameFor("a.b.c", 99999, 123456).filename().string(), true, 99999},
      {".tvprm.ini.4321-7.mbtq-tmp", true, 4321},
      {"tvprm.ini.4321-7.mbtq-tmp", false, 0},
      {".tvprm.ini.4321.mbtq-tmp", false, 0},
      {".tvprm.ini.x321-7.mbtq-tmp", false, 0},
      {".tvprm.ini.4321-.mbtq-tmp", false, 0},
      {"..0-1.mbtq-tmp", false, 0},
      {".4321-7.mbtq-tmp", false, 0},
      {".tvprm.ini.0-7.mbtq-tmp", false, 0},
      {".tvprm.ini.99999999999-7.mbtq-tmp", false, 0},
      {".book.xlsx.tmp123456", false, 0},
      {"tvprm.ini", false, 0},
  };
  for (const Case& c : cases) {
    pid_t owner = 0;
    EXPECT_EQ(IsTemporaryName(c.name, &owner), c.ours) << c.name;
    // The owner is checked only for names that are recognised; on rejection nothing is expected of
    // it.
    if (c.ours) {
      EXPECT_EQ(owner, c.owner) << c.name;
    }
  }
}

TEST(AtomicFileTest, OnlyTemporariesOfEndedProcessesAreRemoved) {
  test::TempDir dir;
  const pid_t dead = DeadPid();
  struct Case {
    fs::path name;
    bool removed;
  };
  const Case cases[] = {
      {TemporaryNameFor(dir / "a.ini", dead, 0), true},
      {TemporaryNameFor(dir / "b.xlsx", dead, 5), true},
      {TemporaryNameFor(dir / "c.ini", getpid(), 0), false},  // another thread may be writing
      {TemporaryNameFor(dir / "d.ini", getppid(), 0), false},
      {dir / ".e.xlsx.tmp123456", false},  // not our naming
      {dir / "f.ini", false},
  };
  for (const Case& c : cases) test::WriteFile(c.name, "x");
  // Only the two temporaries whose owner pid is dead count. Those owned by this process or its
  // parent belong to live processes, and the other two names are not temporaries.
  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
}

TEST(AtomicFileTest, WritesWholeOrLeavesTheTargetAlone) {
  test::TempDir dir;
  const fs::path target = dir / "t.ini";
  test::WriteFile(target, "old");
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_TRUE(file.Write("new"));
    // Write alone leaves the target unchanged; only Commit replaces it.
    EXPECT_EQ(test::ReadFile(target), "old");
  }  // dropped without Commit
  // Dropping the writer without a Commit removes its temporary, so only the original file remains.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"t.ini"});
  AtomicFile file(target);
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_EQ(test::ReadFile(target), "new");
  // Commit renames the temporary over the target, so no extra file is left behind.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"t.ini"});

  AtomicFile missing(dir / "no" / "folder.ini");
  // A target whose folder does not exist fails at once and reports a non-empty error.
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

// Each writer that saves through a temporary: killed halfway, it leaves its temporary; the
// next save into that folder, by any of them, clears it.
TEST(AtomicFileTest, KilledSaveThenNormalSaveLeavesNoTemporary) {
  struct Writer {
    const char* what;
    std::string file;
    std::function<bool(const fs::path& target)> save;
  };
  // 64 KiB is far above the 4096-byte limit used below, so every writer is killed before it
  // finishes.
  const std::string big(64 * 1024, 'x');
  auto ini = [&](const fs::path& target) {
    IniFile file;
    file.WriteString("sec", "key", big);
    return file.SaveAs(target);
  };
  auto workbook = [&](const fs::path& target) {
    sheet::Workbook book;
    sheet::Sheet& sheet = *book.AddSheet("城镇土地使用税");
    // Distinct texts, so the package stays larger than the write limit after deflate.
    for (int row = 0; row < 2000; ++row) {
      // row * 7919 % 100003 varies from row to row; for example, row 13 gives 102947 - 100003 =
      // 2944, that is "行2944".
      sheet.SetText(row, 0, "行" + std::to_string(row * 7919 % 100003));
    }
    std::string error;
    return sheet::SaveXlsx(book, target, &error);
  };
  // Made before any child runs: the child may write no more than the limit.
  test::TempDir root;
  std::string noise;
  // The products wrap in unsigned arithmetic. Their decimal digits are appended until the text
  // reaches 64 KiB, so the zipped backup also outruns the limit.
  for (unsigned i = 0; noise.size() < 64 * 1024; ++i) noise += std::to_string(i * 2654435761u);
  test::WriteFile(root / "data.txt", noise);
  auto backup = [&](const fs::path& target) {
    return ZipFolder(target, root.path(), {"data.txt"}, 0, false);
  };
  const Writer writers[] = {
      {"ini", "tvprm.ini", ini},
      {"workbook", "save.xlsx", workbook},
      {"backup", "91110000MA01ABCD2X.bk", backup},
  };
  for (const Writer& killed : writers) {
    for (const Writer& next : writers) {
      test::TempDir dir;
      const fs::path target = dir / killed.file;
      // Every pair of writers is tried, so each kind of orphan is shown to be cleared by each kind
      // of save.
      EXPECT_EQ(KilledWhileWriting([&] { killed.save(target); }, 4096), SIGXFSZ) << killed.what;
      const auto left = Names(dir.path());
      ASSERT_EQ(left.size(), 1u) << killed.what;
      // The single file left is not the target, so the killed save never replaced it.
      EXPECT_NE(left.front(), killed.file) << killed.what;  // only the orphan temporary

      const fs::path next_target = dir / next.file;
      ASSERT_TRUE(next.save(next_target)) << killed.what << " then " << next.what;
      // The next save, even by a different writer to a different name, removes the orphan left by
      // the dead child.
      EXPECT_EQ(Names(dir.path()), std::vector<std::string>{next.file})
          << killed.what << " then " << next.what;
    }
  }
}

}  // namespace
}  // namespace mbtq::base
