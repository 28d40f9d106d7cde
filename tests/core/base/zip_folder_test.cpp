/*
 * Exercises ZipFolder, which packs named items under a root folder into a password-protected ZIP,
 * or extracts an archive into a target folder when its last argument is true. The fixture builds a
 * saved-reports tree, and tests compare whole trees after a round trip. Other tests check
 * interoperability with the zip and unzip tools and with archives written directly through
 * libarchive, including ones built byte by byte to declare sizes far below their contents. Every
 * refused or failed operation must leave no target folder, no extra file beside the backup and the
 * previous backup intact.
 */
#include "core/base/zip_folder.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <zlib.h>

#include <map>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/platform/process.h"
#include "temp_dir.h"

namespace mbtq::base {
namespace {
namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

// Stands for a folder in a Tree, so a file whose contents equal this text would read as a folder.
constexpr char kDir[] = "<dir>";

// Every file (with its bytes) and folder below `root`, hidden ones included.
Tree ReadTree(const fs::path& root) {
  // Keys are paths relative to root with forward slashes, so trees compare alike on every
  // platform. A missing root gives an empty tree.
  Tree tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    tree[name] = entry.is_directory() ? kDir : test::ReadFile(entry.path());
  }
  return tree;
}

// Map order puts each folder before its children, and test::WriteFile also creates missing
// parents, as the merge test relies on.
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
// The top-level items to pack. not-packed.txt, added in SetUp, is not listed, so the round trip
// also shows that only listed items are stored.
const std::vector<std::string> kItems = {"城镇土地使用税", "印花税", "91110000MA01ABCD2X.txt",
                                         ".hidden"};

// libarchive names follow the thread locale; the tests build archives in UTF-8.
class Utf8Locale {
 public:
  // Switches only the calling thread's LC_CTYPE to C.UTF-8 for the object's lifetime. The
  // destructor restores the previous thread locale before freeing this one.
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

// Bytes are written for every kind of entry, but only regular entries declare a size.
struct RawEntry {
  std::string name;
  std::string bytes;
  std::string symlink;   // a link entry when not empty
  std::string hardlink;  // a hard link to this entry when not empty
};

// An archive written directly, for entries ZipFolder itself would never write.
void WriteRawZip(const fs::path& path, const std::vector<RawEntry>& entries,
                 const char* charset = "UTF-8", const char* password = "wlfo_dx") {
  // Held for the whole write, so the names given here are read as UTF-8 and converted to charset
  // in the headers.
  Utf8Locale locale;
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  // With GBK the stored names are GBK bytes, which the ANSI test confirms by searching the
  // archive.
  archive_write_set_options(zip, ("zip:hdrcharset=" + std::string(charset)).c_str());
  // A null password writes an unencrypted archive. The default equals the default backup password,
  // so ZipFolder can open these archives.
  if (password) {
    archive_write_set_options(zip, "zip:encryption=zipcrypt");
    archive_write_set_passphrase(zip, password);
  }
  // ASSERT in a void helper returns from the helper only.
  ASSERT_EQ(archive_write_open_filename(zip, path.c_str()), ARCHIVE_OK);
  for (const RawEntry& raw : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, raw.name.c_str());
    // A hard-link entry names an earlier entry and carries no size of its own.
    if (!raw.hardlink.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_copy_hardlink(entry, raw.hardlink.c_str());
    } else if (raw.symlink.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(raw.bytes.size()));
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_copy_symlink(entry, raw.symlink.c_str());
    }
    archive_entry_set_perm(entry, 0644);
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << archive_error_string(zip);
    // Link entries have empty bytes in every case here, so nothing follows their headers.
    archive_write_data(zip, raw.bytes.data(), raw.bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
}

// Runs argv with RunProgram's wait flag set; callers treat 0 as success.
int RunAndWait(const std::vector<std::string>& argv) { return platform::RunProgram(argv, true); }

class ZipFolderTest : public ::testing::Test {
 protected:
  // Each test gets a fresh tree in its own temporary folder. The backup's folder starts empty, so
  // BackupFolder lists exactly what packing leaves behind.
  void SetUp() override {
    root_ = temp_ / "saved" / "91110000MA01ABCD2X_10111";
    WriteTree(root_, kSaved);
    test::WriteFile(root_ / "not-packed.txt", "x");
    backup_ = temp_ / "zazId" / "91110000MA01ABCD2X.bk";
    fs::create_directories(backup_.parent_path());
  }
  // Tests change the process-wide backup password, and restoring the default keeps later tests
  // independent.
  void TearDown() override { SetBackupPassword(kDefaultBackupPassword); }

