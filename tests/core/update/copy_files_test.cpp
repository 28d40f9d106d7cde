/*
 * Tests TCopyFiles. It checks a downloaded update package against the digest in TUpInfo, unpacks
 * it, replaces the installation's files from the package's Files folder, and writes the new
 * version into LocalConf.ini and tvprm.ini. The fixture lays out an app folder with an updater
 * subfolder, builds ZIP packages with WriteZip or RAR ones with the rar writer, collects the
 * progress lines TCopyFiles reports, and reads RunState.success afterwards. Run drives it on the
 * calling thread. RunWithUi starts it on a worker and runs posted jobs, so its questions reach
 * FakeUi. BusyProgram keeps a copied program running, so replacing that file fails.
 */
#include "core/update/copy_files.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "archive_writer.h"
#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/platform/running_files.h"
#include "core/update/package_file.h"
#include "fake_ui.h"
#include "rar_writer.h"
#include "temp_dir.h"

namespace mbtq::update {
namespace {
namespace fs = std::filesystem;
using test::PackEntry;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// SHA-256 of the file as lowercase hex. The digest is 32 bytes, which gives 64 characters.
std::string Sha256Of(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < size; ++i) {
    // The high nibble comes first, then the low one.
    text += kHex[out[i] >> 4];
    text += kHex[out[i] & 15];
  }
  return text;
}

// An installation: <root>/app with the client files, <root>/app/RERIZEZIZ the updater.
class CopyFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two client files, plus tax_sb.db, which an update must leave alone; both ini files start at
    // version 1.0.
    WriteFile(app_ / "a.txt", "old a");
    WriteFile(app_ / "sub" / "b.txt", "old b");
    WriteFile(app_ / "tax_sb.db", "clerk data");
    base::IniFile conf;
    conf.SetText("[Config]\r\nVersion=1.0\r\nApptitle=申报客户端\r\n");
    ASSERT_TRUE(conf.SaveAs(dir_ / "LocalConf.ini"));
    base::IniFile tvprm;
    tvprm.SetText("[parms]\r\nversion=1.0\r\nnsrsbh=X\r\n");
    ASSERT_TRUE(tvprm.SaveAs(dir_ / "tvprm.ini"));
    run_.updater_dir = dir_;
    run_.install_dir = app_;
    run_.app_title = "申报客户端";
    run_.new_version = "1.1";
    // success starts true, so each test can see whether TCopyFiles set it false.
    run_.success = true;
  }
  fs::path Pack(const std::vector<PackEntry>& entries, const std::string& name = "Dw_tmp.zip",
                bool utf8 = true) {
    const fs::path package = dir_ / name;
    // The digest is stored right after writing, so the package matches it unless a test overwrites
    // info_.Md5.
    EXPECT_TRUE(test::WriteZip(package, entries, utf8));
    info_.Md5 = Sha256Of(package);
    return package;
  }
  std::vector<std::string> Run(const fs::path& package) {
    std::vector<std::string> lines;
    TCopyFiles copy(
        &run_, info_, package, [&](const std::string& l) { lines.push_back(l); }, nullptr);
    // Run works on the calling thread, so every line is collected when it returns.
    copy.Run();
    return lines;
  }
  // Runs on the worker while the test plays the main thread.
  std::vector<std::string> RunWithUi(const fs::path& package, test::FakeUi& ui) {
    std::vector<std::string> lines;
    bool ended = false;
    TCopyFiles copy(
        &run_, info_, package, [&](const std::string& l) { lines.push_back(l); },
        [&] { ended = true; });
    copy.Start();
    // Polls up to 2000 times every 5 ms, about 10 s, running the posted UI jobs between sleeps.
    for (int i = 0; i < 2000 && !ended; ++i) {
      ui.RunPostedJobs();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended);
    return lines;
  }
  std::string Version() { return base::IniRead(dir_ / "LocalConf.ini", "Config", "Version"); }
  std::string TvprmVersion() { return base::IniRead(dir_ / "tvprm.ini", "parms", "version"); }
  // True when any line contains the text.
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The state before any update: old contents, no new file and version 1.0.
  void ExpectOldInstallation() {
    EXPECT_EQ(ReadFile(app_ / "a.txt"), "old a");
    EXPECT_EQ(ReadFile(app_ / "sub" / "b.txt"), "old b");
    EXPECT_FALSE(fs::exists(app_ / "new.txt"));
    EXPECT_EQ(Version(), "1.0");
  }

  TempDir root_;
  // root_ is declared first, so it already exists when app_ and dir_ are built from it.
  fs::path app_ = root_ / "app";
  fs::path dir_ = root_ / "app" / "RERIZEZIZ";
  RunState run_;
  TUpInfo info_;
};

