/*
 * Exercises the package layer under the xlsx reader and writer. WritePackage stores named entries
 * as a file, and ReadPackage and ReadPackageMemory give them back as PackageEntry name and data
 * pairs. Most tests build bytes with the Zip helper and feed them, whole, cut or altered, through
 * the Read helper, which also requires that a failed read hands back no entries. The checks cover
 * what the reader must refuse (non-packages, truncation, names that leave the package, duplicates,
 * oversized or encrypted entries) and confirm that saving replaces a file in one step.
 */
#include "core/sheet/xlsx/xlsx_package.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include "temp_dir.h"

namespace mbtq::sheet {
namespace {

namespace fs = std::filesystem;

// Goes through a real file because WritePackage writes to a path. The returned bytes let a test
// cut or reuse the package in memory.
std::string Zip(const std::vector<PackageEntry>& entries, const fs::path& where) {
  std::string error;
  EXPECT_TRUE(WritePackage(where, entries, &error)) << error;
  return test::ReadFile(where);
}

// limits defaults to a default-constructed PackageLimits. On failure the entries must be empty, so
// a rejected package never leaves some of its entries with the caller.
bool Read(const std::string& bytes, std::string* error, const PackageLimits& limits = {}) {
  std::vector<PackageEntry> entries;
  bool ok = ReadPackageMemory(bytes.data(), bytes.size(), &entries, error, limits);
  if (!ok) {
    EXPECT_TRUE(entries.empty());
  }
  return ok;
}

// Entry order is kept, a UTF-8 name and UTF-8 data come back unchanged, and a zero-length entry
// reads back as an empty string rather than being dropped.
TEST(XlsxPackageTest, WritesAndReadsEntries) {
  test::TempDir dir;
  std::string bytes =
      Zip({{"a.xml", "<a/>"}, {"xl/中文.xml", "数据"}, {"empty", ""}}, dir / "p.zip");
  std::vector<PackageEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadPackage(dir / "p.zip", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].name, "xl/中文.xml");
  EXPECT_EQ(entries[1].data, "数据");
  EXPECT_EQ(entries[2].data, "");
}

// Plain text and empty input must give the same message. The two binary cases each begin with a
// fixed byte pattern and must each get their own message, not the plain-garbage one.
TEST(XlsxPackageTest, RefusesWhatIsNotAPackage) {
  struct Case {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"hello, this is text", "不是有效的 .xlsx 文件"},
      {"", "不是有效的 .xlsx 文件"},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'), "加密"},
      {"PK\x03\x04garbage that is not a zip at all", "损坏"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Read(c.bytes, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(XlsxPackageTest, RefusesTruncatedPackages) {
  test::TempDir dir;
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
  std::string bytes = Zip({{"a.xml", big}, {"b.xml", big}}, dir / "p.zip");
  // Cuts at half the size, ten bytes short of the end and after only 30 bytes must each fail with
  // a non-empty message.
  for (size_t cut : {bytes.size() / 2, bytes.size() - 10, size_t{30}}) {
    std::string error;
    EXPECT_FALSE(Read(bytes.substr(0, cut), &error)) << cut;
    EXPECT_FALSE(error.empty());
  }
}

TEST(XlsxPackageTest, RefusesEntriesOutsideThePackage) {
  test::TempDir dir;
  // The cases are parent-directory steps, an absolute path, a drive-letter path and a "." segment.
  // The valid ok.xml written first shows that one bad name rejects the whole package, whatever
  // entries come before it.
  for (const char* name : {"../evil.xml", "/etc/passwd", "xl/../../x", "C:/x.xml", "a/./b"}) {
    std::string bytes = Zip({{"ok.xml", "<a/>"}, {name, "<b/>"}}, dir / "p.zip");
    std::string error;
    EXPECT_FALSE(Read(bytes, &error)) << name;
    EXPECT_NE(error.find("越界"), std::string::npos) << error;
  }
}

TEST(XlsxPackageTest, RefusesDuplicateEntries) {
  test::TempDir dir;
  // Two entries with the same name must fail rather than letting one of them silently win.
  std::string bytes = Zip({{"a.xml", "1"}, {"a.xml", "2"}}, dir / "p.zip");
  std::string error;
  EXPECT_FALSE(Read(bytes, &error));
  EXPECT_NE(error.find("重复"), std::string::npos) << error;
}

TEST(XlsxPackageTest, RefusesZipBombsAndOversizedEntries) {
  test::TempDir dir;
  // 40 MB of zeros pack into a few dozen KB: far beyond any workbook's ratio.
  std::string bytes = Zip({{"bomb.xml", std::string(40u << 20, '\0')}}, dir / "bomb.zip");
  ASSERT_LT(bytes.size(), 1u << 20);
  std::string error;
  EXPECT_FALSE(Read(bytes, &error));
  EXPECT_NE(error.find("压缩炸弹"), std::string::npos) << error;

  std::string small = Zip({{"a.xml", std::string(5000, 'a')}}, dir / "small.zip");
  // Each limit is tried on its own. Resetting to {} between cases brings back the defaults, so
  // only the one field set can cause the refusal. 5000 bytes exceed a 4000-byte cap both per entry
  // and in total, and two entries exceed max_entries of 1.
  PackageLimits limits;
  limits.max_entry_size = 4000;
  EXPECT_FALSE(Read(small, &error, limits));
  EXPECT_NE(error.find("过大"), std::string::npos) << error;
  limits = {};
  limits.max_total_size = 4000;
  EXPECT_FALSE(Read(small, &error, limits));
  limits = {};
  limits.max_entries = 1;
  std::string two = Zip({{"a", "1"}, {"b", "2"}}, dir / "two.zip");
  EXPECT_FALSE(Read(two, &error, limits));
  EXPECT_NE(error.find("过多"), std::string::npos) << error;
}

TEST(XlsxPackageTest, RefusesEncryptedEntries) {
  test::TempDir dir;
  fs::path path = dir / "enc.zip";
  // libarchive writes an archive that is otherwise valid but has its single entry encrypted. The
  // reader must refuse it by its own check on entries, apart from the whole-file case in
  // RefusesWhatIsNotAPackage.
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_set_options(a, "zip:encryption=zipcrypt"), ARCHIVE_OK);
  archive_write_set_passphrase(a, "secret");
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "xl/workbook.xml");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, 4);
  archive_write_header(a, e);
  archive_write_data(a, "<a/>", 4);
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);
  std::string error;
  EXPECT_FALSE(Read(test::ReadFile(path), &error));
  EXPECT_NE(error.find("加密"), std::string::npos) << error;
}

