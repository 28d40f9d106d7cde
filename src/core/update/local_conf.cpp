/*
 * Reads the updater's LocalConf.ini settings from section Config into a LocalConf, and resolves
 * the CA file path.
 */
#include "core/update/local_conf.h"

#include "core/base/ini_file.h"
#include "core/base/text_utils.h"

namespace mbtq::update {
namespace fs = std::filesystem;

LocalConf ReadLocalConf(const fs::path& file) {
  LocalConf conf;
  base::IniFile ini(file);
  const std::string_view s = kConfigSection;
  // Keys read with a default keep LocalConf's own value when they are missing.
  conf.TransferMode = ini.ReadString(s, "TransferMode", conf.TransferMode);
  conf.FileServer = ini.ReadString(s, "FileServer");
  conf.Version = ini.ReadString(s, "Version");
  conf.ConnectTimeOut = ini.ReadInt(s, "ConnectTimeOut", conf.ConnectTimeOut);
  conf.ExitTime = ini.ReadInt(s, "ExitTime", conf.ExitTime);
  conf.TransferType = ini.ReadString(s, "TransferType");
  conf.ContentType = ini.ReadString(s, "ContentType");
  conf.Apptitle = ini.ReadString(s, "Apptitle");
  conf.RunExe = ini.ReadString(s, "RunExe");
  // Anything that is no Boolean keeps passive mode on.
  conf.Passive = ini.ReadBool(s, "Passive", true);
  conf.background = ini.ReadString(s, "background");
  conf.CaFile = ini.ReadString(s, "CaFile");
  conf.FtpUser = ini.ReadString(s, "FtpUser", conf.FtpUser);
  conf.FtpPassword = ini.ReadString(s, "FtpPassword", conf.FtpPassword);
  return conf;
}

// A relative name is taken below the updater folder, so "certs/ca.pem" becomes
// updater_dir/certs/ca.pem. A blank name gives an empty path.
fs::path CaFilePath(const LocalConf& conf, const fs::path& updater_dir) {
  const std::string name = base::Trim(conf.CaFile);
  if (name.empty()) return {};
  fs::path path(name);
  return path.is_absolute() ? path : updater_dir / path;
}

}  // namespace mbtq::update
