/*
 * BindLibraryProc loads a library by path, looks up a named procedure into a typed pointer, and
 * keeps each loaded library in a table. LoadedLibraryCount reports the table's size, and
 * FreeLibraries empties it. The fixture calls FreeLibraries before and after each test, so every
 * test starts with nothing loaded. kDist, taken from MBTQ_DIST, is where the tests expect RSA_lib.
 */
#include "core/platform/library_loader.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

using EncodeFn = const char*(const char*, const char*, int*);

const fs::path kDist = MBTQ_DIST;

class LibraryLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { FreeLibraries(); }
  void TearDown() override { FreeLibraries(); }
};

// A Windows-style name such as RSA_lib.dll still binds, so the loader finds the native library for
// it.
TEST_F(LibraryLoaderTest, WindowsNameFindsNativeLibrary) {
  EncodeFn* encode = nullptr;
  std::string error;
  ASSERT_TRUE(BindLibraryProc(&encode, kDist / "RSA_lib.dll", "RSA_public_encode_pwd", &error))
      << error;
  EXPECT_NE(encode, nullptr);
  EXPECT_EQ(LoadedLibraryCount(), 1u);
}

// A second binding reuses the loaded library: both pointers match and the table holds one entry.
TEST_F(LibraryLoaderTest, SecondBindingReusesTheLibrary) {
  void* first = nullptr;
  void* second = nullptr;
  std::string error;
  ASSERT_TRUE(BindLibraryProc(&first, kDist / "RSA_lib.dll", "RSA_public_encode_pwd", &error));
  ASSERT_TRUE(BindLibraryProc(&second, kDist / "RSA_lib.dll", "RSA_public_encode_pwd", &error));
  EXPECT_EQ(first, second);
  EXPECT_EQ(LoadedLibraryCount(), 1u);
}

// A symlink whose name differs only in case gets the same pointer and no second table entry, so
// library names compare without case.
TEST_F(LibraryLoaderTest, NamesCompareWithoutCase) {
  test::TempDir temp;
  fs::copy_file(kDist / "libRSA_lib.so", temp / "libRSA_lib.so");
  fs::create_symlink(temp / "libRSA_lib.so", temp / "LIBRSA_LIB.SO");
  void* lower = nullptr;
  void* upper = nullptr;
  std::string error;
  ASSERT_TRUE(BindLibraryProc(&lower, temp / "libRSA_lib.so", "RSA_public_encode_pwd", &error))
      << error;
  ASSERT_TRUE(BindLibraryProc(&upper, temp / "LIBRSA_LIB.SO", "RSA_public_encode_pwd", &error))
      << error;
  EXPECT_EQ(lower, upper);
  EXPECT_EQ(LoadedLibraryCount(), 1u);
}

TEST_F(LibraryLoaderTest, MissingLibraryOrProcedureIsReported) {
  test::TempDir temp;
  test::WriteFile(temp / "broken.dll", "not a library");
  struct Case {
    fs::path library;
    const char* proc;
    std::string message;
    size_t loaded;
  } cases[] = {
      {temp / "missing.dll", "RSA_public_encode_pwd",
       "加载 " + (temp / "missing.dll").string() + " 出错！", 0},
      {temp / "broken.dll", "RSA_public_encode_pwd",
       "加载 " + (temp / "broken.dll").string() + " 出错！", 0},
      {kDist / "RSA_lib.dll", "Checkupdate", "未找到指定函数 Checkupdate ！", 1},
  };
  for (const Case& c : cases) {
    // proc starts non-null so the test can see that a failure resets it to nullptr.
    void* proc = &temp;
    std::string error;
    EXPECT_FALSE(BindLibraryProc(&proc, c.library, c.proc, &error)) << c.library;
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(error, c.message);
    // A file that is missing or not a library never enters the table. A missing procedure leaves
    // its library loaded, giving a count of 1.
    EXPECT_EQ(LoadedLibraryCount(), c.loaded);
  }
}

// After FreeLibraries the table is empty, and binding again loads the library anew.
TEST_F(LibraryLoaderTest, FreeLibrariesEmptiesTheTable) {
  void* proc = nullptr;
  std::string error;
  ASSERT_TRUE(BindLibraryProc(&proc, kDist / "libRSA_lib.so", "RSA_public_encode_pwd", &error));
  FreeLibraries();
  EXPECT_EQ(LoadedLibraryCount(), 0u);
  ASSERT_TRUE(BindLibraryProc(&proc, kDist / "libRSA_lib.so", "RSA_public_encode_pwd", &error));
  EXPECT_EQ(LoadedLibraryCount(), 1u);
}

}  // namespace
}  // namespace mbtq::platform
