// The built updater installs the built update package over a copy of the program folder:
// the first run is cut off mid-download, the second resumes and installs.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <clocale>
#include <map>
#include <thread>

#include "bureau_sim_process.h"
#include "core/base/ini_file.h"
#include "core/base/json.h"
#include "core/platform/integrity.h"
#include "rar_writer.h"
#include "temp_dir.h"

namespace mbtq::update {
namespace {
namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Json = nlohmann::ordered_json;

std::map<std::string, std::string> PackageFiles(const fs::path& package) {
  std::map<std::string, std::string> files;
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  locale_t previous = uselocale(utf8);
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, package.c_str(), 1 << 16) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) >= ARCHIVE_WARN) {
      const char* name = archive_entry_pathname_utf8(entry);
      if (archive_entry_filetype(entry) != AE_IFREG || !name) continue;
      std::string data(static_cast<size_t>(archive_entry_size(entry)), '\0');
      archive_read_data(a, data.data(), data.size());
      files[name] = data;
    }
  }
  archive_read_free(a);
  uselocale(previous);
  freelocale(utf8);
  return files;
}

pid_t Spawn(const fs::path& program) {
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

// Waits for `pid` to end, at most `seconds`; false when it still runs.
bool Reap(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool WaitUntil(const std::function<bool()>& done, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// `package` is offered as 1.1; `files` are its entries.
void InstallTwice(const fs::path& package, const std::map<std::string, std::string>& files) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_TRUE(fs::exists(package));
  TempDir root;
  const fs::path app = root / "app";
  fs::copy(MBTQ_DIST, app, fs::copy_options::recursive);
  const fs::path upd = app / "RERIZEZIZ";
  // Version 1.0 with a changed and a missing file, and the clerk's data.
  WriteFile(app / "ExcelSet.json", "changed");
  fs::remove(app / "valself.json");
  WriteFile(app / "tax_sb.db", "clerk database");
  WriteFile(app / "saved" / "91330" / "save.xlsx", "clerk workbook");
  const std::string tvpz = ReadFile(app / "tvpz.pz");
  WriteFile(app / "client-probe",
            "#!/bin/sh\necho started > '" + (root / "started").string() + "'\n");
  fs::permissions(app / "client-probe", fs::perms::owner_all);

  test::BureauSim sim;
  ASSERT_TRUE(sim.ok());
  fs::copy_file(sim.ca(), upd / "bureau-ca.pem");
  base::IniFile conf(upd / "LocalConf.ini");
  conf.WriteString("Config", "FileServer", sim.url() + "/update/check.do");
  conf.WriteString("Config", "Version", "1.0");
  conf.WriteString("Config", "ExitTime", "1");
  conf.WriteString("Config", "RunExe", "client-probe");
  conf.WriteString("Config", "CaFile", "bureau-ca.pem");
  ASSERT_TRUE(conf.Save());
  sim.Control("/__sim/update", Json{{"kind", "xml"},
                                    {"version", "1.1"},
                                    {"force", "Y"},
                                    {"describe", "1.1"},
                                    {"package", package.string()}});
  const std::string name = package.filename().string();
  const std::string local = "Dw_tmp" + package.extension().string();
  // Halfway, whatever size the built package has.
  const size_t cut = static_cast<size_t>(fs::file_size(package) / 2);
  sim.Fault(Json{{"path", "/packages/" + name}, {"kind", "cut"}, {"bytes", cut}});

  // Run 1: cut off; the window stays open with the error and is ended by hand.
  pid_t first = Spawn(upd / "Kestup");
  ASSERT_GT(first, 0);
  const bool cut_seen = WaitUntil(
      [&] {
        std::error_code ec;
        return fs::file_size(upd / local, ec) == cut && !sim.Requests("/packages/*").empty();
      },
      60);
  kill(first, SIGTERM);
  ASSERT_TRUE(Reap(first, 10));
  ASSERT_TRUE(cut_seen);
  EXPECT_EQ(ReadFile(app / "ExcelSet.json"), "changed");

  // Run 2: resumes and installs, then closes by itself.
  pid_t second = Spawn(upd / "Kestup");
  ASSERT_GT(second, 0);
  ASSERT_TRUE(Reap(second, 180));
  auto requests = sim.Requests("/packages/" + name);
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[1]["method"], "HEAD");
  std::string range;
  for (const Json& h : requests[2]["headers"]) {
    if (h[0] == "Range") range = h[1];
  }
  EXPECT_EQ(range,
            "bytes=" + std::to_string(cut - 1) + "-" + std::to_string(fs::file_size(package)));

  // Every packaged file is installed; the clerk's data is untouched.
  ASSERT_GT(files.size(), 5u);
  for (const auto& [entry, data] : files) {
    if (entry.starts_with("Files/")) {
      EXPECT_EQ(ReadFile(app / entry.substr(6)), data) << entry;
    }
  }
  EXPECT_EQ(ReadFile(app / "tax_sb.db"), "clerk database");
  EXPECT_EQ(ReadFile(app / "saved" / "91330" / "save.xlsx"), "clerk workbook");
  EXPECT_EQ(ReadFile(app / "tvpz.pz"), tvpz);
  EXPECT_EQ(base::IniRead(upd / "LocalConf.ini", "Config", "Version"), "1.1");
  EXPECT_EQ(base::IniRead(upd / "tvprm.ini", "parms", "version"), "1.1");
  // Temporaries and the script go; the delivered updater is in place.
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(upd / "Ren_upexe.sh"); }, 40));
  EXPECT_FALSE(fs::exists(upd / "Kestup_new"));
  EXPECT_EQ(ReadFile(upd / "Kestup"), files.at("Kestup_new"));
  for (const std::string& temp : {local, std::string("Files"), std::string("Files.unpack")}) {
    EXPECT_FALSE(fs::exists(upd / temp)) << temp;
  }
  for (const auto& e : fs::recursive_directory_iterator(app)) {
    EXPECT_EQ(e.path().filename().string().find(".upd-"), std::string::npos) << e.path();
  }
  // The client was started, and its integrity check passes.
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(root / "started"); }, 10));
  std::string message;
  EXPECT_TRUE(platform::VerifyInstallation(app, &message)) << message;
}

// One test for both package kinds: the updater runs once per user, so two of these runs in
// parallel would meet each other's instance.
TEST(UpdateEndToEndTest, CutRunThenResumedRunInstallsTheBuiltPackageAsZipAndAsRar) {
  const auto files = PackageFiles(MBTQ_UPDATE_PACKAGE);
  {
    SCOPED_TRACE("zip");
    InstallTwice(MBTQ_UPDATE_PACKAGE, files);
  }
  std::vector<test::RarEntry> entries;
  for (const auto& [name, data] : files) entries.push_back({name, data, false});
  TempDir dir;
  const fs::path rar = dir / "mbtq-update-1.1.rar";
  test::WriteBytes(rar, test::Rar5(entries));
  entries.clear();
  SCOPED_TRACE("rar");
  InstallTwice(rar, files);
}

}  // namespace
}  // namespace mbtq::update
