// The transport rules every libcurl exchange of ours follows for TLS: peers verified against
// the system's CAs plus an optional CA file, TLS 1.2 at least.
#pragma once

#include <curl/curl.h>

#include <filesystem>
#include <string>

namespace mbtq::net {

// The PEM text of a CA file; empty when `path` is empty or unreadable.
std::string ReadCaPem(const std::filesystem::path& path);

// Sets the rules on `curl`. `ca_pem` (may be empty) must outlive the exchange.
void UseVerifiedTls(CURL* curl, const std::string* ca_pem);

}  // namespace mbtq::net
