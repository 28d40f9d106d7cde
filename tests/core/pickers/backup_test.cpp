/*
 * Tests BackupManager, which packs chosen subfolders of an enterprise's saved folder, plus a
 * marker file, into a password-protected zip named after the credit code. It also opens such an
 * archive into a temporary folder and merges chosen items back. FakeUi hands out queued paths and
 * message answers in order and records every message and dialog, so each test queues its answers
 * before the call that asks. Archives are checked with the system unzip, and the refusal cases
 * build theirs with python3.
 */
#include "core/pickers/backup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/base/codepage.h"
#include "core/base/zip_folder.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::pickers {
namespace {
namespace fs = std::filesystem;
using base::MsgAnswer;

constexpr char kShxydm[] = "91440300MA5G000000";

// Runs the command through the shell with stderr merged into the output. status is left untouched
// when popen fails, so callers start it at -1.
std::string RunShell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  *status = pclose(pipe);
  return output;
}

// Single quotes keep paths with spaces or Chinese names as one shell word.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

class BackupTest : public ::testing::Test {
 protected:
  // The saved folder gets a nested file, a dot file, a second item and an empty item, so export
  // can show that hidden files are kept and unchosen items are left out.
  BackupTest() {
    saved_ = root_ / "saved" / "91440300MA5G000000_1001";
    test::WriteFile(saved_ / "印花税" / "202209" / "save.xlsx", "stamp 2022");
    test::WriteFile(saved_ / "印花税" / ".hidden", "h");
    test::WriteFile(saved_ / "城镇土地使用税" / "cache.json", "{}");
    fs::create_directories(saved_ / "空");
    work_ = root_ / "zazId";
    target_ = root_ / "target";
    fs::create_directories(target_);
  }

  BackupManager Manager(const fs::path& saved) {
    return BackupManager(saved, work_, kShxydm, nullptr);
  }
  BackupManager Manager() { return Manager(saved_); }

  std::string LastText() const {
    return ui_.messages().empty() ? "" : ui_.messages().back().box.text;
  }

  // Exports the folders into target_ and returns the archive.
  fs::path Export(const std::vector<std::string>& items) {
    // The queued path answers the folder dialog, and the archive is then expected in target_ as
    // the credit code plus .bk.
    ui_.QueueChosenPath(target_);
    EXPECT_TRUE(Manager().Export(items)) << LastText();
    return target_ / (std::string(kShxydm) + ".bk");
  }

  test::FakeUi ui_;
  test::TempDir root_;
  fs::path saved_;
  fs::path work_;
  fs::path target_;
};

TEST_F(BackupTest, ItemsAreTheDirectSubfolders) {
  EXPECT_EQ(BackupItems(saved_), (std::vector<std::string>{"印花税", "城镇土地使用税", "空"}));
  EXPECT_TRUE(BackupItems(root_ / "missing").empty());
  // The marker is named after the saved folder's last component plus .txt and placed in the given
  // work folder.
  EXPECT_EQ(BackupMarkerPath(work_, saved_), work_ / "91440300MA5G000000_1001.txt");
}

TEST_F(BackupTest, NothingCheckedAsksForItems) {
  EXPECT_FALSE(Manager().Export({}));
  EXPECT_EQ(LastText(), "请选择导出项！");
  EXPECT_TRUE(ui_.dialogs().empty());
}

TEST_F(BackupTest, CancelledFolderExportsNothing) {
  // With no path queued, the folder dialog comes back cancelled: no message is shown and no marker
  // is written.
  EXPECT_FALSE(Manager().Export({"印花税"}));
  EXPECT_TRUE(ui_.messages().empty());
  ASSERT_EQ(ui_.dialogs().size(), 1u);
  EXPECT_EQ(ui_.dialogs()[0].request.title, "请选择路径：");
  EXPECT_FALSE(fs::exists(saved_ / "91440300MA5G000000_1001.txt"));
}