TEST(XlsxPackageTest, SavingReplacesAtomically) {
  test::TempDir dir;
  fs::path target = dir / "book.xlsx";
  // book.xlsx holds other bytes before the write; afterwards it must read back as the new package.
  test::WriteFile(target, "old");
  std::string error;
  ASSERT_TRUE(WritePackage(target, {{"a.xml", "new"}}, &error)) << error;
  std::vector<PackageEntry> entries;
  ASSERT_TRUE(ReadPackage(target, &entries, &error)) << error;
  EXPECT_EQ(entries[0].data, "new");
  // Nothing but the target is left in the folder.
  int files = 0;
  // directory_iterator is not recursive and counts only regular files, so any temporary file left
  // next to the target would raise the count above 1.
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // A target that cannot be written leaves no trace and says why.
  EXPECT_FALSE(WritePackage(dir / "missing" / "x.xlsx", {{"a", "b"}}, &error));
  EXPECT_FALSE(error.empty());
  // Renaming over a folder fails: the folder and the previous file stay.
  fs::create_directory(dir / "folder.xlsx");
  test::WriteFile(dir / "folder.xlsx" / "inside", "x");
  EXPECT_FALSE(WritePackage(dir / "folder.xlsx", {{"a", "b"}}, &error));
  files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // Reading a path that does not exist must fail too.
  EXPECT_FALSE(ReadPackage(dir / "nothing.xlsx", &entries, &error));
}

}  // namespace
}  // namespace mbtq::sheet
