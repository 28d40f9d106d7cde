/*
 * Tests how settings are found and read from the program folder. It covers picking the RERIZEZIZ
 * folder, reading tvpz.pz and tvprm.ini into the config with defaults for missing or empty values,
 * saving the login id into tvprm.ini, and clearing the cache folder by the clearCache setting. The
 * fixture points APPDATA at a temporary folder and puts the old value back afterwards. It also
 * resets the session and sets a new app folder, so every file touched lies under the temporary
 * tree. Tests write INI text with CRLF line ends, call ReadConfig, then read results back through
 * the accessors and base::AnsiCodePage.
 */
#include "core/bureau/settings.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/bureau/session.h"
#include "temp_dir.h"

namespace mbtq::bureau {
namespace {

namespace fs = std::filesystem;

// The names readdir returns, in its order.
std::vector<std::string> ReaddirNames(const fs::path& dir) {
  // An empty list comes back when the folder cannot be opened. The "." and ".." entries are
  // included, as readdir returns them.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) names.emplace_back(entry->d_name);
    closedir(d);
  }
  return names;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = dir_ / "app";
    fs::create_directories(app_);
    // Saving the value only when it is set lets TearDown tell an absent variable from an empty one
    // and unset it.
    if (const char* old = std::getenv("APPDATA")) old_appdata_ = old;
    // ReadConfig creates a zazId folder under APPDATA, as ReadConfigWithoutFilesUsesDefaults
    // checks, so APPDATA is redirected into the temporary tree.
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    // Reset must come before SetAppDir, since Reset clears app_dir and would undo it.
    Session().Reset();
    SetAppDir(app_);
  }
  void TearDown() override {
    if (old_appdata_) {
      setenv("APPDATA", old_appdata_->c_str(), 1);
    } else {
      unsetenv("APPDATA");
    }
    Session().Reset();
  }

  test::TempDir dir_;
  fs::path app_;
  std::optional<std::string> old_appdata_;
};

TEST_F(SettingsTest, RerIzezizDirIsTheFirstFolderReaddirReturns) {
  fs::create_directories(app_ / "RERIZEZIZ_b");
  fs::create_directories(app_ / "RERIZEZIZa");
  fs::create_directories(app_ / "xRERIZEZIZ");
  test::WriteFile(app_ / "RERIZEZIZ.txt", "a file, not a folder");
  // Folder order depends on the file system, so the expected name is the first of the two matching
  // folders in readdir's own order. xRERIZEZIZ has the text away from the start, and RERIZEZIZ.txt
  // is a file, so neither can win.
  std::string expected;
  for (const std::string& name : ReaddirNames(app_)) {
    if ((name == "RERIZEZIZ_b" || name == "RERIZEZIZa") && expected.empty()) expected = name;
  }
  ASSERT_FALSE(expected.empty());
  // The result is a name relative to the app folder. ReadConfig stores it, and the tvprm.ini and
  // LocalConf.ini paths are joined under app_ with it.
  EXPECT_EQ(FindRerIzezizDir(app_), fs::path(expected));
  ReadConfig();
  EXPECT_EQ(RerIzezizDir(), fs::path(expected));
  EXPECT_EQ(TvprmPath(), app_ / expected / "tvprm.ini");
  EXPECT_EQ(LocalConfPath(), app_ / expected / "LocalConf.ini");
}

TEST_F(SettingsTest, RerIzezizDirDefaultsWithoutAFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string expected;
  };
  // The second case shows that files with matching names are skipped. The third shows that the
  // prefix match ignores case.
  const Case cases[] = {
      {"nothing", {}, {}, "RERIZEZIZ"},
      {"only files", {"RERIZEZIZ", "RERIZEZIZ_1"}, {"other"}, "RERIZEZIZ"},
      {"prefix matched as on Windows", {}, {"rerizeziz_1"}, "rerizeziz_1"},
  };
  for (const Case& c : cases) {
    test::TempDir app;
    for (const auto& f : c.files) test::WriteFile(app / f, "x");
    for (const auto& f : c.folders) fs::create_directories(app / f);
    EXPECT_EQ(FindRerIzezizDir(app.path()), fs::path(c.expected)) << c.what;
  }
  // A missing app folder gives the same default name rather than failing.
  EXPECT_EQ(FindRerIzezizDir(dir_ / "no such folder"), fs::path("RERIZEZIZ"));
}

