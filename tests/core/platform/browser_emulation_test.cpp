/*
 * Tests BrowserEmulationValue, which turns a version text into an emulation level, and
 * SetBrowserEmulation, which stores that level per program name in an INI file under the per-user
 * folder. The fixture points APPDATA at a temporary folder, so the file lands at
 * zazId/registry.ini inside it. TearDown restores the variable's previous value, or unsets it if
 * there was none.
 */
#include "core/platform/browser_emulation.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/base/ini_file.h"
#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

// The INI section under which every program's level is kept.
constexpr char kSection[] = "FEATURE_BROWSER_EMULATION";

// Points the per-user folder at a temporary one for the test.
class BrowserEmulationTest : public ::testing::Test {
 protected:
  // The old value is saved so that TearDown can restore it instead of always unsetting it.
  void SetUp() override {
    if (const char* old = std::getenv("APPDATA")) old_app_data_ = old;
    setenv("APPDATA", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (old_app_data_) {
      setenv("APPDATA", old_app_data_->c_str(), 1);
    } else {
      unsetenv("APPDATA");
    }
  }
  fs::path Registry() const { return temp_ / "zazId" / "registry.ini"; }

  test::TempDir temp_;
  std::optional<std::string> old_app_data_;
};

// Surrounding blanks are ignored, and a blank version gives 8. Versions 8 and 9 give 8888 and
// 9999, and other integers are multiplied by 1000, for example 11 gives 11000. Decimals, letters,
// negatives and values beyond int give no level.
TEST(BrowserEmulationValueTest, ComputesTheLevel) {
  struct Case {
    const char* version;
    std::optional<int> value;
  } cases[] = {
      {"", 8},       {"  ", 8}, {"8", 8888}, {"9", 9999},  {"10", 10000}, {"11", 11000},
      {" 7 ", 7000}, {"0", 0},  {"abc", {}}, {"10.0", {}}, {"-1", {}},    {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowserEmulationValue(c.version), c.value) << c.version;
}

TEST_F(BrowserEmulationTest, StoresTheLevelPerProgram) {
  struct Case {
    const char* program;
    const char* version;
    int stored;
  } cases[] = {
      {"mbtqMerge.exe", "10", 10000},
      {"Kestup.exe", "9", 9999},
      {"other.exe", "8", 8888},
      {"mbtqMerge.exe", "", 8},  // no mshtml.dll here: the lowest level, replacing the value
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetBrowserEmulation(c.program, c.version)) << c.program;
    // Each write is read back at once, with -1 marking a missing key.
    EXPECT_EQ(base::IniFile(Registry()).ReadInt(kSection, c.program, -1), c.stored) << c.program;
  }
  // Three keys remain because the second mbtqMerge.exe write replaced the first.
  EXPECT_EQ(base::IniFile(Registry()).Keys(kSection).size(), 3u);
}

// A refused call writes nothing, so the INI file is never created.
TEST_F(BrowserEmulationTest, RefusesBlankNameOrBadVersion) {
  EXPECT_FALSE(SetBrowserEmulation("", "10"));
  EXPECT_FALSE(SetBrowserEmulation("  ", "10"));
  EXPECT_FALSE(SetBrowserEmulation("mbtqMerge.exe", "ten"));
  EXPECT_FALSE(fs::exists(Registry()));
}

TEST_F(BrowserEmulationTest, IgnoresAFailedWrite) {
  // The per-user folder cannot be made: a file is in the way.
  test::WriteFile(temp_ / "zazId", "x");
  // A write that cannot be stored still reports success.
  EXPECT_TRUE(SetBrowserEmulation("mbtqMerge.exe", "11"));
}

}  // namespace
}  // namespace mbtq::platform
