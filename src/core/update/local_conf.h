// The updater's settings: LocalConf.ini (section Config) in the updater folder, and the run
// state that the check, the download and the replacement share for one updater run.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace mbtq::update {

inline constexpr char kLocalConfName[] = "LocalConf.ini";
inline constexpr char kTvprmName[] = "tvprm.ini";
inline constexpr char kInfoName[] = "info.ini";
inline constexpr char kConfigSection[] = "Config";
// The FTP account a package URL without a user part logs in with, unless the settings name
// another.
inline constexpr char kDefaultFtpUser[] = "ecs";
inline constexpr char kDefaultFtpPassword[] = "kvt580";

struct LocalConf {
  std::string TransferMode = "HTTP";
  std::string FileServer;
  std::string Version;
  int ConnectTimeOut = 15000;
  int ExitTime = 3;
  std::string TransferType;
  std::string ContentType;
  std::string Apptitle;
  std::string RunExe;
  bool Passive = true;
  std::string background;
  std::string CaFile;  // trusted besides the system's CAs; relative to the updater folder
  std::string FtpUser = kDefaultFtpUser;
  std::string FtpPassword = kDefaultFtpPassword;
};

// Every key with its default; a missing file gives the defaults.
LocalConf ReadLocalConf(const std::filesystem::path& file);

// The CA file of the settings as an absolute path; empty when none is set.
std::filesystem::path CaFilePath(const LocalConf& conf, const std::filesystem::path& updater_dir);

// What one updater run shares between the check, the download, the replacement and the exit.
struct RunState {
  std::filesystem::path updater_dir;  // the folder of LocalConf.ini
  // Known once LocalConf.ini has been read; the client is started only then.
  std::filesystem::path install_dir;
  LocalConf conf;
  int exit_time = 3;
  std::string app_title;
  std::string run_exe;
  bool json = false;
  bool query_string = false;
  std::string new_version;
  // The download ended without error and nothing failed since.
  std::atomic<bool> success{false};
  // End processes that hold a file being replaced (from the command line).
  bool kill = false;
};

}  // namespace mbtq::update
