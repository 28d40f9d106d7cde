/*
 * Tests path helpers. NativeName maps Windows file names to native ones, and ExecutableName and
 * ExecutableDir locate the running program. PerUserDir picks the per-user zazId folder from
 * environment variables, and EnsurePerUserDir creates it. ScopedEnv sets or clears one variable
 * for a scope and restores it on destruction. Nested ScopedEnv objects therefore unwind in reverse
 * order of creation.
 */
#include "core/platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  // Only the name pointer is stored, so the name must outlive the object. Every use here passes a
  // literal.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The expected mappings are case-insensitive on the extension. .exe is dropped, .dll becomes a lib
// prefix plus .so, and .bat becomes .sh. A leading folder is kept whether it uses "/" or "\". Only
// the final extension counts, so ".exe.txt" is left unchanged.
TEST(NativeNameTest, MapsWindowsNames) {
  struct Case {
    const char* windows;
    const char* native;
  } cases[] = {
      {"Kestup.exe", "Kestup"},
      {"KESTUP.EXE", "KESTUP"},
      {"RSA_lib.dll", "libRSA_lib.so"},
      {"unrar.DLL", "libunrar.so"},
      {"Ren_upexe.bat", "Ren_upexe.sh"},
      {"RERIZEZIZ/Kestup.exe", "RERIZEZIZ/Kestup"},
      {"RERIZEZIZ\\Kestup_new.exe", "RERIZEZIZ\\Kestup_new"},
      {"/opt/app/RSA_lib.dll", "/opt/app/libRSA_lib.so"},
      {"tvprm.ini", "tvprm.ini"},
      {"mbtqMerge", "mbtqMerge"},
      {".exe.txt", ".exe.txt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeName(c.windows), c.native) << c.windows;
}

TEST(ExecutableTest, NamesTheRunningProgram) {
  // The expected name is that of this test binary.
  EXPECT_EQ(ExecutableName(), "test_core_platform");
  EXPECT_TRUE(fs::is_regular_file(ExecutableDir() / ExecutableName()));
  EXPECT_TRUE(ExecutableDir().is_absolute());
}

TEST(PerUserDirTest, PrefersAppData) {
  ScopedEnv app_data("APPDATA", "/data/roaming");
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
  // When both are set, APPDATA wins over XDG_DATA_HOME.
  EXPECT_EQ(PerUserDir(), fs::path("/data/roaming/zazId"));
}

// Without APPDATA, an absolute XDG_DATA_HOME is used. Failing that, the folder is
// HOME/.local/share. A relative XDG_DATA_HOME is ignored, as the last check shows.
TEST(PerUserDirTest, FallsBackToXdgThenHome) {
  ScopedEnv app_data("APPDATA", nullptr);
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(PerUserDir(), fs::path("/xdg/data/zazId"));
  }
  ScopedEnv home("HOME", "/home/clerk");
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(PerUserDir(), fs::path("/home/clerk/.local/share/zazId"));
  }
  ScopedEnv relative("XDG_DATA_HOME", "relative/data");
  EXPECT_EQ(PerUserDir(), fs::path("/home/clerk/.local/share/zazId"));
}

// Missing parent folders are created, and the folder's mode is owner-only (0700). A second call on
// an existing folder still succeeds.
TEST(PerUserDirTest, EnsureCreatesPrivateFolder) {
  test::TempDir temp;
  ScopedEnv app_data("APPDATA", (temp.path() / "a" / "b").c_str());
  ASSERT_FALSE(fs::exists(PerUserDir()));
  std::string error;
  ASSERT_TRUE(EnsurePerUserDir(&error)) << error;
  EXPECT_TRUE(fs::is_directory(temp.path() / "a" / "b" / "zazId"));
  EXPECT_EQ(fs::status(PerUserDir()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(EnsurePerUserDir(&error));  // already there
}

// Pointing APPDATA at a regular file makes creation fail, and the error names the zazId folder.
TEST(PerUserDirTest, EnsureReportsFailure) {
  test::TempDir temp;
  test::WriteFile(temp / "file", "x");
  ScopedEnv app_data("APPDATA", (temp.path() / "file").c_str());
  std::string error;
  EXPECT_FALSE(EnsurePerUserDir(&error));
  EXPECT_NE(error.find("zazId"), std::string::npos);
}

}  // namespace
}  // namespace mbtq::platform
