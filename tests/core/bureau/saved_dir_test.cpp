/*
 * Tests how an enterprise's saved folder is named and moved. The folder sits directly below saved
 * in the app directory and is named from the credit code and registration number joined by an
 * underscore. Slashes and colons become ∷, so the name never splits into subfolders.
 * UpdateSavedDir stores the folder in the session, and SavedDirOf computes the same path without
 * the session. MoveOldSavedDir renames an older folder named by the credit code alone. It does so
 * only when the new folder does not exist and the credit code is a plain name.
 */
#include "core/bureau/saved_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "temp_dir.h"

namespace mbtq::bureau {
namespace {

namespace fs = std::filesystem;

class SavedDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Session().Reset();
    // SetAppDir roots every saved folder in the temporary directory.
    SetAppDir(dir_.path());
  }
  void TearDown() override { Session().Reset(); }
  void MakeCurrent(const std::string& shxydm, const std::string& djxh) {
    TRNsrxx record;
    record.shxydm = shxydm;
    record.djxh = djxh;
    Session().SetEnterprise(std::move(record));
    // The saved folder is recomputed from the enterprise just set; later checks read it from the
    // session.
    UpdateSavedDir();
  }

  test::TempDir dir_;
};

TEST_F(SavedDirTest, BothCodesNameOneFolderBelowSaved) {
  struct Case {
    const char* shxydm;
    const char* djxh;
    const char* name;
  };
  // Example: 9133/01 with 1011 becomes 9133∷01_1011. A lone .. survives because, joined with the
  // underscore, it no longer names a parent folder. Two empty codes give "_".
  const Case cases[] = {
      {"91330106MA27XK3L5D", "10113301000012345678", "91330106MA27XK3L5D_10113301000012345678"},
      {"9133/01", "1011", "9133∷01_1011"},
      {"9133", "../x", "9133_..∷x"},
      {"9133", "a/b:c", "9133_a∷b∷c"},
      {"9133", "..", "9133_.."},
      {"..", "/etc", ".._∷etc"},
      {"", "", "_"},
  };
  for (const Case& c : cases) {
    MakeCurrent(c.shxydm, c.djxh);
    const fs::path dir = Session().SavedDir();
    EXPECT_EQ(dir, dir_ / "saved" / c.name) << c.djxh;
    EXPECT_EQ(dir.parent_path(), dir_ / "saved") << c.djxh;
    // SavedDirOf must agree with what UpdateSavedDir stored.
    EXPECT_EQ(SavedDirOf(dir_.path(), Session().Enterprise()), dir) << c.djxh;
  }
}

TEST_F(SavedDirTest, TheOldFolderMovesToTheNewName) {
  test::WriteFile(dir_ / "saved" / "9133" / "hbssycj" / "a.xlsx", "x");
  MakeCurrent("9133", "1011");
  // The whole tree under 9133 moves to 9133_1011, and the old name disappears.
  EXPECT_TRUE(MoveOldSavedDir());
  EXPECT_FALSE(fs::exists(dir_ / "saved" / "9133"));
  EXPECT_EQ(test::ReadFile(dir_ / "saved" / "9133_1011" / "hbssycj" / "a.xlsx"), "x");
}

TEST_F(SavedDirTest, AnExistingNewFolderIsKeptAndTheOldOneStays) {
  test::WriteFile(dir_ / "saved" / "9133" / "old.txt", "old");
  test::WriteFile(dir_ / "saved" / "9133_1011" / "new.txt", "new");
  MakeCurrent("9133", "1011");
  // Success is reported even though nothing moves. The existing new folder wins, and the old one
  // keeps its file.
  EXPECT_TRUE(MoveOldSavedDir());
  EXPECT_EQ(test::ReadFile(dir_ / "saved" / "9133" / "old.txt"), "old");
  EXPECT_FALSE(fs::exists(dir_ / "saved" / "9133_1011" / "old.txt"));
}

TEST_F(SavedDirTest, ACreditCodeThatIsNoPlainNameMovesNothing) {
  // Credit codes that would reach outside saved, name saved itself, or split into subfolders.
  const char* hostile[] = {"../outside", "..", ".", "sub/dir", "a:b"};
  test::WriteFile(dir_ / "outside" / "keep.txt", "keep");
  test::WriteFile(dir_ / "saved" / "sub" / "dir" / "keep.txt", "keep");
  test::WriteFile(dir_ / "saved" / "a:b" / "keep.txt", "keep");
  for (const char* shxydm : hostile) {
    MakeCurrent(shxydm, "1011");
    EXPECT_TRUE(MoveOldSavedDir()) << shxydm;
    // The new folder is not even created, and the folders these codes would name keep their files.
    EXPECT_FALSE(fs::exists(Session().SavedDir())) << shxydm;
  }
  EXPECT_EQ(test::ReadFile(dir_ / "outside" / "keep.txt"), "keep");
  EXPECT_EQ(test::ReadFile(dir_ / "saved" / "sub" / "dir" / "keep.txt"), "keep");
  EXPECT_EQ(test::ReadFile(dir_ / "saved" / "a:b" / "keep.txt"), "keep");
}

}  // namespace
}  // namespace mbtq::bureau
