// Where the program's settings and data files are, the keys the client reads from tvpz.pz
// and tvprm.ini, and the shared constants declared with them. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/zip_folder.h"

namespace mbtq::bureau {

// Program folder; the executable's folder until SetAppDir.
const std::filesystem::path& AppDir();
void SetAppDir(const std::filesystem::path& dir);

// The updater's folder below AppDir (a name such as "RERIZEZIZ"), found by ReadConfig.
const std::filesystem::path& RerIzezizDir();
// The first subfolder of `app_dir` whose name begins with "RERIZEZIZ" (ASCII case ignored,
// as Windows matches it) in directory-enumeration order, else "RERIZEZIZ".
std::filesystem::path FindRerIzezizDir(const std::filesystem::path& app_dir);

// Installed client version from tvprm.ini parms/version ("" until read).
const std::string& AppVersion();

// Section `config` of tvpz.pz. A missing file or key, or an empty value, keeps the default.
struct PzConfig {
  bool clearCache = true;
  std::string BureauBaseUrl = "https://127.0.0.1:8443";
  std::string BureauCaFile;  // extra CA file for the bureau's TLS; relative to AppDir
  std::string AnsiCodePage = "GBK";
  std::string RsaPublicKeyFile = "rsa_public.pem";            // relative to AppDir
  std::string BackupPassword = base::kDefaultBackupPassword;  // the backup archives' password
};
const PzConfig& Config();
const std::string& BureauBaseUrl();
// Absolute paths of the configured files; BureauCaFile() is empty when none is set.
std::filesystem::path BureauCaFile();
std::filesystem::path RsaPublicKeyFile();

// The updater's folder name, and the prefix FindRerIzezizDir looks for.
inline constexpr std::string_view kRerIzezizPrefix = "RERIZEZIZ";

// What the functions above read, kept by the client session (ClientSession::Settings) so that
// its Reset brings the built-in values back.
struct SettingsState {
  std::optional<std::filesystem::path> app_dir;  // unset: the executable's folder
  std::filesystem::path rer_izeziz_dir = std::string(kRerIzezizPrefix);
  std::string app_version;
  PzConfig config;
};

// Fixed constants.
inline constexpr int HiddenInfoColumn = 27;
inline constexpr std::string_view FieldSeparator = "|";

std::filesystem::path TvprmPath();      // AppDir/RerIzezizDir/tvprm.ini
std::filesystem::path LocalConfPath();  // AppDir/RerIzezizDir/LocalConf.ini
std::filesystem::path TvpzPath();       // AppDir/tvpz.pz
std::filesystem::path DatabasePath();   // AppDir/tax_sb.db

// Reads clearCache from tvpz.pz, then, when it is on, removes the folder "cache" below `cwd`
// (the current directory by default). Failures are reported and ignored; always true.
bool ClearCacheFolder(const std::filesystem::path& cwd);
bool ClearCacheFolder();

// Reads tvpz.pz (applying its code page first, since tvprm.ini is read in it), finds
// RerIzezizDir, reads AppVersion (kept when the key is missing) and creates the per-user
// folder. Failures are reported and ignored.
void ReadConfig();

// Writes parms/nsrsbh in tvprm.ini, creating the updater's folder when missing. A failure is
// logged and otherwise ignored.
void SaveLoginId(std::string_view nsrsbh);

}  // namespace mbtq::bureau