// Files/ entries land in the app folder with their modes, and the root Kestup_new stays in the
// updater folder. Afterwards the package, sql.txt, the unpacked folders and any .upd- files are
// removed.
TEST_F(CopyFilesTest, ReplacesTheTreeAndWritesTheVersion) {
  const fs::path package = Pack({{"Files/a.txt", "new a"},
                                 {"Files/sub/b.txt", "new b", AE_IFREG, 0755},
                                 {"Files/new.txt", "added"},
                                 {"Kestup_new", "updater"}});
  WriteFile(dir_ / "sql.txt", "x");
  const auto lines = Run(package);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "a.txt"), "new a");
  EXPECT_EQ(ReadFile(app_ / "sub" / "b.txt"), "new b");
  EXPECT_EQ(fs::status(app_ / "sub" / "b.txt").permissions() & fs::perms::all,
            static_cast<fs::perms>(0755));
  EXPECT_EQ(ReadFile(app_ / "new.txt"), "added");
  EXPECT_EQ(ReadFile(app_ / "tax_sb.db"), "clerk data");
  EXPECT_EQ(ReadFile(dir_ / "Kestup_new"), "updater");
  EXPECT_EQ(Version(), "1.1");
  // tvprm.ini gets the same version, and its other keys are kept.
  EXPECT_EQ(TvprmVersion(), "1.1");
  EXPECT_EQ(base::IniRead(dir_ / "tvprm.ini", "parms", "nsrsbh"), "X");
  EXPECT_FALSE(fs::exists(package));
  EXPECT_FALSE(fs::exists(dir_ / "sql.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "Files"));
  EXPECT_FALSE(fs::exists(dir_ / kStagingName));
  for (const auto& e : fs::recursive_directory_iterator(app_)) {
    // Files made during replacement carry .upd- in their names; none may remain.
    EXPECT_EQ(e.path().filename().string().find(".upd-"), std::string::npos) << e.path();
  }
  const std::vector<std::string> expected = {"准备更新文件", "正在解压…", "开始替换文件",
                                             "文件替换完成！", "删除临时文件"};
  EXPECT_EQ(lines, expected);
}

TEST_F(CopyFilesTest, DigestMismatchReplacesNothing) {
  struct Case {
    const char* name;
    std::string digest;
  };
  // A wrong, empty or non-hex digest rejects the package before unpacking. The package is deleted
  // and the md5 stored in info.ini is cleared.
  const Case cases[] = {{"wrong", std::string(64, 'a')}, {"none", ""}, {"not hex", "xyz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_.success = true;
    base::IniFile info;
    info.SetText("[INFO]\r\nmd5=remembered\r\n");
    ASSERT_TRUE(info.SaveAs(dir_ / "info.ini"));
    const fs::path package = Pack({{"Files/a.txt", "new a"}, {"Files/new.txt", "n"}});
    // Replaces the matching digest that Pack just stored.
    info_.Md5 = c.digest;
    const auto lines = Run(package);
    EXPECT_FALSE(run_.success);
    EXPECT_TRUE(Has(lines, "升级包校验失败！"));
    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ(base::IniRead(dir_ / "info.ini", "INFO", "md5"), "");
    ExpectOldInstallation();
  }
}

// An uppercase 32-character MD5 digest is accepted next to the lowercase SHA-256 digests the other
// tests use.
TEST_F(CopyFilesTest, Md5DigestIsAcceptedToo) {
  const fs::path package = Pack({{"Files/a.txt", "new a"}});
  const std::string bytes = ReadFile(package);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &size, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < size; ++i) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 15];
  }
  info_.Md5 = hex;
  Run(package);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "a.txt"), "new a");
}

