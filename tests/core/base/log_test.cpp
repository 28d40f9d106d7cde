/*
 * Tests Logger and the process-wide logging helpers. A Logger takes its level and folder from
 * log4me.ini in the given folder. It writes CR LF lines, each starting with the local time and a
 * level tag, into one file per day named after the program. It rereads its settings at most once a
 * second by its injected clock. LogException and ReportError turn a "level^message (file, line n)"
 * report into a record naming the source file and line, and they log the source folder whenever it
 * changes. SourcePath shows paths inside the source tree relative to it.
 */
#include "core/base/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <source_location>
#include <string_view>

#include "core/base/codepage.h"
#include "temp_dir.h"

namespace mbtq::base {
namespace {
using std::chrono::system_clock;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A clock the test moves by hand.
struct ManualClock {
  system_clock::time_point now = system_clock::now();
  Logger::Clock Fn() {
    // The lambda captures this, so the ManualClock must outlive any Logger built from it.
    return [this] { return now; };
  }
};

system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s, int ms) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // A value of -1 lets mktime decide on daylight saving, so the result is the local wall-clock
  // time asked for.
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(ms);
}

void WriteIni(const TempDir& dir, const std::string& body) {
  // Every settings file starts with the [log4me] section, and body supplies its keys.
  WriteFile(dir / "log4me.ini", "[log4me]\r\n" + body);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // This skips the two-byte CR LF, and a last line without one is still kept.
    start = end + 2;
  }
  return lines;
}

TEST(LoggerTest, RecordFormatPerLevel) {
  TempDir dir;
  WriteIni(dir, "level=debug\r\n");
  Logger logger(dir.path(), "mbtqMerge");
  logger.Write(LogLevel::kError, "e1");
  logger.Write(LogLevel::kInfo, "i1");
  logger.Write(LogLevel::kDebug, "d1");
  EXPECT_EQ(logger.CurrentFile().parent_path(), dir / "logs");
  // The file name is the date, an underscore and the program name, ending in .log.
  EXPECT_THAT(logger.CurrentFile().filename().string(),
              testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}_mbtqMerge\\.log"));
  std::string text = ReadFile(logger.CurrentFile());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u);
  // The info tag is padded to five letters so that messages line up after the tags.
  const char* expected[] = {"\\[error\\]e1", "\\[info \\]i1", "\\[debug\\]d1"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::regex_match(
        lines[i], std::regex(std::string("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ") + expected[i])))
        << lines[i];
  }
}

