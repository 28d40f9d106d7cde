/*
 * Tests FileVersionText, which scans a file's bytes for MBTQ_FILE_VERSION_MARKER followed by a
 * four-part dotted version and a NUL. It returns that version, or only its first two parts in
 * short form. MBTQ_EMBED_FILE_VERSION places such an entry in this test program, so the scan can
 * be checked on the running executable. GetFileTimes is tested against times set with utimensat.
 */
#include "core/platform/file_info.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/platform/file_version.h"
#include "core/platform/paths.h"
#include "temp_dir.h"

// The version the self-scan test expects to find in this program.
MBTQ_EMBED_FILE_VERSION("3.1.4.1");

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Built at run time, so the test program's own bytes hold no complete marker and version.
std::string Marked(std::initializer_list<int> parts, bool terminated = true) {
  std::string text = MBTQ_FILE_VERSION_MARKER;
  bool first = true;
  for (int part : parts) {
    if (!first) text += '.';
    text += std::to_string(part);
    first = false;
  }
  // Without the NUL the entry is rejected, which the "not terminated" case relies on.
  if (terminated) text += '\0';
  return text;
}

TEST(FileVersionTextTest, ReadsTheEmbeddedVersion) {
  const std::string binary =
      "\x7f"
      "ELF\0\0\1\2";
  const std::string marker = MBTQ_FILE_VERSION_MARKER;
  struct Case {
    const char* what;
    std::string bytes;
    std::string long_text;
    std::string short_text;
  } cases[] = {
      {"plain", Marked({1, 2, 3, 4}), "1.2.3.4", "1.2"},
      {"inside binary", binary + Marked({10, 20, 30, 40}) + binary, "10.20.30.40", "10.20"},
      {"first valid one wins",
       marker + '\0' + Marked({1, 2, 3}) + Marked({5, 6, 7, 8}) + Marked({9, 9, 9, 9}), "5.6.7.8",
       "5.6"},
      {"across a read chunk", std::string((1 << 20) - 7, 'x') + Marked({7, 0, 65535, 2}),
       "7.0.65535.2", "7.0"},
      {"three parts", Marked({1, 2, 3}), "", ""},
      {"not terminated", Marked({1, 2, 3, 4}, false), "", ""},
      {"letters", marker + "1.2.3.x" + '\0', "", ""},
      {"number too big", Marked({70000, 1, 1, 1}), "", ""},
      {"no marker", binary + "1.2.3.4" + '\0', "", ""},
      {"empty", "", "", ""},
  };
  test::TempDir temp;
  for (const Case& c : cases) {
    const fs::path file = temp / "file.bin";
    test::WriteFile(file, c.bytes);
    EXPECT_EQ(FileVersionText(file, false), c.long_text) << c.what;
    EXPECT_EQ(FileVersionText(file, true), c.short_text) << c.what;
  }
  // A missing file and a directory both give an empty version.
  EXPECT_EQ(FileVersionText(temp / "missing.dll", false), "");
  EXPECT_EQ(FileVersionText(temp.path(), false), "");
}

TEST(FileVersionTextTest, FindsTheMacroInTheRunningProgram) {
  const fs::path self = ExecutableDir() / ExecutableName();
  EXPECT_EQ(FileVersionText(self, false), "3.1.4.1");
  EXPECT_EQ(FileVersionText(self, true), "3.1");
}

TEST(GetFileTimesTest, ReportsWriteAccessAndCreationTimes) {
  test::TempDir temp;
  const auto before = Clock::now() - std::chrono::seconds(2);
  const fs::path file = temp / "times.txt";
  test::WriteFile(file, "x");
  // utimensat takes the access time first, then the modification time: 1'600'000'000 s plus 250
  // ms, and 1'500'000'000 s.
  const timespec stamps[2] = {{1'600'000'000, 250'000'000}, {1'500'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), stamps, 0), 0);

  FileTimes times;
  ASSERT_TRUE(GetFileTimes(file, &times));
  EXPECT_EQ(times.last_access, Clock::time_point(std::chrono::seconds(1'600'000'000) +
                                                 std::chrono::milliseconds(250)));
  EXPECT_EQ(times.last_write, Clock::time_point(std::chrono::seconds(1'500'000'000)));
  // Made just now, whatever utimensat set.
  EXPECT_GE(times.creation, before);
  EXPECT_LE(times.creation, Clock::now() + std::chrono::seconds(2));
}

TEST(GetFileTimesTest, FailsForAMissingFile) {
  test::TempDir temp;
  FileTimes times;
  // A missing file makes GetFileTimes return false.
  EXPECT_FALSE(GetFileTimes(temp / "missing", &times));
}

}  // namespace
}  // namespace mbtq::platform