TEST_F(CopyFilesTest, HostileEntriesWriteNothing) {
  struct Case {
    const char* name;
    PackEntry entry;
  };
  // Each case holds one entry whose name leads outside the target, or a link. The whole unpack
  // fails, nothing is replaced, and the package is kept.
  const Case cases[] = {
      {"parent", {"../evil.txt", "x"}},
      {"deep parent", {"Files/../../evil.txt", "x"}},
      {"absolute", {"/tmp/evil.txt", "x"}},
      {"backslash parent", {"Files\\..\\..\\evil.txt", "x"}},
      {"drive", {"C:/evil.txt", "x"}},
      {"link", {"Files/link", "", AE_IFLNK, 0777, "/etc/passwd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_.success = true;
    // The bad entry sits between two valid ones, so the files before it must not have been applied
    // either.
    const fs::path package = Pack({{"Files/a.txt", "new a"}, c.entry, {"Files/new.txt", "n"}});
    const auto lines = Run(package);
    EXPECT_FALSE(run_.success);
    EXPECT_TRUE(Has(lines, "解压文件出现异常"));
    ExpectOldInstallation();
    EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
    EXPECT_FALSE(fs::exists(app_ / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "Files"));
    EXPECT_FALSE(fs::exists(dir_ / kStagingName));
    EXPECT_TRUE(fs::exists(package)) << "kept for the next run";
  }
}

// Names are read as UTF-8 when the flag is set and as GBK bytes when it isn't; both give the same
// Chinese file names.
TEST_F(CopyFilesTest, ChineseNamesWithAndWithoutTheUtf8Flag) {
  const fs::path package = Pack({{"Files/模板/报表.txt", "utf8"}});
  Run(package);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "模板" / "报表.txt"), "utf8");
  std::string gbk_name;
  std::string error;
  // EncodeText gives the GBK bytes of the name, which are stored raw with the UTF-8 flag off.
  ASSERT_TRUE(base::EncodeText("Files/税表.txt", "GBK", &gbk_name, &error));
  const fs::path gbk_package = Pack({{gbk_name, "gbk"}}, "Dw_tmp.zip", false);
  run_.success = true;
  Run(gbk_package);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "税表.txt"), "gbk");
}

// A .7z extension is refused before unpacking, and a .zip that isn't a ZIP fails while unpacking.
// A package file that doesn't exist reports that there is no update file.
TEST_F(CopyFilesTest, NotAnArchive) {
  WriteFile(dir_ / "Dw_tmp.7z", "7z");
  // The digest matches, so only the extension can stop this run.
  info_.Md5 = Sha256Of(dir_ / "Dw_tmp.7z");
  auto lines = Run(dir_ / "Dw_tmp.7z");
  EXPECT_FALSE(run_.success);
  EXPECT_TRUE(Has(lines, "不是压缩文件！Dw_tmp.7z"));
  ExpectOldInstallation();
  run_.success = true;
  WriteFile(dir_ / "Dw_tmp.zip", "this is no zip at all");
  info_.Md5 = Sha256Of(dir_ / "Dw_tmp.zip");
  lines = Run(dir_ / "Dw_tmp.zip");
  EXPECT_FALSE(run_.success);
  EXPECT_TRUE(Has(lines, "解压文件出现异常"));
  ExpectOldInstallation();
  run_.success = true;
  lines = Run(dir_ / "Dw_tmp.rar");
  EXPECT_TRUE(Has(lines, "无更新文件"));
  EXPECT_FALSE(run_.success);
}

// A package without a Files folder still succeeds, writes version 1.1 and is deleted.
TEST_F(CopyFilesTest, WithoutFilesTheVersionIsStillWritten) {
  const fs::path package = Pack({{"readme.txt", "r"}});
  Run(package);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(Version(), "1.1");
  EXPECT_FALSE(fs::exists(package));
}