TEST(LoggerTest, LevelTable) {
  struct Case {
    std::string ini;
    bool info;
    bool debug;
  };
  const Case cases[] = {
      {"level=debug\r\n", true, true},   {"level=DEBUG\r\n", true, true},
      {"level=Info\r\n", true, false},   {"level=error\r\n", false, false},
      {"level=debgu\r\n", false, false}, {"", false, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteIni(dir, c.ini);
    Logger logger(dir.path(), "prog.exe");
    EXPECT_TRUE(logger.Enabled(LogLevel::kError)) << c.ini;
    EXPECT_EQ(logger.Enabled(LogLevel::kInfo), c.info) << c.ini;
    EXPECT_EQ(logger.Enabled(LogLevel::kDebug), c.debug) << c.ini;
    logger.Write(LogLevel::kDebug, "d");
    logger.Write(LogLevel::kInfo, "i");
    logger.Write(LogLevel::kError, "e");
    size_t expected = 1 + (c.info ? 1 : 0) + (c.debug ? 1 : 0);
    EXPECT_EQ(Lines(ReadFile(logger.CurrentFile())).size(), expected) << c.ini;
    // Skipping the 11-character "YYYY-MM-DD_" prefix leaves the name, where the program's .exe
    // ending has given way to .log.
    EXPECT_EQ(logger.CurrentFile().filename().string().substr(11), "prog.log");
  }
}

TEST(LoggerTest, SettingsReReadAtMostOnceASecond) {
  TempDir dir;
  WriteIni(dir, "level=error\r\n");
  ManualClock clock;
  Logger logger(dir.path(), "p", clock.Fn());
  // The settings change after construction, but only 500 ms pass, so the next write still uses the
  // old level and the default "logs" folder.
  WriteIni(dir, "level=debug\r\npath=other\r\n");
  clock.now += std::chrono::milliseconds(500);
  logger.Write(LogLevel::kError, "before");
  EXPECT_FALSE(logger.Enabled(LogLevel::kDebug));
  EXPECT_TRUE(std::filesystem::exists(dir / "logs"));
  // Now 1100 ms have passed since construction, so the settings are read again: debug turns on and
  // path moves the file into "other".
  clock.now += std::chrono::milliseconds(600);
  logger.Write(LogLevel::kError, "after");
  EXPECT_TRUE(logger.Enabled(LogLevel::kDebug));
  logger.Write(LogLevel::kDebug, "debug now");
  EXPECT_EQ(logger.CurrentFile().parent_path(), dir / "other");
  auto lines = Lines(ReadFile(logger.CurrentFile()));
  // "before" went to the old folder, so the new file holds only the two later lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], testing::EndsWith("[error]after"));
  EXPECT_THAT(lines[1], testing::EndsWith("[debug]debug now"));
}

TEST(LoggerTest, DayChangeOpensNewFile) {
  TempDir dir;
  WriteIni(dir, "level=error\r\n");
  ManualClock clock;
  // The first time is 400 ms before local midnight and the second is 100 ms after, so the two
  // writes fall on different days.
  clock.now = LocalTime(2026, 12, 31, 23, 59, 59, 600);
  Logger logger(dir.path(), "p", clock.Fn());
  logger.Write(LogLevel::kError, "old day");
  clock.now = LocalTime(2027, 1, 1, 0, 0, 0, 100);
  logger.Write(LogLevel::kError, "new day");
  auto old_file = dir / "logs" / "2026-12-31_p.log";
  auto new_file = dir / "logs" / "2027-01-01_p.log";
  EXPECT_EQ(logger.CurrentFile(), new_file);
  EXPECT_THAT(ReadFile(old_file), testing::HasSubstr("23:59:59.600 [error]old day\r\n"));
  // The new file holds only its own record, which shows that a new day starts a new file.
  EXPECT_EQ(ReadFile(new_file), "00:00:00.100 [error]new day\r\n");
}

TEST(LoggerTest, UnwritableFolderFallsBack) {
  TempDir dir;
  // A file already takes the name that path points at, so the log folder cannot be created.
  WriteFile(dir / "blocked", "a file where the folder should be");
  WriteIni(dir, "path=blocked\r\n");
  Logger logger(dir.path(), "p");
  logger.Write(LogLevel::kError, "lost");
  std::string fallback = ReadFile(logger.FallbackFile());
  EXPECT_THAT(fallback, testing::HasSubstr("blocked"));
  auto lines = Lines(fallback);
  ASSERT_FALSE(lines.empty());
  // Fallback lines carry the full date, unlike normal records, and name the file that could not be
  // opened.
  EXPECT_TRUE(std::regex_match(
      lines.back(),
      std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} cannot open .*")))
      << lines.back();
}

TEST(LoggerTest, LinesAreAnsiEncoded) {
  TempDir dir;
  WriteIni(dir, "");
  Logger logger(dir.path(), "p");
  logger.Write(LogLevel::kError, "数据初始化出错！€😀");
  std::string text = ReadFile(logger.CurrentFile());
  EXPECT_THAT(text, testing::HasSubstr(ToAnsi("数据初始化出错！")));
  // The expected text shows that the euro sign survives the ANSI code page, while the emoji
  // becomes "?".
  EXPECT_EQ(FromAnsi(text.substr(text.find(']') + 1)), "数据初始化出错！€?\r\n");
}

class LogExceptionTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteIni(dir_, "level=debug\r\n");
    // This installs the process-wide logger that LogException and ReportError write to, and
    // TearDown removes it so the tests do not share it.
    StartProcessLogger(dir_.path(), "p");
  }
  void TearDown() override { StopProcessLogger(); }
  std::string Text() { return FromAnsi(ReadFile(ProcessLogger()->CurrentFile())); }
  TempDir dir_;
};

TEST_F(LogExceptionTest, ParsesStandardReports) {
  struct Case {
    std::string report;
    std::string tag;
    std::string record;
  };
  // The word before the caret picks the tag. The last parenthesised "(file, line n)" gives the
  // location, with the file shown without folder or extension. A line that is not a number gives
  // 0, and a report with no caret is logged as debug.
  const Case cases[] = {
      {"error^磁盘已满 (C:\\src\\AppComm.pas, line 120)", "[error]",
       "in file(120): AppComm, error: \r\n磁盘已满  \r\n"},
      {"error^x (/work/src/core/db/database.cpp, line 7)", "[error]",
       "in file(7): database, error: \r\nx  \r\n"},
      {"info^a (b) c (/u/uMain.pas, line abc)", "[info ]",
       "in file(0): uMain, info: \r\na (b) c  \r\n"},
      {"no caret here", "[debug]", "in file(0): , debug: \r\nno caret here \r\n"},
  };
  for (const auto& c : cases) {
    LogException(c.report);
    std::string text = Text();
    // The file keeps every earlier case, so only its ending is compared.
    EXPECT_THAT(text, testing::EndsWith(c.tag + c.record)) << c.report;
  }
}