  // Block size 0 writes one archive. The failure tests show a nonzero block size is refused.
  bool Pack(const fs::path& archive) { return ZipFolder(archive, root_, kItems, 0, false); }
  // For extraction the root is empty and the single item is the target folder. A relative target
  // is resolved against a given root, as in PlainZipNamesAreNotRenamed.
  bool Unpack(const fs::path& archive, const fs::path& target) {
    return ZipFolder(archive, {}, {target.string()}, 0, true);
  }
  // Only the backup itself may be in its folder: no .zip, no temporary file.
  std::vector<std::string> BackupFolder() const {
    // Sorted, so comparisons do not depend on directory iteration order.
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

// Listing the folder after both steps shows that neither leaves a companion .zip or temporary
// file.
TEST_F(ZipFolderTest, RoundTripKeepsNamesContentsAndFolders) {
  ASSERT_TRUE(Pack(backup_));
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
  ASSERT_TRUE(Unpack(backup_, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
}

// Packing to a .zip name writes that file as is, and no .bk appears beside it.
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

// The system unzip tool must refuse the archive with a wrong password and extract it with the
// backup password. LC_ALL makes it treat names as UTF-8.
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

// The reverse direction: the system zip tool archives the same items with the same password. sh
// changes into the root so stored names are relative; $1 is the root, $2 the output, and the rest
// are the items.
TEST_F(ZipFolderTest, ReadsAnArchiveMadeByZip) {
  const fs::path made = temp_ / "made.bk";
  ASSERT_EQ(
      RunAndWait(
          {"/usr/bin/env", "LC_ALL=C.UTF-8", "/bin/sh", "-c",
           "cd \"$1\" && a=\"$2\" && shift 2 && exec /usr/bin/zip -q -r -P wlfo_dx \"$a\" \"$@\"",
           "sh", root_.string(), (temp_ / "made.zip").string(), "城镇土地使用税", "印花税",
           "91110000MA01ABCD2X.txt", ".hidden"}),
      0);
  // Unpacking under the .bk name must leave the file in place and create no .zip beside it, as
  // checked below.
  fs::rename(temp_ / "made.zip", made);
  ASSERT_TRUE(Unpack(made, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
  EXPECT_TRUE(fs::exists(made));
  EXPECT_FALSE(fs::exists(temp_ / "made.zip"));
}

// Entry names stored in GBK, without the UTF-8 flag, are converted from the ANSI code page on
// extraction.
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

// Extracting into an existing folder overwrites the files the archive holds and keeps the others.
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

// Each archive holds a harmless entry first, then one that would write outside the target
// directly, through a symlink, or through a path crossing a symlink. Extraction must fail with no
// target folder, nothing in outside, and no file beside temp_.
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
    // Recreated empty for each case, so is_empty judges that case alone.
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteRawZip(archive, c.entries);
    EXPECT_FALSE(Unpack(archive, target)) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;  // nothing partial, not even the folder
    EXPECT_TRUE(fs::is_empty(outside)) << c.what;
    EXPECT_FALSE(fs::exists(temp_ / "evil.txt")) << c.what;
  }
}

// Link entries of every kind are refused, even when the target they name stays inside the folder.
TEST_F(ZipFolderTest, LinkEntriesAreRefused) {
  // Each link of the chain stays inside lexically, yet b/.. is the target's parent, a1/.. the
  // one above, and so on until etc is /etc.
  std::vector<RawEntry> chain = {{"b", "", "."}, {"a1", "", "b/.."}};
  for (int i = 2; i <= 11; ++i) {
    chain.push_back({"a" + std::to_string(i), "", "a" + std::to_string(i - 1) + "/.."});
  }
  chain.push_back({"etc", "", "a11/etc"});
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
  } cases[] = {
      {"chain to /etc", chain},
      {"link to a file beside it", {{"sub/x.txt", "x", ""}, {"sub/link", "", "x.txt"}}},
      {"link to a folder", {{"sub/x.txt", "x", ""}, {"top", "", "sub"}}},
      {"hard link", {{"x.txt", "x", ""}, {"y.txt", "", "", "x.txt"}}},
  };
  for (const Case& c : cases) {
    const fs::path archive = temp_ / "links.zip";
    const fs::path target = temp_ / "target";
    WriteRawZip(archive, c.entries);
    EXPECT_FALSE(Unpack(archive, target)) << c.what;
    // symlink_status makes a dangling link named target still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << c.what;
  }
}

// A deflate stream of `chunks` MiB of zeros, and its CRC-32: after a full flush deflate starts
// afresh, so every MiB compresses to the same bytes and a GiB costs one MiB of work.
struct Zeros {
  // Raw deflate data, with no zlib or gzip wrapper.
  std::string deflated;
  uint32_t crc = 0;
  // Uncompressed size in bytes.
  uint64_t size = 0;
};

// Compresses one MiB twice with full flushes and checks the two outputs match. It then repeats the
// first output chunks times and appends the final block from an empty Z_FINISH call. The CRC is
// built by combining one MiB's CRC chunks times, so nothing near a GiB is hashed.
Zeros DeflatedZeros(int chunks) {
  const std::string mib(1 << 20, '\0');
  z_stream z{};
  // Negative window bits select raw deflate, the form ZIP entries hold.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  auto run = [&](int flush) {
    std::string out(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mib.data()));
    // The finishing call feeds no input, so it only emits the final block.
    z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(mib.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    // Guards the assumption that 64 KiB of output holds a whole MiB of zeros.
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string first = run(Z_FULL_FLUSH);
  const std::string second = run(Z_FULL_FLUSH);
  EXPECT_EQ(first, second);
  const std::string end = run(Z_FINISH);
  deflateEnd(&z);
  Zeros zeros;
  zeros.deflated.reserve(first.size() * chunks + end.size());
  for (int i = 0; i < chunks; ++i) zeros.deflated += first;
  zeros.deflated += end;
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(mib.data()), mib.size());
  // crc32_combine appends a block's CRC given the block's length, so chunks calls give the CRC of
  // chunks MiB of zeros.
  for (int i = 0; i < chunks; ++i) zeros.crc = crc32_combine(zeros.crc, one, mib.size());
  // 1024 chunks gives exactly 1 GiB.
  zeros.size = static_cast<uint64_t>(chunks) << 20;
  return zeros;
}

// Appends value little-endian in the given number of bytes, as ZIP headers require. Higher bytes
// are dropped.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A plain ZIP of deflated entries; `declared` overrides the uncompressed size the headers give.
std::string BombZip(int entries, const Zeros& zeros, uint64_t declared) {
  // out collects local headers and data; directory collects the matching central records, which go
  // after all entries.
  std::string out, directory;
  for (int i = 0; i < entries; ++i) {
    const std::string name = "zeros" + std::to_string(i) + ".bin";
    // The local header's position, which the central record must point back to.
    const uint64_t offset = out.size();
    // Writes the local header or the central record. They share every field from version needed
    // through the extra length; the central record adds made-by and the trailing fields.
    auto header = [&](std::string& to, bool central) {
      Put(to, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) Put(to, 20, 2);  // made by
      Put(to, 20, 2);               // needed
      Put(to, 0, 2);                // flags
      Put(to, 8, 2);                // deflate
      Put(to, 0, 2);                // time
      Put(to, 0x21, 2);             // 1980-01-01
      // The same CRC and sizes go in both headers with flags 0, so no data descriptor follows the
      // data.
      Put(to, zeros.crc, 4);
      Put(to, zeros.deflated.size(), 4);
      Put(to, declared, 4);
      Put(to, name.size(), 2);
      Put(to, 0, 2);  // extra
      if (central) {
        Put(to, 0, 2);  // comment
        Put(to, 0, 2);  // disk
        Put(to, 0, 2);  // internal attributes
        Put(to, 0, 4);  // external attributes
        Put(to, offset, 4);
      }
      to += name;
    };
    header(out, false);
    out += zeros.deflated;
    header(directory, true);
  }
  const uint64_t directory_offset = out.size();
  out += directory;
  // End-of-central-directory record: disk numbers 0, the entry count for this disk and in total,
  // the directory's size and offset, and an empty comment.
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, entries, 2);
  Put(out, entries, 2);
  Put(out, directory.size(), 4);
  Put(out, directory_offset, 4);
  Put(out, 0, 2);
  return out;
}

// Each case is under 2 MiB on disk but holds 1 GiB of data: one entry, 1024 entries of 1 MiB, or a
// GiB declared as 1 KiB. The first two must be refused for their total size, and the third stops
// at its declared size; the logged reason tells which. Neither a new nor an existing target may
// change.
TEST_F(ZipFolderTest, ArchivesThatUnpackFarBeyondTheirSizeAreRefused) {
  const Zeros gib = DeflatedZeros(1024);
  const Zeros mib = DeflatedZeros(1);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"one entry of 1 GiB", BombZip(1, gib, gib.size), "archive unpacks to too much data"},
      {"1024 entries of 1 MiB", BombZip(1024, mib, mib.size), "archive unpacks to too much data"},
      // libarchive's writer stops at the declared size.
      {"1 GiB declared as 1 KiB", BombZip(1, gib, 1024), "Truncating file at 1024 bytes"},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.bytes.size(), 2u << 20) << c.what;
    const fs::path archive = temp_ / "bomb.bk";
    test::WriteFile(archive, c.bytes);
    test::TempDir logs;
    // Started for each case, so the log file holds only this extraction's messages.
    StartProcessLogger(logs.path(), "test");
    EXPECT_FALSE(Unpack(archive, temp_ / "new-target")) << c.what;
    // Refused for its size, not as a broken archive.
    const std::string log = test::ReadFile(ProcessLogger()->CurrentFile());
    StopProcessLogger();
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(temp_ / "new-target")) << c.what;
    // An existing target must keep exactly its previous contents after the refusal.
    test::WriteFile(temp_ / "target" / "mine.txt", "mine");
    EXPECT_FALSE(Unpack(archive, temp_ / "target")) << c.what;
    EXPECT_EQ(ReadTree(temp_ / "target"), (Tree{{"mine.txt", "mine"}})) << c.what;
  }
  // The same shape at a sane size unpacks.
  test::WriteFile(temp_ / "small.bk", BombZip(3, mib, mib.size));
  ASSERT_TRUE(Unpack(temp_ / "small.bk", temp_ / "small"));
  EXPECT_EQ(fs::file_size(temp_ / "small" / "zeros2.bin"), 1u << 20);
}

