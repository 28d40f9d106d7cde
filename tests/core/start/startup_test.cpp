#include "core/start/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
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
    WriteFile(dir_ / "log4me.ini", "[log4me]\r\nlevel=debug\r\n");
    base::StartProcessLogger(dir_.path(), "mbtqMerge");
    previous_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override {
    FreeData();
    fs::current_path(previous_cwd_);
    base::StopProcessLogger();
  }
  void CopyDist(std::initializer_list<const char*> skip = {}) {
    for (const auto& entry : fs::directory_iterator(MBTQ_DIST)) {
      std::string name = entry.path().filename().string();
      bool skipped = std::find(skip.begin(), skip.end(), name) != skip.end();
      if (entry.is_regular_file() && !skipped && name != "log4me.ini") {
        fs::copy_file(entry.path(), dir_ / name, fs::copy_options::overwrite_existing);
      }
    }
    bureau::SetAppDir(dir_.path());
  }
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
  CopyDist({"tax_sb.db"});
  EXPECT_FALSE(InitData());
  EXPECT_THAT(Messages(), testing::ElementsAre("数据初始化出错！"));
  EXPECT_FALSE(ui_.messages()[0].wait_visible);
  FreeData();
  std::string log = Log();
  auto last1 = log.find("[debug]============last 1\r\n");
  auto last2 = log.find("[debug]============last 2\r\n");
  ASSERT_NE(last1, std::string::npos);
  ASSERT_NE(last2, std::string::npos);
  EXPECT_LT(last1, last2);
}

TEST_F(StartupTest, ChangedProgramFileFailsTheIntegrityCheck) {
  CopyDist();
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
  size_t at = manifest.find("  libRSA_lib.so\n");
  ASSERT_NE(at, std::string::npos);
  size_t begin = manifest.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  manifest.erase(begin, at + 16 - begin);
  WriteFile(dir_ / "manifest.sha256", manifest);
  EXPECT_FALSE(InitData());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_THAT(Messages()[0], testing::StartsWith("加载 "));
  EXPECT_THAT(Messages()[0], testing::EndsWith(" 出错！"));
}

class ScriptedLogin : public LoginGate {
 public:
  LoginResult result;
  std::vector<std::string> selected;
  LoginResult ShowLogin() override { return result; }
  void SelectEnterprise(const std::string& qyid) override { selected.push_back(qyid); }
};

TEST_F(StartupTest, LoginGateWithoutDialogReportsNotLoggedIn) {
  SetLoginGate(nullptr);
  EXPECT_FALSE(RunLoginGate());
  EXPECT_THAT(ui_.wait_texts(),
              testing::ElementsAre("正在读取配置信息...", "正在读取企业信息...", ""));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StartupTest, LoginGateSavesTheIdAndSelectsTheEnterprise) {
  CopyDist();
  ScriptedLogin login;
  login.result = {true, "7", "91330100MA2XXXXX0X"};
  SetLoginGate(&login);
  EXPECT_TRUE(RunLoginGate());
  SetLoginGate(nullptr);
  EXPECT_THAT(login.selected, testing::ElementsAre("7"));
  EXPECT_EQ(base::IniRead(bureau::TvprmPath(), "parms", "nsrsbh"), "91330100MA2XXXXX0X");
  EXPECT_EQ(ui_.wait_texts().back(), "");
}

}  // namespace
}  // namespace mbtq::start