TEST_F(BackupTest, ExportPacksRelativePathsAndTheMarkerReadableByUnzip) {
  const fs::path archive = Export({"印花税"});
  EXPECT_EQ(LastText(), "导出成功！备份文件名为：91440300MA5G000000.bk");
  // Export writes the credit code, in the local code page, as the marker inside the saved folder,
  // builds the archive in work_ and then moves it to target_.
  EXPECT_EQ(test::ReadFile(saved_ / "91440300MA5G000000_1001.txt"), base::ToAnsi(kShxydm));
  EXPECT_FALSE(fs::exists(work_ / "91440300MA5G000000.bk"));  // moved, not left behind

  const fs::path out = root_ / "unzipped";
  int status = -1;
  const std::string log =
      RunShell("unzip -q -P " + base::BackupPassword() + " " + Quote(archive) + " -d " + Quote(out),
               &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(test::ReadFile(out / "印花税" / "202209" / "save.xlsx"), "stamp 2022");
  EXPECT_EQ(test::ReadFile(out / "印花税" / ".hidden"), "h");
  EXPECT_EQ(test::ReadFile(out / "91440300MA5G000000_1001.txt"), kShxydm);
  EXPECT_FALSE(fs::exists(out / "城镇土地使用税"));
  // Entries are encrypted: the wrong password does not open them.
  const std::string wrong =
      RunShell("unzip -q -o -P wrong " + Quote(archive) + " -d " + Quote(root_ / "wrong"), &status);
  EXPECT_NE(status, 0) << wrong;
}

TEST_F(BackupTest, ExportingTwiceReplacesTheBackup) {
  const fs::path archive = Export({"印花税"});
  const std::string first = test::ReadFile(archive);
  // A second export to the same place replaces the archive, leaving a single file in target_.
  Export({"印花税", "城镇土地使用税"});
  EXPECT_NE(test::ReadFile(archive), first);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(target_)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(BackupTest, OpenAndImportMergeIntoTheSavedFolder) {
  const fs::path archive = Export({"印花税", "城镇土地使用税"});
  // The clerk's copy changed since: one file differs, one is new.
  test::WriteFile(saved_ / "印花税" / "202209" / "save.xlsx", "changed");
  test::WriteFile(saved_ / "印花税" / "local.txt", "local");
  fs::remove_all(saved_ / "城镇土地使用税");

  // Open asks for a .bk file, extracts it to TempDir and lists its items. Import then asks only
  // about items that already exist locally, and copies archive files over local ones while keeping
  // local-only files.
  BackupManager manager = Manager();
  ui_.QueueChosenPath(archive);
  ASSERT_TRUE(manager.Open()) << LastText();
  EXPECT_EQ(ui_.dialogs().back().request.filter, "备份文件|*.bk");
  EXPECT_EQ(manager.ListItems(manager.TempDir()),
            (std::vector<std::string>{"印花税", "城镇土地使用税"}));

  ui_.QueueAnswer(MsgAnswer::kYes);
  EXPECT_TRUE(manager.Import({"印花税", "城镇土地使用税"}));
  // Only the existing folder was asked about.
  const auto shown = ui_.messages();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].box.text, "是否合并（替换）本地的“印花税”");
  EXPECT_EQ(LastText(), "导入成功！");
  EXPECT_EQ(test::ReadFile(saved_ / "印花税" / "202209" / "save.xlsx"), "stamp 2022");
  EXPECT_EQ(test::ReadFile(saved_ / "印花税" / "local.txt"), "local");
  EXPECT_EQ(test::ReadFile(saved_ / "城镇土地使用税" / "cache.json"), "{}");

  manager.RemoveTemp();
  EXPECT_FALSE(fs::exists(manager.TempDir()));
}

TEST_F(BackupTest, NoEverywhereShowsNothing) {
  const fs::path archive = Export({"印花税", "城镇土地使用税"});
  BackupManager manager = Manager();
  ASSERT_TRUE(manager.OpenFile(archive));
  const size_t before = ui_.messages().size();
  ui_.QueueAnswer(MsgAnswer::kNo);
  ui_.QueueAnswer(MsgAnswer::kNo);
  // Answering No to both questions imports nothing and returns false with no further message.
  // Import with an empty list shows the request to choose items.
  EXPECT_FALSE(manager.Import({"印花税", "城镇土地使用税"}));
  EXPECT_EQ(ui_.messages().size(), before + 2);  // the two questions only
  EXPECT_FALSE(manager.Import({}));
  EXPECT_EQ(LastText(), "请选择导入项");
}

