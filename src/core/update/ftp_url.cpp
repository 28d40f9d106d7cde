/*
 * Splits an FTP package URL into account, host, port, folder and file, and masks a URL's password
 * for log lines.
 */
#include "core/update/ftp_url.h"

#include "core/base/text_utils.h"

namespace mbtq::update {

bool SplitFtpUrl(std::string_view url, std::string_view default_user,
                 std::string_view default_password, FtpParts* parts) {
  *parts = FtpParts();
  std::string text(url);
  if (base::ToLowerAscii(text).find("ftp://") != std::string::npos) text.erase(0, 6);
  const size_t at = text.find('@');
  if (at != std::string::npos) {
    const std::string account = text.substr(0, at);
    text.erase(0, at + 1);
    if (const size_t colon = account.find(':'); colon != std::string::npos) {
      parts->user = account.substr(0, colon);
      parts->password = account.substr(colon + 1);
    } else {
      parts->user = account;
      parts->ask_password = true;
    }
  } else {
    parts->user = std::string(default_user);
    parts->password = std::string(default_password);
  }
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  parts->host = text.substr(0, slash);
  // Only a ":" before the path separates a port.
  if (const size_t colon = parts->host.find(':'); colon != std::string::npos) {
    parts->port = parts->host.substr(colon + 1);
    parts->host.resize(colon);
  }
  const std::string path = text.substr(slash + 1);
  const size_t last = path.rfind('/');
  parts->file = last == std::string::npos ? path : path.substr(last + 1);
  parts->folder = "/" + (last == std::string::npos ? std::string() : path.substr(0, last));
  return !parts->host.empty() && !parts->file.empty();
}

std::string MaskUrlPassword(std::string_view url) {
  std::string text(url);
  const size_t scheme = text.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t slash = text.find('/', start);
  const size_t at = text.rfind('@', slash == std::string::npos ? std::string::npos : slash);
  if (at == std::string::npos || at < start) return text;
  const size_t colon = text.find(':', start);
  if (colon == std::string::npos || colon > at) return text;
  return text.substr(0, colon + 1) + "***" + text.substr(at);
}

}  // namespace mbtq::update
