/*
 * FileSha256 returns a file's SHA-256 as lower-case hex, or an empty string when the file is
 * missing. VerifyInstallation reads manifest.sha256 in an installation folder and checks each
 * listed file against its digest. On failure it writes one message naming the first bad entry. The
 * fixture lays out two files whose digests are the two constants below.
 */
#include "core/platform/integrity.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace mbtq::platform {
namespace {
namespace fs = std::filesystem;

// Digests computed with sha256sum.
constexpr char kAbcDigest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(FileSha256Test, MatchesKnownDigests) {
  test::TempDir temp;
  test::WriteFile(temp / "abc", "abc");
  test::WriteFile(temp / "empty", "");
  EXPECT_EQ(FileSha256(temp / "abc"), kAbcDigest);
  EXPECT_EQ(FileSha256(temp / "empty"), kEmptyDigest);
  EXPECT_EQ(FileSha256(temp / "missing"), "");
}

// A small installation: two files, one in a Chinese-named subfolder.
class VerifyInstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(temp_ / "mbtqMerge", "abc");
    test::WriteFile(temp_ / "模板" / "a.xlsx", "");
  }
  void WriteManifest(const std::string& text) { test::WriteFile(temp_ / "manifest.sha256", text); }
  // Each line is a digest, two blanks and a path relative to the installation folder, matching
  // sha256sum's text output.
  std::string GoodManifest() const {
    return std::string(kAbcDigest) + "  mbtqMerge\n" + kEmptyDigest + "  模板/a.xlsx\n";
  }
  bool Verify() { return VerifyInstallation(temp_.path(), &message_); }

  test::TempDir temp_;
  std::string message_;
};

// Accepted variants include a "*" after one blank, a "./" prefix, CRLF endings with blank lines,
// and upper-case hex. A manifest listing only some files also passes, since the third variant
// leaves out the Chinese-named one.
TEST_F(VerifyInstallationTest, AcceptsAnIntactInstallation) {
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  const std::string manifests[] = {
      GoodManifest(),
      std::string(kAbcDigest) + " *./mbtqMerge\r\n\r\n" + kEmptyDigest + "  ./模板/a.xlsx\r\n",
      upper + "  mbtqMerge",
  };
  for (const std::string& manifest : manifests) {
    WriteManifest(manifest);
    EXPECT_TRUE(Verify()) << manifest << message_;
  }
}

// Path problems name the listed path as written: missing, changed, a folder, "..", absolute paths
// or backslashes. Malformed lines, such as a short or non-hex digest, a single blank without "*",
// or no path, name manifest.sha256 itself. So does an empty manifest.
TEST_F(VerifyInstallationTest, NamesTheFirstBadFile) {
  const std::string digest = kAbcDigest;
  struct Case {
    const char* what;
    std::string manifest;
    std::string file;
  } cases[] = {
      {"missing file", GoodManifest() + digest + "  RSA_lib.so\n", "RSA_lib.so"},
      {"changed file", digest + "  模板/a.xlsx\n", "模板/a.xlsx"},
      {"folder listed", digest + "  模板\n", "模板"},
      {"parent folder", digest + "  ../mbtqMerge\n", "../mbtqMerge"},
      {"hidden parent", digest + "  模板/../../x\n", "模板/../../x"},
      {"absolute path", digest + "  /etc/passwd\n", "/etc/passwd"},
      {"backslash", digest + "  模板\\a.xlsx\n", "模板\\a.xlsx"},
      {"short digest", "abc  mbtqMerge\n", "manifest.sha256"},
      {"one blank", digest + " mbtqMerge\n", "manifest.sha256"},
      {"no path", digest + "  \n", "manifest.sha256"},
      {"not hex", std::string(64, 'g') + "  mbtqMerge\n", "manifest.sha256"},
      {"empty manifest", "", "manifest.sha256"},
  };
  for (const Case& c : cases) {
    WriteManifest(c.manifest);
    message_.clear();
    EXPECT_FALSE(Verify()) << c.what;
    EXPECT_EQ(message_, "程序文件已损坏或被修改：" + c.file + "，请重新安装！") << c.what;
  }
}

TEST_F(VerifyInstallationTest, ChangedContentIsCaught) {
  WriteManifest(GoodManifest());
  ASSERT_TRUE(Verify());
  // Changing one byte ("abc" to "abd") is enough to change the digest.
  test::WriteFile(temp_ / "mbtqMerge", "abd");
  EXPECT_FALSE(Verify());
  EXPECT_EQ(message_, "程序文件已损坏或被修改：mbtqMerge，请重新安装！");
}

TEST_F(VerifyInstallationTest, MissingManifest) {
  // A missing manifest gets its own message, distinct from the per-file one.
  EXPECT_FALSE(Verify());
  EXPECT_EQ(message_, "程序文件清单缺失，请重新安装！");
}

}  // namespace
}  // namespace mbtq::platform