TEST_F(SettingsTest, ReadConfigWithoutFilesUsesDefaults) {
  ReadConfig();
  EXPECT_EQ(RerIzezizDir(), fs::path("RERIZEZIZ"));
  EXPECT_EQ(AppVersion(), "");
  const PzConfig& c = Config();
  // With no tvpz.pz, clearCache defaults to true and the CA file path is empty.
  EXPECT_TRUE(c.clearCache);
  EXPECT_EQ(BureauBaseUrl(), "https://127.0.0.1:8443");
  EXPECT_EQ(BureauCaFile(), fs::path());
  EXPECT_EQ(c.AnsiCodePage, "GBK");
  // ReadConfig also sets the code page in base, so the global value matches the config.
  EXPECT_EQ(base::AnsiCodePage(), "GBK");
  // The default key file is resolved against the app folder.
  EXPECT_EQ(RsaPublicKeyFile(), app_ / "rsa_public.pem");
  EXPECT_EQ(c.BackupPassword, "wlfo_dx");
  // The zazId folder is created even when no settings file exists.
  EXPECT_TRUE(fs::is_directory(dir_ / "appdata" / "zazId"));
  EXPECT_EQ(TvpzPath(), app_ / "tvpz.pz");
  EXPECT_EQ(DatabasePath(), app_ / "tax_sb.db");
}

TEST_F(SettingsTest, ReadConfigReadsBothFiles) {
  test::WriteFile(app_ / "tvpz.pz",
                  "[config]\r\nclearCache=false\r\nBureauBaseUrl=https://etax.example:9443\r\n"
                  "BureauCaFile=certs/ca.pem\r\nAnsiCodePage=GB18030\r\n"
                  "RsaPublicKeyFile=/etc/keys/rsa.pem\r\nBackupPassword=other\r\n");
  // Writing the file creates RERIZEZIZ_2, which ReadConfig then picks as the folder. The empty
  // nsrsbh line has no effect on the version read.
  test::WriteFile(app_ / "RERIZEZIZ_2" / "tvprm.ini", "[parms]\r\nversion=2.3.4\r\nnsrsbh=\r\n");
  ReadConfig();
  EXPECT_EQ(RerIzezizDir(), fs::path("RERIZEZIZ_2"));
  EXPECT_EQ(AppVersion(), "2.3.4");
  EXPECT_FALSE(Config().clearCache);
  EXPECT_EQ(BureauBaseUrl(), "https://etax.example:9443");
  // A relative BureauCaFile is joined to app_, while an absolute RsaPublicKeyFile is kept as
  // given.
  EXPECT_EQ(BureauCaFile(), app_ / "certs" / "ca.pem");
  EXPECT_EQ(base::AnsiCodePage(), "GB18030");
  EXPECT_EQ(RsaPublicKeyFile(), fs::path("/etc/keys/rsa.pem"));
  EXPECT_EQ(Config().BackupPassword, "other");
}

TEST_F(SettingsTest, EmptyValuesKeepDefaults) {
  test::WriteFile(app_ / "tvpz.pz",
                  "[config]\r\nBureauBaseUrl=\r\nAnsiCodePage=\r\nRsaPublicKeyFile=\r\n"
                  "BackupPassword=\r\nclearCache=maybe\r\n");
  ReadConfig();
  EXPECT_EQ(BureauBaseUrl(), "https://127.0.0.1:8443");
  EXPECT_EQ(base::AnsiCodePage(), "GBK");
  EXPECT_EQ(RsaPublicKeyFile(), app_ / "rsa_public.pem");
  EXPECT_EQ(Config().BackupPassword, "wlfo_dx");
  // An unrecognised value such as maybe leaves clearCache at its default of true, whereas
  // clearCache=0 reads as false in ClearCacheFolderFollowsTheSetting.
  EXPECT_TRUE(Config().clearCache);
}

TEST_F(SettingsTest, AppVersionIsKeptWhenTheKeyIsMissing) {
  test::WriteFile(app_ / "RERIZEZIZ" / "tvprm.ini", "[parms]\r\nversion=1.0.7\r\n");
  ReadConfig();
  EXPECT_EQ(AppVersion(), "1.0.7");
  test::WriteFile(app_ / "RERIZEZIZ" / "tvprm.ini", "[parms]\r\nnsrsbh=123\r\n");
  ReadConfig();
  // The second file has no version key, so the value from the first read stays instead of being
  // cleared.
  EXPECT_EQ(AppVersion(), "1.0.7");
}

