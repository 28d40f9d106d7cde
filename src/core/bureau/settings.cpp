/*
 * Reads the program's settings into the session's SettingsState and builds paths from them.
 * ReadConfig fills the config from tvpz.pz, finds the folder named by kRerIzezizPrefix and reads
 * the version from its tvprm.ini. TvprmPath and LocalConfPath use that folder, so they depend on
 * ReadConfig having run. A failure while reading is reported, and ReadConfig goes on to its next
 * step.
 */
#include "core/bureau/settings.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/platform/paths.h"

namespace fs = std::filesystem;

namespace mbtq::bureau {
namespace {

SettingsState& S() { return Session().Settings(); }

// Only `name` is folded to upper case, so `prefix` must already be upper case: "abcd" starts with
// "AB" but not with "ab".
bool StartsWithFolded(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

// An empty setting stays an empty path. A relative one is taken under the program folder: "ca.pem"
// becomes AppDir()/"ca.pem".
fs::path Resolve(const std::string& file) {
  if (file.empty()) return {};
  fs::path path(file);
  return path.is_absolute() ? path : AppDir() / path;
}

// A key that is present but empty counts as missing and gives the default. BureauCaFile is read
// without this, so it can be set empty.
std::string ReadNonEmpty(const base::IniFile& ini, std::string_view key, const std::string& def) {
  std::string value = ini.ReadString("config", key, def);
  return value.empty() ? def : value;
}

void ReadPzConfig() {
  base::IniFile ini(TvpzPath());
  PzConfig defaults;
  PzConfig& c = S().config;
  c.clearCache = ini.ReadBool("config", "clearCache", defaults.clearCache);
  c.BureauBaseUrl = ReadNonEmpty(ini, "BureauBaseUrl", defaults.BureauBaseUrl);
  c.BureauCaFile = ini.ReadString("config", "BureauCaFile", defaults.BureauCaFile);
  c.AnsiCodePage = ReadNonEmpty(ini, "AnsiCodePage", defaults.AnsiCodePage);
  c.RsaPublicKeyFile = ReadNonEmpty(ini, "RsaPublicKeyFile", defaults.RsaPublicKeyFile);
  c.BackupPassword = ReadNonEmpty(ini, "BackupPassword", defaults.BackupPassword);
  // Applied at once, so base converts with the code page just read.
  base::SetAnsiCodePage(c.AnsiCodePage);
}

}  // namespace

const fs::path& AppDir() {
  SettingsState& s = S();
  // Filled lazily from the executable's folder unless SetAppDir came first.
  if (!s.app_dir) s.app_dir = platform::ExecutableDir();
  return *s.app_dir;
}

void SetAppDir(const fs::path& dir) { S().app_dir = dir; }

const fs::path& RerIzezizDir() { return S().rer_izeziz_dir; }

fs::path FindRerIzezizDir(const fs::path& app_dir) {
  // readdir order is what "the first the enumeration returns" means here.
  if (DIR* dir = opendir(app_dir.c_str())) {
    std::optional<fs::path> found;
    while (const dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (!StartsWithFolded(name, kRerIzezizPrefix)) continue;
      struct stat info {};
      // stat follows links, so a link to a folder counts. The result is the bare entry name,
      // relative to app_dir.
      if (stat((app_dir / entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        found = fs::path(entry->d_name);
        break;
      }
    }
    closedir(dir);
    if (found) return *found;
  }
  // With no matching folder, or a folder that cannot be opened, the prefix itself is used as the
  // name.
  return fs::path(std::string(kRerIzezizPrefix));
}

const std::string& AppVersion() { return S().app_version; }

const PzConfig& Config() { return S().config; }
const std::string& BureauBaseUrl() { return S().config.BureauBaseUrl; }
fs::path BureauCaFile() { return Resolve(S().config.BureauCaFile); }
fs::path RsaPublicKeyFile() { return Resolve(S().config.RsaPublicKeyFile); }

fs::path TvprmPath() { return AppDir() / RerIzezizDir() / "tvprm.ini"; }
fs::path LocalConfPath() { return AppDir() / RerIzezizDir() / "LocalConf.ini"; }
fs::path TvpzPath() { return AppDir() / "tvpz.pz"; }
fs::path DatabasePath() { return AppDir() / "tax_sb.db"; }

bool ClearCacheFolder(const fs::path& cwd) {
  try {
    // The setting is read before the folder is touched.
    S().config.clearCache =
        base::IniFile(TvpzPath()).ReadBool("config", "clearCache", PzConfig().clearCache);
    if (!S().config.clearCache) return true;
    fs::path cache = cwd / "cache";
    std::error_code ec;
    // symlink_status makes a link named cache count even when it is dangling, and remove_all
    // removes the link, not what it points to.
    if (!fs::exists(fs::symlink_status(cache, ec))) return true;
    fs::remove_all(cache, ec);
    if (ec) base::ReportError("cannot remove " + cache.string() + ": " + ec.message());
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
  // Always true: each failure is only reported.
  return true;
}

bool ClearCacheFolder() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) {
    base::ReportError("cannot read the current directory: " + ec.message());
    // Without a current folder nothing is cleared, and the result is still true.
    return true;
  }
  return ClearCacheFolder(cwd);
}

void ReadConfig() {
  try {
    ReadPzConfig();
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
  // Found after the config and before tvprm.ini, whose path needs this folder.
  S().rer_izeziz_dir = FindRerIzezizDir(AppDir());
  try {
    base::IniFile tvprm(TvprmPath());
    // The version is replaced only when the key exists; otherwise the earlier value stays.
    if (tvprm.HasKey("parms", "version")) {
      S().app_version = tvprm.ReadString("parms", "version", S().app_version);
    }
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
  std::string error;
  if (!platform::EnsurePerUserDir(&error)) {
    base::ReportError("cannot create " + platform::PerUserDir().string() + ": " + error);
  }
}

void SaveLoginId(std::string_view nsrsbh) {
  try {
    std::error_code ec;
    // Creation errors are not checked here. A failed write is only logged and does not stop the
    // caller.
    fs::create_directories(AppDir() / RerIzezizDir(), ec);
    std::string error;
    if (!base::IniWrite(TvprmPath(), "parms", "nsrsbh", nsrsbh, &error)) {
      base::LogInfo("SaveLoginId: " + error);
    }
  } catch (const std::exception& e) {
    base::LogInfo(std::string("SaveLoginId: ") + e.what());
  }
}

}  // namespace mbtq::bureau
