/*
 * Treats URLs as plain text and scans only for a few delimiters ("://", "/", "?", "&", "="). None
 * of the helpers decodes or validates its input.
 */
#include "core/net/url_text.h"

#include "core/base/text_utils.h"

namespace mbtq::net {

std::string BaseUrlOf(std::string_view url) {
  size_t start = 0;
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) start = scheme + 3;
  size_t slash = url.find('/', start);
  return std::string(url.substr(0, slash));
}

std::string UrlEncodeText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr std::string_view kKept = "!$'()*-._@";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Each byte is handled alone, so a multi-byte UTF-8 character becomes several %xx groups; "a
    // b" becomes "a+b".
    if (alnum || kKept.find(ch) != std::string_view::npos) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string MaskUrl(std::string_view url) {
  size_t query = url.find('?');
  if (query == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, query + 1));
  std::string_view rest = url.substr(query + 1);
  bool first = true;
  while (true) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    if (!first) out += '&';
    first = false;
    size_t eq = pair.find('=');
    // "?user=x&Password=s" gives "?user=x&Password=***". A bare "password" without "=" is copied
    // unchanged, and the empty pairs of "&&" are kept.
    if (eq != std::string_view::npos && base::EqualsNoCase(pair.substr(0, eq), "password")) {
      out += pair.substr(0, eq + 1);
      out += "***";
    } else {
      out += pair;
    }
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return out;
}

bool IsSecureUrl(std::string_view url) { return base::StartsWithNoCase(url, "https://"); }

}  // namespace mbtq::net
