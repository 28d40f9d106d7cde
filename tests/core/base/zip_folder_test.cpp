#include "core/base/zip_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <map>

#include "core/base/codepage.h"
#include "core/platform/process.h"
#include "temp_dir.h"

namespace mbtq::base {
namespace {
namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

constexpr char kDir[] = "<dir>";

// Every file (with its bytes) and folder below `root`, hidden ones included.
Tree ReadTree(const fs::path& root) {
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    tree[name] = entry.is_directory() ? kDir : test::ReadFile(entry.path());
  }
  return tree;
}

void WriteTree(const fs::path& root, const Tree& tree) {
  for (const auto& [name, bytes] : tree) {
    if (bytes == kDir) {
      fs::create_directories(root / name);
    } else {
      test::WriteFile(root / name, bytes);
    }
  }
}

// What the backup manager packs: report folders with Chinese names, a marker file, a hidden
// file and an empty folder.
const Tree kSaved = {
    {"城镇土地使用税", kDir},
    {"城镇土地使用税/2024-01-01_2024-12-31", kDir},
    {"城镇土地使用税/2024-01-01_2024-12-31/save.xlsx", std::string("PK\3\4\0binary\xff", 13)},
    {"城镇土地使用税/2024-01-01_2024-12-31/temp", kDir},
    {"城镇土地使用税/.隐藏", "hidden"},
    {"印花税", kDir},
    {"印花税/空目录", kDir},
    {"91110000MA01ABCD2X.txt", "标记"},
    {".hidden", ""},
};
const std::vector<std::string> kItems = {"城镇土地使用税", "印花税", "91110000MA01ABCD2X.txt",
                                         ".hidden"};

// libarchive names follow the thread locale; the tests build archives in UTF-8.
class Utf8Locale {
 public:
  Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
    previous_ = uselocale(locale_);
  }
  ~Utf8Locale() {
    uselocale(previous_);
    freelocale(locale_);
  }

 private:
  locale_t locale_;
  locale_t previous_;
};

struct RawEntry {
  std::string name;
  std::string bytes;
  std::string symlink;  // a link entry when not empty
};

// An archive written directly, for entries ZipFolder itself would never write.
void WriteRawZip(const fs::path& path, const std::vector<RawEntry>& entries,
                 const char* charset = "UTF-8", const char* password = "wlfo_dx") {
  Utf8Locale locale;
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  archive_write_set_options(zip, ("zip:hdrcharset=" + std::string(charset)).c_str());
  if (password) {
    archive_write_set_options(zip, "zip:encryption=zipcrypt");
    archive_write_set_passphrase(zip, password);
  }
  ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& raw : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, raw.name.c_str());
    if (raw.symlink.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(raw.bytes.size()));
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_copy_symlink(entry, raw.symlink.c_str());
    }
    archive_entry_set_perm(entry, 0644);
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << archive_error_string(zip);
    archive_write_data(zip, raw.bytes.data(), raw.bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
}

int RunAndWait(const std::vector<std::string>& argv) { return platform::RunProgram(argv, true); }

class ZipFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_ / "saved" / "91110000MA01ABCD2X_10111";
    WriteTree(root_, kSaved);
    test::WriteFile(root_ / "not-packed.txt", "x");
    backup_ = temp_ / "zazId" / "91110000MA01ABCD2X.bk";
    fs::create_directories(backup_.parent_path());
  }
  void TearDown() override { SetBackupPassword(kDefaultBackupPassword); }

  bool Pack(const fs::path& archive) { return ZipFolder(archive, root_, kItems, 0, false); }
  bool Unpack(const fs::path& archive, const fs::path& target) {
    return ZipFolder(archive, {}, {target.string()}, 0, true);
  }
  // Only the backup itself may be in its folder: no .zip, no temporary file.
  std::vector<std::string> BackupFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(backup_.parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir temp_;
  fs::path root_;
  fs::path backup_;
};

