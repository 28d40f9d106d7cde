/*
 * Tests the start gates: InitData (gate two) on a copy of the built program folder with files
 * removed or changed, FreeData after it, and RunLoginGate with a scripted LoginGate. Before each
 * test the fixture points APPDATA and the working folder at a temporary folder and starts the
 * process logger there. TearDown frees the data, resets the session and restores both. FakeUi
 * records the wait texts and message boxes the gates show, and the tests compare them exactly.
 */
#include "core/start/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::start {
namespace {
namespace fs = std::filesystem;
using test::FakeUi;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A program folder made from the built one, with chosen files left out.
class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    // The debug level is set before the logger starts, because one test searches the log for debug
    // lines.
    WriteFile(dir_ / "log4me.ini", "[log4me]\r\nlevel=debug\r\n");
    base::StartProcessLogger(dir_.path(), "mbtqMerge");
    previous_cwd_ = fs::current_path();
    // Each test works inside its own temporary folder, where tests create a cache folder; the
    // previous folder comes back in TearDown.
    fs::current_path(dir_.path());
  }
  void TearDown() override {
    // Data is freed first, then the session is reset, and the logger is stopped last, in reverse
    // order of setup.
    FreeData();
    bureau::Session().Reset();
    fs::current_path(previous_cwd_);
    base::StopProcessLogger();
  }
  // Copies regular files only, not subfolders. log4me.ini is left out, so the debug level from
  // SetUp stays.
  void CopyDist(std::initializer_list<const char*> skip = {}) {
    for (const auto& entry : fs::directory_iterator(MBTQ_DIST)) {
      std::string name = entry.path().filename().string();
      bool skipped = std::find(skip.begin(), skip.end(), name) != skip.end();
      if (entry.is_regular_file() && !skipped && name != "log4me.ini") {
        fs::copy_file(entry.path(), dir_ / name, fs::copy_options::overwrite_existing);
      }
    }
    // Points the bureau settings at this copy of the program folder.
    bureau::SetAppDir(dir_.path());
  }
  // The log is written in the ANSI code page, so it is converted before the search.
  std::string Log() { return base::FromAnsi(ReadFile(base::ProcessLogger()->CurrentFile())); }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.messages()) texts.push_back(shown.box.text);
    return texts;
  }

  TempDir dir_;
  FakeUi ui_;
  fs::path previous_cwd_;
};

TEST_F(StartupTest, CompleteProgramFolderPassesGateTwo) {
  CopyDist();
  // A cache folder with a subfolder, which gate two must remove completely.
  fs::create_directories(dir_ / "cache" / "sub");
  ASSERT_TRUE(InitData());
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(fs::exists(dir_ / "cache"));
  EXPECT_NE(db::MainConnection(), nullptr);
  ASSERT_NE(bureau::Session().Shared(), nullptr);
  EXPECT_NE(bureau::Session().Shared()->MacroEngine, nullptr);
  EXPECT_NE(RsaPublicEncodePwd(), nullptr);
  EXPECT_THAT(ui_.wait_texts(), testing::ElementsAre("正在读取配置信息...", ""));
  FreeData();
  EXPECT_EQ(bureau::Session().Shared(), nullptr);
  EXPECT_EQ(RsaPublicEncodePwd(), nullptr);
}

TEST_F(StartupTest, MissingDatabaseEndsWithOneMessageAndEndSequenceRuns) {
  // Without tax_sb.db, gate two fails with one message, shown while no wait text is visible.
  CopyDist({"tax_sb.db"});
  EXPECT_FALSE(InitData());
  EXPECT_THAT(Messages(), testing::ElementsAre("数据初始化出错！"));
  EXPECT_FALSE(ui_.messages()[0].wait_visible);
  FreeData();
  std::string log = Log();
  // The end sequence writes two marker lines with CRLF endings, and they must appear in order.
  auto last1 = log.find("[debug]============last 1\r\n");
  auto last2 = log.find("[debug]============last 2\r\n");
  ASSERT_NE(last1, std::string::npos);
  ASSERT_NE(last2, std::string::npos);
  EXPECT_LT(last1, last2);
}

TEST_F(StartupTest, ChangedProgramFileFailsTheIntegrityCheck) {
  CopyDist();
  // Changing one shipped file makes the integrity check fail with a message naming the file, and
  // the database is never opened.
  WriteFile(dir_ / "rsa_public.pem", "not the shipped key");
  EXPECT_FALSE(InitData());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_THAT(Messages()[0], testing::HasSubstr("rsa_public.pem"));
  EXPECT_EQ(db::MainConnection(), nullptr);
}