// Each kind of unreadable input must fail without creating the target, altering the archive or
// leaving a file beside it.
TEST_F(ZipFolderTest, FailedExtractionLeavesNothing) {
  ASSERT_TRUE(Pack(backup_));
  const std::string good = test::ReadFile(backup_);
  const fs::path tar = temp_ / "foreign.tar";
  // A tar of one item is a valid archive in the wrong format.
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
    // An empty password is tried too; TearDown restores the default afterwards.
    SetBackupPassword(c.password);
    const fs::path target = temp_ / "target";
    // Removed each time, so a target left by an earlier case cannot hide a failure.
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
  // A wrong password must not touch an existing target.
  EXPECT_FALSE(Unpack(backup_, temp_ / "target"));
  EXPECT_EQ(ReadTree(temp_ / "target"), (Tree{{"mine.txt", "mine"}}));
}

// Packing must fail for a missing item, an item climbing out of the root, an absolute item, or a
// nonzero block size. Each failure leaves the earlier backup byte for byte, with nothing beside
// it. A missing root also fails, and a block size makes extraction fail without creating its
// target.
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

// A successful pack replaces the earlier file in place. Only one item was listed, so only it and
// its empty subfolder come back.
TEST_F(ZipFolderTest, NewBackupReplacesThePreviousOne) {
  test::WriteFile(backup_, "previous backup");
  ASSERT_TRUE(ZipFolder(backup_, root_, {"印花税"}, 0, false));
  EXPECT_EQ(BackupFolder(), std::vector<std::string>{backup_.filename().string()});
  ASSERT_TRUE(Unpack(backup_, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), (Tree{{"印花税", kDir}, {"印花税/空目录", kDir}}));
}

