// URL helpers of the request worker: the base a session cookie belongs to, the login's URL
// encoding, and the masking of secrets before a URL reaches a log line.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::net {

// With "://": the scheme, "://" and the text up to the next "/" (host and port); otherwise
// the text up to the first "/".
std::string BaseUrlOf(std::string_view url);

// UTF-8 bytes; ASCII letters, digits and ! $ ' ( ) * - . _ @ unchanged, a blank as "+", every
// other byte as "%" and two lower-case hex digits.
std::string UrlEncodeText(std::string_view text);

// The URL with the value of every "password" query parameter replaced by "***".
std::string MaskUrl(std::string_view url);

// True when the URL begins with "https://" (case ignored).
bool IsSecureUrl(std::string_view url);

}  // namespace mbtq::net