TEST_F(StartupTest, MissingEncryptorShowsTheLoaderText) {
  CopyDist({"libRSA_lib.so"});
  // The manifest without the library's line, so that only the loader can fail.
  std::string manifest = ReadFile(dir_ / "manifest.sha256");
  // Each manifest line ends with two spaces, the file name and LF. "  libRSA_lib.so\n" is 16 bytes
  // long, so the erase below runs from the line's start through its LF.
  size_t at = manifest.find("  libRSA_lib.so\n");
  ASSERT_NE(at, std::string::npos);
  // rfind finds the LF that ends the previous line. If there is none, the entry is on the first
  // line and starts at 0.
  size_t begin = manifest.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  manifest.erase(begin, at + 16 - begin);
  WriteFile(dir_ / "manifest.sha256", manifest);
  EXPECT_FALSE(InitData());
  ASSERT_EQ(Messages().size(), 1u);
  // The loader's message wraps the library in a fixed prefix and suffix.
  EXPECT_THAT(Messages()[0], testing::StartsWith("加载 "));
  EXPECT_THAT(Messages()[0], testing::EndsWith(" 出错！"));
}

TEST_F(StartupTest, ARemovedWorkingFolderDoesNotStopGateTwo) {
  CopyDist();
  const fs::path gone = dir_ / "gone";
  fs::create_directories(gone / "cache");
  // The current working folder is deleted while it is still current; gate two must pass anyway.
  fs::current_path(gone);
  fs::remove_all(gone);
  EXPECT_TRUE(InitData());
  EXPECT_TRUE(Messages().empty());
  EXPECT_NE(db::MainConnection(), nullptr);
  // Moves back into a folder that exists before TearDown runs.
  fs::current_path(dir_.path());
}

// Runs gate two in a child process as a user without the administrator's rights to write
// anything, and exits 0 when it stopped with `expected` as its one message.
void ExpectGateTwoRefusedAs(const std::string& expected, const std::function<void()>& lock) {
  // EXPECT_EXIT runs the block in a child process, so the permission changes and the dropped ids
  // stay there. Only exit code 0 is matched; the messages printed to stderr explain a failure.
  EXPECT_EXIT(
      {
        lock();
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
          std::_Exit(3);
        }
        FakeUi ui;
        const bool started = InitData();
        std::vector<std::string> texts;
        for (const auto& shown : ui.messages()) texts.push_back(shown.box.text);
        const bool refused = !started && texts == std::vector<std::string>{expected} &&
                             db::MainConnection() == nullptr;
        for (const auto& text : texts) std::fprintf(stderr, "message: %s\n", text.c_str());
        std::fflush(stderr);
        std::_Exit(refused ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(StartupTest, AProgramFolderTheUserCannotWriteIsNamedAtStart) {
  CopyDist();
  const std::string folder = dir_.path().string();
  const std::string database = (dir_ / "tax_sb.db").string();
  struct Case {
    const char* name;
    std::string expected;
    std::function<void()> lock;
  };
  const Case cases[] = {
      {"read-only folder",
       "程序文件夹不可写，无法保存数据：\r\n" + folder +
           "\r\n请为当前用户开放该文件夹的写入权限后再启动程序！",
       [&] {
         // Restores full permissions first, then removes every write bit from the folder itself.
         fs::permissions(dir_.path(), fs::perms::all);
         fs::permissions(dir_.path(),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       }},
      {"read-only database",
       "数据库文件不可写：\r\n" + database +
           "\r\n请取消该文件的只读属性，并为当前用户开放程序文件夹的写入权限后再启动程序！",
       [&] {
         // The folder is writable again, so only the database file's read-only mode can cause the
         // refusal.
         fs::permissions(dir_.path(), fs::perms::all);
         fs::permissions(dir_ / "tax_sb.db", fs::perms::owner_read | fs::perms::others_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGateTwoRefusedAs(c.expected, c.lock);
  }
}

// Returns a preset LoginResult and records each enterprise id passed to SelectEnterprise.
class ScriptedLogin : public LoginGate {
 public:
  LoginResult result;
  std::vector<std::string> selected;
  LoginResult ShowLogin() override { return result; }
  void SelectEnterprise(const std::string& qyid) override { selected.push_back(qyid); }
};

TEST_F(StartupTest, LoginGateWithoutDialogReportsNotLoggedIn) {
  // Without a login dialog the gate still shows both reading steps, then reports not logged in and
  // shows no message.
  EXPECT_FALSE(RunLoginGate(nullptr));
  EXPECT_THAT(ui_.wait_texts(),
              testing::ElementsAre("正在读取配置信息...", "正在读取企业信息...", ""));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StartupTest, LoginGateSavesTheIdAndSelectsTheEnterprise) {
  CopyDist();
  ScriptedLogin login;
  // The checks below use these fields: the second is the enterprise id passed to SelectEnterprise,
  // and the third is saved as nsrsbh in the parms section of the Tvprm file.
  login.result = {true, "7", "91330100MA2XXXXX0X"};
  EXPECT_TRUE(RunLoginGate(&login));
  EXPECT_THAT(login.selected, testing::ElementsAre("7"));
  EXPECT_EQ(base::IniRead(bureau::TvprmPath(), "parms", "nsrsbh"), "91330100MA2XXXXX0X");
  EXPECT_EQ(ui_.wait_texts().back(), "");
}

}  // namespace
}  // namespace mbtq::start