TEST_F(ZipFolderTest, RoundTripKeepsNamesContentsAndFolders) {
  ASSERT_TRUE(Pack(backup_));
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
  ASSERT_TRUE(Unpack(backup_, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
}

TEST_F(ZipFolderTest, PlainZipNamesAreNotRenamed) {
  const fs::path archive = temp_ / "out" / "data.zip";
  fs::create_directories(archive.parent_path());
  ASSERT_TRUE(Pack(archive));
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(temp_ / "out" / "data.bk"));
  // A target relative to the root folder.
  ASSERT_TRUE(ZipFolder(archive, temp_.path(), {"restored"}, 0, true));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
}

TEST_F(ZipFolderTest, UnzipReadsOurArchive) {
  ASSERT_TRUE(Pack(backup_));
  const fs::path copy = temp_ / "copy.zip";
  fs::copy_file(backup_, copy);
  const fs::path out = temp_ / "unzipped";
  EXPECT_NE(RunAndWait({"/usr/bin/env", "LC_ALL=C.UTF-8", "/usr/bin/unzip", "-qq", "-P", "wrong",
                        copy.string(), "-d", (temp_ / "wrong").string()}),
            0);
  ASSERT_EQ(RunAndWait({"/usr/bin/env", "LC_ALL=C.UTF-8", "/usr/bin/unzip", "-qq", "-P", "wlfo_dx",
                        copy.string(), "-d", out.string()}),
            0);
  EXPECT_EQ(ReadTree(out), kSaved);
}

TEST_F(ZipFolderTest, ReadsAnArchiveMadeByZip) {
  const fs::path made = temp_ / "made.bk";
  ASSERT_EQ(
      RunAndWait(
          {"/usr/bin/env", "LC_ALL=C.UTF-8", "/bin/sh", "-c",
           "cd \"$1\" && a=\"$2\" && shift 2 && exec /usr/bin/zip -q -r -P wlfo_dx \"$a\" \"$@\"",
           "sh", root_.string(), (temp_ / "made.zip").string(), "城镇土地使用税", "印花税",
           "91110000MA01ABCD2X.txt", ".hidden"}),
      0);
  fs::rename(temp_ / "made.zip", made);
  ASSERT_TRUE(Unpack(made, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
  EXPECT_TRUE(fs::exists(made));
  EXPECT_FALSE(fs::exists(temp_ / "made.zip"));
}

TEST_F(ZipFolderTest, NamesWithoutUtf8FlagAreAnsi) {
  const fs::path archive = temp_ / "gbk.zip";
  WriteRawZip(archive, {{"报表/城镇土地使用税.xlsx", "gbk name", ""}}, "GBK");
  // The name is stored in GBK, not UTF-8.
  const std::string bytes = test::ReadFile(archive);
  ASSERT_NE(bytes.find(ToAnsi("城镇土地使用税")), std::string::npos);
  ASSERT_EQ(bytes.find("城镇土地使用税"), std::string::npos);
  ASSERT_TRUE(Unpack(archive, temp_ / "restored"));
  EXPECT_EQ(test::ReadFile(temp_ / "restored" / "报表" / "城镇土地使用税.xlsx"), "gbk name");
}

TEST_F(ZipFolderTest, ExtractionOverwritesAndMerges) {
  ASSERT_TRUE(Pack(backup_));
  const fs::path out = temp_ / "restored";
  test::WriteFile(out / "91110000MA01ABCD2X.txt", "old marker");
  test::WriteFile(out / "印花税" / "kept.txt", "kept");
  ASSERT_TRUE(Unpack(backup_, out));
  Tree expected = kSaved;
  expected["印花税/kept.txt"] = "kept";
  EXPECT_EQ(ReadTree(out), expected);
}

TEST_F(ZipFolderTest, EntriesLeavingTheTargetAreRefused) {
  const fs::path outside = temp_ / "outside";
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
  } cases[] = {
      {"parent folder", {{"good.txt", "g", ""}, {"../evil.txt", "e", ""}}},
      {"deep parent", {{"good.txt", "g", ""}, {"a/../../evil.txt", "e", ""}}},
      {"absolute", {{"good.txt", "g", ""}, {(outside / "evil.txt").string(), "e", ""}}},
      {"link out", {{"good.txt", "g", ""}, {"link", "", "../outside"}}},
      {"absolute link", {{"good.txt", "g", ""}, {"link", "", outside.string()}}},
      {"through a link", {{"sub/x.txt", "x", ""}, {"link", "", "sub"}, {"link/y.txt", "y", ""}}},
  };
  for (const Case& c : cases) {
    const fs::path archive = temp_ / "bad.zip";
    const fs::path target = temp_ / "target";
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteRawZip(archive, c.entries);
    EXPECT_FALSE(Unpack(archive, target)) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;  // nothing partial, not even the folder
    EXPECT_TRUE(fs::is_empty(outside)) << c.what;
    EXPECT_FALSE(fs::exists(temp_ / "evil.txt")) << c.what;
  }
}

TEST_F(ZipFolderTest, LinksInsideTheTargetAreKept) {
  const fs::path archive = temp_ / "links.zip";
  WriteRawZip(archive, {{"sub/x.txt", "x", ""}, {"sub/link", "", "x.txt"}, {"top", "", "sub"}});
  ASSERT_TRUE(Unpack(archive, temp_ / "target"));
  EXPECT_EQ(fs::read_symlink(temp_ / "target" / "sub" / "link"), "x.txt");
  EXPECT_EQ(test::ReadFile(temp_ / "target" / "top" / "x.txt"), "x");
}

TEST_F(ZipFolderTest, FailedExtractionLeavesNothing) {
  ASSERT_TRUE(Pack(backup_));
  const std::string good = test::ReadFile(backup_);
  const fs::path tar = temp_ / "foreign.tar";
  ASSERT_EQ(RunAndWait({"/bin/tar", "-cf", tar.string(), "-C", root_.string(), "印花税"}), 0);
  struct Case {
    const char* what;
    std::string bytes;
    std::string password;
  } cases[] = {
      {"wrong password", good, "other"},
      {"no password", good, ""},
      {"truncated", good.substr(0, good.size() / 2), "wlfo_dx"},
      {"not an archive", "just some text", "wlfo_dx"},
      {"tar archive", test::ReadFile(tar), "wlfo_dx"},
      {"empty file", "", "wlfo_dx"},
  };
  for (const Case& c : cases) {
    test::WriteFile(backup_, c.bytes);
    SetBackupPassword(c.password);
    const fs::path target = temp_ / "target";
    fs::remove_all(target);
    EXPECT_FALSE(Unpack(backup_, target)) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;
    EXPECT_EQ(test::ReadFile(backup_), c.bytes) << c.what;
    EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()}) << c.what;
  }
  // An existing target keeps what it had.
  SetBackupPassword("other");
  test::WriteFile(backup_, good);
  test::WriteFile(temp_ / "target" / "mine.txt", "mine");
  EXPECT_FALSE(Unpack(backup_, temp_ / "target"));
  EXPECT_EQ(ReadTree(temp_ / "target"), (Tree{{"mine.txt", "mine"}}));
}