TEST_F(LogExceptionTest, NewSourceFolderIsLoggedOnce) {
  LogException("error^one (/a/b/x.cpp, line 1)");
  LogException("error^two (/a/b/y.cpp, line 2)");
  LogException("error^three (/a/c/z.cpp, line 3)");
  std::string text = Text();
  EXPECT_THAT(text, testing::HasSubstr("[debug]/a/b\r\n"));
  // The first and last positions are equal, so the folder record appears just once, although two
  // reports came from that folder.
  EXPECT_EQ(text.find("[debug]/a/b\r\n"), text.rfind("[debug]/a/b\r\n"));
  EXPECT_THAT(text, testing::HasSubstr("[debug]/a/c\r\n"));
}

TEST_F(LogExceptionTest, ReportErrorNamesThisFile) {
  // ReportError takes its location from its caller by default, so the record names this test file.
  ReportError("失败了");
  EXPECT_THAT(Text(), testing::HasSubstr(": log_test, error: \r\n失败了  \r\n"));
}

// A helper that reports for its caller, as the request and launcher helpers do.
void ReportFor(std::string_view message,
               const std::source_location& where = std::source_location::current()) {
  ReportError(message, where);
}

TEST_F(LogExceptionTest, HelpersRecordTheirCallersLine) {
  // The default argument std::source_location::current() is evaluated at the call site, so the
  // record carries this next line rather than a line inside ReportFor.
  const int line = __LINE__ + 1;
  ReportFor("请求失败");
  EXPECT_THAT(Text(), testing::HasSubstr("in file(" + std::to_string(line) +
                                         "): log_test, error: \r\n请求失败  \r\n"));
}

// The tree the tests were built from (their data folder is tests/data in it).
const std::string kRoot =
    std::filesystem::path(MBTQ_TEST_DATA).parent_path().parent_path().string();

TEST(SourcePathTest, RelativeToTheSourceTree) {
  struct Case {
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      // As this build's compiler names this file (relative to the build folder with Ninja).
      {std::source_location::current().file_name(), "tests/core/base/log_test.cpp"},
      {kRoot + "/src/gui/kit/form_launcher.cpp", "src/gui/kit/form_launcher.cpp"},
      {kRoot + "/src/core/net/request.cpp", "src/core/net/request.cpp"},
      // A sibling folder whose name starts like the tree's is not inside it.
      {kRoot + "-other/src/x.cpp", kRoot + "-other/src/x.cpp"},
      {"/usr/include/c++/12/bits/basic_string.h", "/usr/include/c++/12/bits/basic_string.h"},
      {"", ""},
  };
  // Paths inside the tree come back relative to it, and any other path, including the empty one,
  // comes back unchanged.
  for (const Case& c : cases) EXPECT_EQ(SourcePath(c.file), c.shown) << c.file;
}

TEST_F(LogExceptionTest, RecordsNameTheFolderInsideTheTree) {
  LogException("error^elsewhere (/a/b/x.cpp, line 1)");  // the folder is logged when it changes
  // This report comes from this file, whose folder differs from /a/b, so its folder is logged
  // again, relative to the tree.
  ReportError("失败了");
  const std::string text = Text();
  EXPECT_THAT(text, testing::HasSubstr("[debug]tests/core/base\r\n"));
  EXPECT_THAT(text, testing::Not(testing::HasSubstr(kRoot))) << text;
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("../"))) << text;
}

TEST(ProcessLoggerTest, StartAndStopLines) {
  TempDir dir;
  WriteIni(dir, "level=debug\r\n");
  // Starting and stopping each write one debug line, and the LogError after the stop adds nothing
  // to the file.
  StartProcessLogger(dir.path(), "mbtqMerge");
  auto file = ProcessLogger()->CurrentFile();
  StopProcessLogger();
  LogError("after stop is dropped");
  auto lines = Lines(ReadFile(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], testing::EndsWith("[debug]log4me:application starting...."));
  EXPECT_THAT(lines[1], testing::EndsWith("[debug]log4me:application stoping...."));
}

}  // namespace
}  // namespace mbtq::base