TEST_F(ZipFolderTest, AZipBesideTheBackupIsNeverTouched) {
  // The clerk's own archive of the same name; packing, unpacking and failing leave it be.
  const fs::path zip = backup_.parent_path() / "91110000MA01ABCD2X.zip";
  // Made with ZipFolder itself, so it is a real archive whose bytes can be compared at the end.
  ASSERT_TRUE(Pack(zip));
  const std::string theirs = test::ReadFile(zip);
  const std::vector<std::string> both = {backup_.filename().string(), zip.filename().string()};
  ASSERT_TRUE(Pack(backup_));
  EXPECT_EQ(BackupFolder(), both);
  ASSERT_TRUE(Unpack(backup_, temp_ / "restored"));
  EXPECT_EQ(ReadTree(temp_ / "restored"), kSaved);
  // A failing pack, then an unpack with the wrong password; the neighbouring .zip must survive
  // both unchanged.
  EXPECT_FALSE(ZipFolder(backup_, root_, {"不存在"}, 0, false));
  SetBackupPassword("other");
  EXPECT_FALSE(Unpack(backup_, temp_ / "other"));
  EXPECT_EQ(BackupFolder(), both);
  EXPECT_EQ(test::ReadFile(zip), theirs);
}

// The password starts at the default and is read from the setting at each call. An archive packed
// under a new password opens with it, but not after the default is restored, and the refused
// unpack creates no folder.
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