TEST_F(CopyFilesTest, ReadOnlyTargetIsReplacedWithoutAQuestion) {
  // Mode 0444 makes a.txt read-only, yet it must be replaced without any message box.
  fs::permissions(app_ / "a.txt", static_cast<fs::perms>(0444), fs::perm_options::replace);
  test::FakeUi ui;
  const auto lines = RunWithUi(Pack({{"Files/a.txt", "new a"}}), ui);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "a.txt"), "new a");
  EXPECT_TRUE(ui.messages().empty());
}

// A copy of a program that keeps running, installed as the client.
class BusyProgram {
 public:
  // Copies /bin/sleep to the path and starts it for 60 seconds, then waits up to 200 × 10 ms until
  // the file reports as in use. A failed spawn leaves pid_ at -1.
  explicit BusyProgram(const fs::path& path) {
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    std::string program = path.string();
    std::string seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    for (int i = 0; i < 200 && !platform::IsProgramInUse(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Kills and reaps the process if it is still there, so no child outlives the test.
  ~BusyProgram() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Reap();
  }
  // Waits for the child and clears pid_ once it is reaped; true when no child is left.
  bool Reap() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return pid_ == -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// An Abort answer undoes every file already replaced, including those replaced before the busy
// one.
TEST_F(CopyFilesTest, BusyProgramAbortRestoresEverything) {
  BusyProgram busy(app_ / "client");
  ASSERT_TRUE(platform::IsProgramInUse(app_ / "client"));
  const std::string old_client = ReadFile(app_ / "client");
  test::FakeUi ui;
  // The answer to the single question asked when the busy client can't be replaced.
  ui.QueueAnswer(base::MsgAnswer::kAbort);
  // Directory order decides what comes first; "a.txt" and "new.txt" may be replaced before.
  const auto lines = RunWithUi(
      Pack({{"Files/a.txt", "new a"}, {"Files/client", "new client"}, {"Files/new.txt", "n"}}), ui);
  EXPECT_FALSE(run_.success);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].box.text,
            "文件client替换失败,请查看是否还有“申报客户端”程序正在运行？");
  EXPECT_EQ(ui.messages()[0].box.caption, "系统提示");
  EXPECT_EQ(ui.messages()[0].box.buttons, base::MsgButtons::kAbortRetryIgnore);
  EXPECT_TRUE(Has(lines, "client替换失败"));
  EXPECT_TRUE(Has(lines, "升级操作完成，但有错误！"));
  EXPECT_EQ(ReadFile(app_ / "client"), old_client);
  ExpectOldInstallation();
}

// Ignore skips only the busy file: the others are replaced, but success is false and the version
// stays 1.0.
TEST_F(CopyFilesTest, BusyProgramIgnoreCopiesTheOthers) {
  BusyProgram busy(app_ / "client");
  const std::string old_client = ReadFile(app_ / "client");
  test::FakeUi ui;
  ui.QueueAnswer(base::MsgAnswer::kIgnore);
  RunWithUi(
      Pack({{"Files/a.txt", "new a"}, {"Files/client", "new client"}, {"Files/new.txt", "n"}}), ui);
  EXPECT_FALSE(run_.success);
  EXPECT_EQ(ReadFile(app_ / "client"), old_client);
  EXPECT_EQ(ReadFile(app_ / "a.txt"), "new a");
  EXPECT_EQ(ReadFile(app_ / "new.txt"), "n");
  EXPECT_EQ(Version(), "1.0");
}

// The clerk closes the client, then answers Retry.
class ClosingClerk : public test::FakeUi {
 public:
  std::unique_ptr<BusyProgram> busy;
  // Records the message, then ends the busy program before answering Retry, so the second attempt
  // finds the file free.
  base::MsgAnswer ShowMessage(base::WindowRef owner, const base::MsgBox& box) override {
    test::FakeUi::ShowMessage(owner, box);
    busy.reset();  // ended and reaped
    return base::MsgAnswer::kRetry;
  }
};

TEST_F(CopyFilesTest, BusyProgramRetryAfterItEnded) {
  ClosingClerk ui;
  ui.busy = std::make_unique<BusyProgram>(app_ / "client");
  ASSERT_TRUE(platform::IsProgramInUse(app_ / "client"));
  RunWithUi(Pack({{"Files/client", "new client"}}), ui);
  EXPECT_TRUE(run_.success);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ReadFile(app_ / "client"), "new client");
}