TEST_F(BackupTest, AnotherEnterprisesBackupIsRefused) {
  const fs::path archive = Export({"印花税"});
  const fs::path other = root_ / "saved" / "91110000OTHER_2002";
  fs::create_directories(other);
  BackupManager manager = Manager(other);
  // An archive whose marker belongs to another saved folder is refused before anything is left in
  // TempDir or in that folder.
  EXPECT_FALSE(manager.OpenFile(archive));
  EXPECT_EQ(LastText(), "该文件非当前企业数据，不允许导入！");
  EXPECT_FALSE(fs::exists(manager.TempDir()));
  EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(BackupTest, BadArchivesAreRefusedAndChangeNothing) {
  const fs::path archive = Export({"印花税"});
  const std::string bytes = test::ReadFile(archive);
  const fs::path truncated = root_ / "truncated.bk";
  test::WriteFile(truncated, bytes.substr(0, bytes.size() / 2));
  const fs::path hostile = root_ / "hostile.bk";
  int status = -1;
  // Builds an archive with a correct marker and an entry named ../x, whose path leads out of the
  // extraction folder.
  const std::string log = RunShell(
      "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
      "z.writestr('91440300MA5G000000_1001.txt','x'); z.writestr('../x','evil'); z.close()\" " +
          Quote(hostile),
      &status);
  ASSERT_EQ(status, 0) << log;

  // The same archive without the "../x" entry opens: the entry is what is refused.
  const fs::path benign = root_ / "benign.bk";
  RunShell(
      "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
      "z.writestr('91440300MA5G000000_1001.txt','x'); z.writestr('印花税/a.txt','a'); "
      "z.close()\" " +
          Quote(benign),
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(Manager().OpenFile(benign)) << LastText();

  const std::string saved_password = base::BackupPassword();
  // The archive cut in half, the one holding ../x, and the good one read under another password
  // each fail with an 打开失败： message and extract no items. The password is restored afterwards so
  // later code sees the usual one.
  for (const fs::path& bad : {truncated, hostile, archive}) {
    if (bad == archive) base::SetBackupPassword("another password");
    BackupManager manager = Manager();
    EXPECT_FALSE(manager.OpenFile(bad)) << bad;
    EXPECT_TRUE(LastText().starts_with("打开失败：")) << LastText();
    EXPECT_FALSE(fs::exists(manager.TempDir() / "印花税"));
  }
  base::SetBackupPassword(saved_password);
  EXPECT_FALSE(fs::exists(work_ / "x"));
  EXPECT_EQ(test::ReadFile(saved_ / "印花税" / "202209" / "save.xlsx"), "stamp 2022");
}

TEST_F(BackupTest, ImportReplacesLinksInsteadOfWritingThroughThem) {
  const fs::path archive = Export({"印花税"});
  const fs::path outside = root_ / "outside";
  test::WriteFile(outside / "save.xlsx", "outside");
  fs::remove_all(saved_ / "印花税" / "202209");
  // The saved 202209 folder is replaced by a link to a folder outside. Import must swap the link
  // for a real folder instead of writing into the link's target.
  fs::create_directory_symlink(outside, saved_ / "印花税" / "202209");
  BackupManager manager = Manager();
  ASSERT_TRUE(manager.OpenFile(archive));
  ui_.QueueAnswer(MsgAnswer::kYes);
  EXPECT_TRUE(manager.Import({"印花税"}));
  EXPECT_EQ(test::ReadFile(outside / "save.xlsx"), "outside");
  EXPECT_FALSE(fs::is_symlink(saved_ / "印花税" / "202209"));
  EXPECT_EQ(test::ReadFile(saved_ / "印花税" / "202209" / "save.xlsx"), "stamp 2022");
}

TEST_F(BackupTest, NamesThatLeaveTheFolderAreRefused) {
  BackupManager manager = Manager();
  // An item name containing .. is refused with the general import-failure message, without any
  // archive having been opened.
  EXPECT_FALSE(manager.Import({"../escape"}));
  EXPECT_TRUE(LastText().starts_with("导入失败，请重试或联系客服热线4000-000000！")) << LastText();
}

}  // namespace
}  // namespace mbtq::pickers
