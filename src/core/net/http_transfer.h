// One HTTP(S) exchange through libcurl with the project's transport rules: peers verified
// (system CAs plus the caller's CA file), TLS 1.2 at least, HTTP and HTTPS only. HTTPS
// exchanges follow redirects with their own fresh cookie store, but never to plain HTTP and
// never when that would drop a POST body; plain HTTP ones stop at the first answer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/failure_text.h"
#include "core/net/session_cookie.h"

namespace mbtq::net {

struct HttpCall {
  std::string url;
  bool post = false;
  std::string body;                   // bytes as they go out
  std::string content_type;           // sent only when not empty
  std::vector<std::string> headers;   // further "Name: value" lines
  std::filesystem::path upload_file;  // when set: a multipart body with this file as "file"
  std::filesystem::path ca_file;      // trusted besides the system's CAs; empty: none
  long connect_timeout_ms = 0;        // 0: the library's default
  long read_timeout_ms = 0;           // 0: none; no byte either way for this long ends it
};

struct HttpAnswer {
  bool answered = false;  // a status line arrived
  std::string error;      // transport error text when not answered or cut off
  Failure failure = Failure::kNone;
  long status = 0;
  std::string status_line;                // of the last answer, e.g. "HTTP/1.1 302 Found"
  std::vector<std::string> header_lines;  // raw lines of the last answer, without CR LF
  std::string body;                       // raw bytes
  std::string content_type;
  std::string location;                    // of a redirect, resolved against its request URL
  bool cookie_store = false;               // HTTPS: the exchange had its own store
  std::vector<std::string> store_cookies;  // its cookies as "name=value" in the store's order
};

// The longest an exchange may take in all, so that a server sending a byte now and then
// cannot hold it past its read timeout for ever; 0 (no limit) without a read timeout.
long OverallLimitMs(long connect_timeout_ms, long read_timeout_ms);

// False when the transfer failed (answer->error and answer->failure say why); an answer may
// still have arrived.
bool Perform(const HttpCall& call, HttpAnswer* answer);

// The answer as UTF-8: decoded with `encoding` (the record's Encoding) when iconv knows it;
// otherwise by the declared charset; without one, as UTF-8 when the bytes are valid UTF-8
// (JSON's own default), else in the ANSI code page.
std::string DecodeAnswer(const HttpAnswer& answer, std::string_view encoding);

// The cookie text a capture takes from an answer: with a store, its cookies as "name=value;"
// each (cookies the store refused are not taken); without one, the text after the first ":"
// of every header line containing "cookie:" (case ignored), joined with "; ".
std::string CookieTextOf(const HttpAnswer& answer);

// True when the answer sets the bureau's session cookie (kSessionCookieName); only such an
// answer may replace the session.
bool SetsSessionCookie(const HttpAnswer& answer);

// Replaces the jar's cookie with the answer's cookie text when the answer sets the session
// cookie, attributed to the base of `first_url`. Without a jar nothing is kept.
void CaptureSession(const HttpAnswer& answer, std::string_view first_url, CookieJar* jar);

// Text of a status error, as "HTTP/1.1 500 Internal Server Error".
std::string StatusErrorText(const HttpAnswer& answer);

// What the clerk reads about a failed exchange: the status error of an answer that came but
// did not succeed, else the transport error; either after its lead line.
std::string FailureText(const HttpAnswer& answer, bool transferred);

}  // namespace mbtq::net