// With run_.kill set, the busy program is ended without a question, and the replacement succeeds.
TEST_F(CopyFilesTest, KillOptionEndsTheBusyProgramOnly) {
  BusyProgram busy(app_ / "client");
  run_.kill = true;
  test::FakeUi ui;
  const auto lines = RunWithUi(Pack({{"Files/client", "new client"}}), ui);
  EXPECT_TRUE(run_.success);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(Has(lines, "kill and replace==client"));
  EXPECT_EQ(ReadFile(app_ / "client"), "new client");
  // Reap collects the killed child.
  EXPECT_TRUE(busy.Reap());
}

TEST_F(CopyFilesTest, RarPackagesOfBothVersions) {
  struct Case {
    const char* name;
    std::string (*writer)(const std::vector<test::RarEntry>&);
  };
  // Both RAR formats must unpack directory entries, nested files and the updater file at the root.
  const Case cases[] = {{"rar4", &test::Rar4}, {"rar5", &test::Rar5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_.success = true;
    // Resets a.txt between cases, so the second case's check can't pass on the first case's
    // result.
    WriteFile(app_ / "a.txt", "old a");
    const fs::path package = dir_ / "Dw_tmp.rar";
    test::WriteBytes(package, c.writer({{"Files", "", true},
                                        {"Files/sub", "", true},
                                        {"Files/a.txt", std::string("new a ") + c.name},
                                        {"Files/sub/c.txt", "new c"},
                                        {"Kestup_new", "updater"}}));
    info_.Md5 = Sha256Of(package);
    const auto lines = Run(package);
    EXPECT_TRUE(run_.success) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(ReadFile(app_ / "a.txt"), std::string("new a ") + c.name);
    EXPECT_EQ(ReadFile(app_ / "sub" / "c.txt"), "new c");
    EXPECT_EQ(ReadFile(dir_ / "Kestup_new"), "updater");
    EXPECT_FALSE(fs::exists(package));
  }
}

// A RAR5 entry that reaches above the package root fails the unpack, just as it does in ZIP
// packages.
TEST_F(CopyFilesTest, HostileRarEntryWritesNothing) {
  const fs::path package = dir_ / "Dw_tmp.rar";
  test::WriteBytes(package, test::Rar5({{"Files/a.txt", "new a"}, {"../evil.txt", "x"}}));
  info_.Md5 = Sha256Of(package);
  const auto lines = Run(package);
  EXPECT_FALSE(run_.success);
  ExpectOldInstallation();
  EXPECT_FALSE(fs::exists(app_ / "evil.txt"));
}

// The package name is Dw_tmp plus the URL's extension, kept in its case, or .rar when the last
// path segment has none. UrlFileName is empty for a URL ending in '/' or '..'.
TEST(PackageFileTest, NamesFromTheUrl) {
  EXPECT_EQ(PackageFileName("http://h/p/pkg.zip"), "Dw_tmp.zip");
  EXPECT_EQ(PackageFileName("ftp://h/pkg.RAR"), "Dw_tmp.RAR");
  EXPECT_EQ(PackageFileName("http://h/pkg"), "Dw_tmp.rar");
  EXPECT_EQ(PackageFileName("http://h/pkg.z/ip"), "Dw_tmp.rar");
  EXPECT_EQ(UrlFileName("http://h/p/pkg.zip"), "pkg.zip");
  EXPECT_EQ(UrlFileName("http://h/p/"), "");
  EXPECT_EQ(UrlFileName("http://h/p/.."), "");
}

}  // namespace
}  // namespace mbtq::update