TEST_F(ZipFolderTest, FailedBackupKeepsThePreviousOne) {
  test::WriteFile(backup_, "previous backup");
  struct Case {
    const char* what;
    std::vector<std::string> items;
    int block_size;
  } cases[] = {
      {"missing item", {"城镇土地使用税", "不存在"}, 0},
      {"item outside root", {"../outside"}, 0},
      {"absolute item", {root_.string()}, 0},
      {"split archive", kItems, 1024 * 1024},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ZipFolder(backup_, root_, c.items, c.block_size, false)) << c.what;
    EXPECT_EQ(test::ReadFile(backup_), "previous backup") << c.what;
    EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()}) << c.what;
  }
  EXPECT_FALSE(ZipFolder(backup_, temp_ / "no-root", {"x"}, 0, false));
  EXPECT_FALSE(ZipFolder(backup_, {}, {(temp_ / "t").string()}, 512, true));
  EXPECT_FALSE(fs::exists(temp_ / "t"));
  EXPECT_EQ(test::ReadFile(backup_), "previous backup");
}

TEST_F(ZipFolderTest, NewBackupReplacesThePreviousOne) {
  test::WriteFile(backup_, "previous backup");
  // A stale .zip from an interrupted run does not survive either.
  test::WriteFile(backup_.parent_path() / "91110000MA01ABCD2X.zip", "stale");
  ASSERT_TRUE(ZipFolder(backup_, root_, {"印花税"}, 0, false));
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
  ASSERT_TRUE(Unpack(backup_, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), (Tree{{"印花税", kDir}, {"印花税/空目录", kDir}}));
}

TEST_F(ZipFolderTest, PasswordComesFromTheSetting) {
  EXPECT_EQ(BackupPassword(), "wlfo_dx");
  SetBackupPassword("新密码-2");
  ASSERT_TRUE(Pack(backup_));
  ASSERT_TRUE(Unpack(backup_, temp_ / "a"));
  SetBackupPassword(kDefaultBackupPassword);
  EXPECT_FALSE(Unpack(backup_, temp_ / "b"));
  EXPECT_FALSE(fs::exists(temp_ / "b"));
}

}  // namespace
}  // namespace mbtq::base
