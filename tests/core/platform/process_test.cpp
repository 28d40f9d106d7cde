/*
 * Exercises the process helpers. SplitCommandLine splits a command line into words with
 * shell-style quoting but no shell operators. RunProcess starts a command line and, when waiting,
 * returns the exit status, or 0 if the program cannot be started. DelayMs waits for a given number
 * of milliseconds and pumps UI events only on the main thread. The process tests start real
 * programs such as /bin/sh and write scripts into a temporary folder.
 */
#include "core/platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Single quotes keep everything literal, including "$HOME" and double quotes. Inside double quotes
// a backslash escapes only a quote, so "C:\dir\file" keeps its backslashes. Outside quotes a
// backslash escapes the next character. Adjacent quoted and unquoted pieces join into one word, an
// empty pair of quotes gives an empty word, and an unterminated quote runs to the end of the line.
TEST(SplitCommandLineTest, SplitsLikeAShell) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog", {"prog"}},
      {"  prog  a\tb ", {"prog", "a", "b"}},
      {"\"/opt/my app/prog\" \"a b\"", {"/opt/my app/prog", "a b"}},
      {"prog 'it''s' \"say \\\"hi\\\"\"", {"prog", "its", "say \"hi\""}},
      {"prog 'a \"b\" $HOME'", {"prog", "a \"b\" $HOME"}},
      {"prog a\\ b c\\\\d", {"prog", "a b", "c\\d"}},
      {"prog \"\" ''", {"prog", "", ""}},
      {"prog x\"y z\"w", {"prog", "xy zw"}},
      {"prog \"C:\\dir\\file\"", {"prog", "C:\\dir\\file"}},
      {"prog ; rm -rf / | cat", {"prog", ";", "rm", "-rf", "/", "|", "cat"}},
      {"prog \"unterminated arg", {"prog", "unterminated arg"}},
  };
  // The line is streamed with each failure so the case that broke is visible.
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(RunProcessTest, ReturnsExitCodeWhenWaiting) {
  EXPECT_EQ(RunProcess("/bin/sh -c 'exit 3'", true, true), 3);
  EXPECT_EQ(RunProcess("sh -c 'exit 0'", true, true), 0);
  // A shell killed by SIGTERM (15) is reported as 128 plus the signal number, the same way the
  // shell reports it.
  EXPECT_EQ(RunProcess("/bin/sh -c 'kill -TERM $$'", true, true), 128 + 15);
}

TEST(RunProcessTest, ReturnsOneWithoutWaiting) {
  // Without waiting no exit code is known, and a started process is reported as 1.
  EXPECT_EQ(RunProcess("/bin/true", false, false), 1);
}

// A missing path, an unknown name looked up on PATH, a file without execute permission and an
// empty line all give 0. RunProgram also fills in the error text.
TEST(RunProcessTest, ReturnsZeroWhenItCannotStart) {
  test::TempDir temp;
  test::WriteFile(temp / "not-executable.sh", "#!/bin/sh\nexit 0\n");
  std::string error;
  EXPECT_EQ(RunProcess((temp / "missing-program").string(), true, true), 0);
  EXPECT_EQ(RunProcess("mbtq-no-such-program-anywhere", true, false), 0);
  EXPECT_EQ(RunProcess((temp / "not-executable.sh").string(), true, true), 0);
  EXPECT_EQ(RunProcess("", true, true), 0);
  EXPECT_EQ(RunProgram({"/nonexistent/prog"}, true, &error), 0);
  EXPECT_FALSE(error.empty());
}

// The script records its working directory and its arguments, which shows that the process runs in
// the script's own folder, even when the folder name contains a space.
TEST(RunProcessTest, RunsInTheProgramsFolderWithQuotedArguments) {
  test::TempDir temp;
  const fs::path folder = temp / "my tools";
  test::WriteFile(folder / "record.sh",
                  "#!/bin/sh\npwd > out.txt\nprintf '%s|' \"$@\" >> out.txt\n");
  fs::permissions(folder / "record.sh", fs::perms::owner_all);
  // $X reaches the script unexpanded because no shell interprets the line.
  const std::string line = "\"" + (folder / "record.sh").string() + "\" \"first arg\" 'two' $X";
  ASSERT_EQ(RunProcess(line, true, true), 0);
  // Each argument is followed by "|" because of printf's format, so "first arg" arriving as one
  // word shows that the double quotes grouped it.
  EXPECT_EQ(test::ReadFile(folder / "out.txt"), folder.string() + "\nfirst arg|two|$X|");
}

TEST(DelayMsTest, PumpsEventsOnTheMainThread) {
  test::FakeUi ui;
  const auto start = std::chrono::steady_clock::now();
  DelayMs(30);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  // The FakeUi counts pumps, so a positive count shows that the wait ran the event loop instead of
  // only sleeping.
  EXPECT_GT(ui.pump_count(), 0);
}

TEST(DelayMsTest, SleepsOnOtherThreads) {
  test::FakeUi ui;
  std::chrono::steady_clock::duration waited{};
  std::thread worker([&] {
    const auto start = std::chrono::steady_clock::now();
    DelayMs(20);
    waited = std::chrono::steady_clock::now() - start;
  });
  worker.join();
  EXPECT_GE(waited, std::chrono::milliseconds(20));
  // The same delay on a worker thread leaves the pump count at 0.
  EXPECT_EQ(ui.pump_count(), 0);
}

}  // namespace
}  // namespace mbtq::platform
