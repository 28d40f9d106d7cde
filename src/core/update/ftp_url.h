// The parts of an FTP package URL: account, host, port, folder and file name.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::update {

inline constexpr char kBadUrlText[] = "升级地址无效！";

struct FtpParts {
  std::string user;
  std::string password;
  bool ask_password = false;  // a user without ":" in the URL: the password is asked
  std::string host;
  std::string port = "21";
  std::string folder;  // "/" or "/a/b"
  std::string file;
};

// Splits "ftp://[user[:password]@]host[:port]/path/file". Without a user part the given
// account is used. False when no "/" follows the host (no file to fetch).
bool SplitFtpUrl(std::string_view url, std::string_view default_user,
                 std::string_view default_password, FtpParts* parts);

// The URL with the password of its user part replaced by "***", for log lines.
std::string MaskUrlPassword(std::string_view url);

}  // namespace mbtq::update