TEST_F(SettingsTest, SaveLoginIdCreatesTheFolder) {
  // SaveLoginId must create the missing default folder itself before it writes nsrsbh under
  // [parms].
  ASSERT_FALSE(fs::exists(app_ / "RERIZEZIZ"));
  SaveLoginId("91330100MA27XXXX0X");
  EXPECT_TRUE(fs::is_directory(app_ / "RERIZEZIZ"));
  EXPECT_EQ(base::IniRead(TvprmPath(), "parms", "nsrsbh"), "91330100MA27XXXX0X");
}

TEST_F(SettingsTest, SaveLoginIdKeepsTheOtherKeys) {
  test::WriteFile(app_ / "RERIZEZIZ" / "tvprm.ini",
                  "[parms]\r\nversion=1.0.7\r\nnsrsbh=old\r\nclientlx=1\r\n[mode]\r\nx=y\r\n");
  // ReadConfig runs first so that TvprmPath names the existing file, whose other keys and sections
  // must survive the write.
  ReadConfig();
  SaveLoginId("new-id");
  base::IniFile ini(TvprmPath());
  EXPECT_EQ(ini.ReadString("parms", "nsrsbh"), "new-id");
  EXPECT_EQ(ini.ReadString("parms", "version"), "1.0.7");
  EXPECT_EQ(ini.ReadString("parms", "clientlx"), "1");
  EXPECT_EQ(ini.ReadString("mode", "x"), "y");
}

TEST_F(SettingsTest, ClearCacheFolderFollowsTheSetting) {
  struct Case {
    const char* tvpz;  // null: no file
    bool removed;
  };
  // The Config().clearCache check after each call shows that ClearCacheFolder reads tvpz.pz again.
  // It removes cache only when clearCache ends up true, and a file without the key keeps the
  // default true.
  const Case cases[] = {
      {nullptr, true},
      {"[config]\r\nclearCache=true\r\n", true},
      {"[config]\r\nclearCache=false\r\n", false},
      {"[config]\r\nclearCache=0\r\n", false},
      {"[config]\r\nBureauBaseUrl=x\r\n", true},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // The error_code overload stops the first case from throwing when no file is there yet.
    fs::remove(app_ / "tvpz.pz", ec);
    if (c.tvpz) test::WriteFile(app_ / "tvpz.pz", c.tvpz);
    fs::path work = dir_ / "work";
    test::WriteFile(work / "cache" / "sub" / "draft.xlsx", "cached");
    EXPECT_TRUE(ClearCacheFolder(work));
    // Only the cache subfolder is removed; the work folder itself stays, as the next check
    // confirms.
    EXPECT_EQ(!fs::exists(work / "cache"), c.removed) << (c.tvpz ? c.tvpz : "no file");
    EXPECT_EQ(Config().clearCache, c.removed);
    EXPECT_TRUE(fs::exists(work));
  }
}

TEST_F(SettingsTest, ClearCacheFolderWithoutCacheIsFine) {
  fs::create_directories(dir_ / "empty");
  EXPECT_TRUE(ClearCacheFolder(dir_ / "empty"));
  // Both a work folder with no cache and a missing work folder count as success.
  EXPECT_TRUE(ClearCacheFolder(dir_ / "no such folder"));
}

TEST_F(SettingsTest, ClearCacheFolderRemovesALinkNotItsTarget) {
  test::WriteFile(dir_ / "elsewhere" / "keep.txt", "keep");
  fs::create_directories(dir_ / "work");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "work" / "cache");
  EXPECT_TRUE(ClearCacheFolder(dir_ / "work"));
  // symlink_status is used because exists on the link would follow it to its target. The checks
  // show the link is gone while the file in the target remains.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "work" / "cache")));
  EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "keep.txt"));
}

TEST_F(SettingsTest, SharedConstants) {
  EXPECT_EQ(HiddenInfoColumn, 27);
  EXPECT_EQ(FieldSeparator, "|");
}

}  // namespace
}  // namespace mbtq::bureau
