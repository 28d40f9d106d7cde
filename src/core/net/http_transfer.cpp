/*
 * Performs one HTTP exchange with libcurl and collects the answer: status, headers, body, content
 * type, resolved redirect target and the cookies of a per-exchange store. Perform sets up TLS,
 * timeouts, callbacks and the body once, then loops. Each pass runs the transfer on the current
 * URL and rereads the answer info. On HTTPS only, it follows a redirect itself after checking the
 * hop count, the scheme and the body, and drops the caller's Cookie lines when the host changes.
 * The header callback clears the answer at every status line, so the last answer is what remains.
 * The later helpers decode the body and read the session cookie from a finished answer.
 */
#include "core/net/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/base/codepage.h"
#include "core/base/text_utils.h"
#include "core/net/session_cookie.h"
#include "core/net/tls_trust.h"
#include "core/net/url_text.h"

namespace mbtq::net {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Fifteen redirects are followed. The sixteenth redirect answer fails with a server failure.
constexpr int kMaxRedirects = 15;
// The overall limit allows this many read timeouts besides the connect time.
constexpr long kReadTimeoutsOverall = 4;

// Deleters for unique_ptr, so every early return frees the libcurl handle, header list and mime
// body.
struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeFree {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using Headers = std::unique_ptr<curl_slist, SlistFree>;

void GlobalInit() {
  // call_once runs curl_global_init a single time per process, however many threads call Perform.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  // The whole chunk is taken, because returning less than size*count would make libcurl abort the
  // transfer.
  static_cast<HttpAnswer*>(user)->body.append(data, size * count);
  return size * count;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<HttpAnswer*>(user);
  // libcurl passes header lines one at a time with their CR LF, including the status line of every
  // answer along the way.
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim answer) starts over.
    answer->answered = true;
    answer->status_line = line;
    answer->header_lines.clear();
    answer->body.clear();
  } else if (!line.empty()) {
    // The blank line that ends each header block is dropped.
    answer->header_lines.push_back(line);
  }
  return size * count;
}

// The read timeout as a socket read would have it: once the request may go out, no byte in
// either direction for that long ends the exchange. (libcurl's low-speed check averages over
// several seconds, so a POST outlived its timeout by as much.)
struct IdleWatch {
  CURL* curl = nullptr;
  long limit_ms = 0;
  Clock::time_point last;
  // -1 never equals a byte count, so the first check after Restart records the counts and restarts
  // the clock.
  curl_off_t down = -1;
  curl_off_t up = -1;
  // Set only by CheckIdle, so Perform can tell its own idle abort apart from other failures.
  bool expired = false;

  // Called before each hop, so counts and expiry from the previous transfer carry nothing over.
  void Restart() {
    last = Clock::now();
    down = up = -1;
    expired = false;
  }
};

int CheckIdle(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* watch = static_cast<IdleWatch*>(user);
  const Clock::time_point now = Clock::now();
  curl_off_t ready = 0;
  // The pretransfer time stays 0 until the request is ready to go out. Connect and TLS time
  // therefore fall under the connect timeout, not under the idle limit.
  curl_easy_getinfo(watch->curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
  // Any change in either counter is progress and restarts the idle clock.
  if (ready == 0 || dlnow != watch->down || ulnow != watch->up) {
    watch->down = dlnow;
    watch->up = ulnow;
    watch->last = now;
    return 0;
  }
  // Example: with limit_ms 10000 and bytes last moving at t=2 s, the callback returns 0 until t=12
  // s and then 1, which makes libcurl abort the transfer.
  if (now - watch->last < milliseconds(watch->limit_ms)) return 0;
  watch->expired = true;
  return 1;
}

std::vector<std::string> StoreCookies(CURL* curl) {
  std::vector<std::string> cookies;
  curl_slist* list = nullptr;
  // The list libcurl returns here belongs to the caller, so it is freed below.
  if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
  for (curl_slist* item = list; item; item = item->next) {
    // Netscape format: domain, flag, path, secure, expiry, name, value.
    std::vector<std::string> fields = base::SplitText(item->data, "\t");
    // Lines with fewer than seven tab fields are skipped. Otherwise the name and value fields
    // become "name=value".
    if (fields.size() >= 7) cookies.push_back(fields[5] + "=" + fields[6]);
  }
  curl_slist_free_all(list);
  return cookies;
}

// The caller's header lines, without its Cookie lines when the exchange went to another host.
Headers HeaderList(const HttpCall& call, bool with_cookies) {
  curl_slist* list = nullptr;
  for (const std::string& line : call.headers) {
    if (!with_cookies && base::StartsWithNoCase(line, "cookie:")) continue;
    list = curl_slist_append(list, line.c_str());
  }
  // Without a content type the library must not add one of its own.
  std::string type_line = "Content-Type:";
  // A bare "Content-Type:" tells libcurl to send no such header. A value replaces the type libcurl
  // would add for a POST.
  if (!call.content_type.empty()) type_line += " " + call.content_type;
  // A multipart upload keeps libcurl's own type, which carries the boundary.
  if (call.upload_file.empty()) list = curl_slist_append(list, type_line.c_str());
  // An empty Expect stops libcurl from sending "Expect: 100-continue" and waiting for the server
  // before the body.
  list = curl_slist_append(list, "Expect:");
  // The returned list must outlive its use by the handle, which is why Perform keeps it in a
  // variable.
  return Headers(list);
}

bool IsRedirect(long status) {
  // Only these statuses are treated as redirects that Perform may follow.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasHeader(const HttpAnswer& answer, std::string_view name) {
  return std::any_of(answer.header_lines.begin(), answer.header_lines.end(),
                     [&](const std::string& line) {
                       // The name must be followed directly by a colon, so "location" does not
                       // match a line like "Location-Hint: x".
                       return base::StartsWithNoCase(line, name) && line.size() > name.size() &&
                              line[name.size()] == ':';
                     });
}

void ReadAnswerInfo(CURL* c, HttpAnswer* answer) {
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer->status);
  answer->content_type.clear();
  char* type = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    answer->content_type = type;
  }
  // The library resolves a relative Location against the URL it asked.
  answer->location.clear();
  char* location = nullptr;
  // A redirect target is taken only when the last answer carried a Location header line.
  if (HasHeader(*answer, "location") &&
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
    answer->location = location;
  }
}

bool Fail(HttpAnswer* answer, Failure failure, std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  answer->failure = failure;
  answer->error = std::move(text);
  // Always returns false, so callers can write "return Fail(...)".
  return false;
}

std::string CharsetOf(const std::string& content_type) {
  // Example: "text/html; Charset=\"GBK\"" becomes lowercase, then "\"gbk\"" after "charset=" (8
  // characters), then "gbk" once the quotes are stripped.
  std::string type = base::ToLowerAscii(content_type);
  size_t at = type.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = base::Trim(type.substr(at + 8));
  if (size_t end = charset.find_first_of("; "); end != std::string::npos) charset.resize(end);
  // Quotes are stripped by position, so the last character is dropped along with the leading
  // quote.
  if (charset.size() >= 2 && charset.front() == '"')
    charset = charset.substr(1, charset.size() - 2);
  return charset;
}

}  // namespace

long OverallLimitMs(long connect_timeout_ms, long read_timeout_ms) {
  if (read_timeout_ms <= 0) return 0;
  // Without a connect timeout, the read timeout stands in for it. Example: connect 0 and read
  // 10000 give 10000 + 4*10000 = 50000 ms; connect 5000 and read 10000 give 45000 ms.
  const long connect = connect_timeout_ms > 0 ? connect_timeout_ms : read_timeout_ms;
  return connect + kReadTimeoutsOverall * read_timeout_ms;
}

bool Perform(const HttpCall& call, HttpAnswer* answer) {
  GlobalInit();
  *answer = HttpAnswer();
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return Fail(answer, Failure::kLocal, "cannot create the HTTP client");
  CURL* c = curl.get();
  // libcurl writes its detailed message here. The buffer is cleared before each hop.
  char error_buffer[CURL_ERROR_SIZE] = {};
  const bool secure = IsSecureUrl(call.url);
  const bool sends_body = call.post || !call.upload_file.empty();
  std::string ca_pem;
  // ca_pem lives for the whole of Perform, because UseVerifiedTls is handed its address.
  if (!call.ca_file.empty()) ca_pem = ReadCaPem(call.ca_file);

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  // Keeps libcurl from using signals for its timeouts, which matters when it runs off the main
  // thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  // The protocol limit also holds for each hop the loop below follows.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  UseVerifiedTls(c, &ca_pem);
  // Redirects are followed below, where each hop is checked first.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  if (secure) {
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // a fresh in-memory store
    // StoreCookies reads this store after every hop. Plain HTTP has no store, so CookieTextOf
    // falls back to the header lines.
    answer->cookie_store = true;
  }
  if (call.connect_timeout_ms > 0) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, call.connect_timeout_ms);
  }
  IdleWatch idle;
  idle.curl = c;
  idle.limit_ms = call.read_timeout_ms;
  // With no read timeout, the progress callback stays off and OverallLimitMs gives 0, so no
  // overall limit is set either.
  if (call.read_timeout_ms > 0) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CheckIdle);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &idle);
  }
  const long overall_ms = OverallLimitMs(call.connect_timeout_ms, call.read_timeout_ms);
  // The deadline is fixed once before the loop, so all hops share one overall budget.
  const Clock::time_point deadline = Clock::now() + milliseconds(overall_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, answer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, answer);

  // Starts with the caller's cookies. A redirect to another host swaps in a list without them.
  Headers headers = HeaderList(call, true);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeFree> mime;
  if (!call.upload_file.empty()) {
    mime.reset(curl_mime_init(c));
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, "file");
    if (curl_mime_filedata(part, call.upload_file.c_str()) != CURLE_OK) {
      return Fail(answer, Failure::kLocal, "cannot read " + call.upload_file.string());
    }
    curl_mime_type(part, "application");
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (call.post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // The size is set before COPYPOSTFIELDS, so a body containing zero bytes is copied whole
    // instead of up to its first zero.
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, call.body.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }

  std::string url = call.url;
  for (int hops = 0;; ++hops) {
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    if (overall_ms > 0) {
      // After a slow hop, left may be zero or negative. Raising it to 1 ms makes the next hop time
      // out at once instead of passing 0, which libcurl reads as no limit.
      const long left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(left, 1L));
    }
    error_buffer[0] = '\0';
    idle.Restart();
    const CURLcode rc = curl_easy_perform(c);
    // Read even after a failed transfer, so a cut-off answer still shows its status and type.
    ReadAnswerInfo(c, answer);
    // The store lives on the handle across hops, so each read returns everything it has gathered
    // so far.
    if (secure) answer->store_cookies = StoreCookies(c);
    if (rc != CURLE_OK) {
      // Checked before the result code, because the idle abort surfaces only as a callback abort.
      if (idle.expired) {
        return Fail(
            answer, Failure::kTimeout,
            "No data received for " + std::to_string(call.read_timeout_ms) + " milliseconds");
      }
      return Fail(answer, FailureOfCurlCode(rc),
                  error_buffer[0] ? std::string(error_buffer) : curl_easy_strerror(rc));
    }
    // Plain HTTP returns here even on a redirect, as does an answer without a usable Location, and
    // the caller decides what to do.
    if (!secure || !IsRedirect(answer->status) || answer->location.empty()) return true;
    // Tax data never leaves TLS, and a redirect that would turn the POST into a GET loses it.
    if (hops == kMaxRedirects) {
      return Fail(answer, Failure::kServer,
                  "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
    }
    if (!IsSecureUrl(answer->location)) {
      return Fail(answer, Failure::kServer,
                  "Redirect from HTTPS to plain HTTP refused: " + MaskUrl(answer->location));
    }
    // Only 307 and 308 require the method and body to be kept, so every other redirect of a POST
    // or upload is refused.
    if (sends_body && answer->status != 307 && answer->status != 308) {
      return Fail(answer, Failure::kServer,
                  "Redirect that drops the request body refused: " + answer->status_line);
    }
    // When the base URL differs (case ignored), the caller's Cookie lines are dropped for this and
    // all later hops.
    if (!base::EqualsNoCase(BaseUrlOf(answer->location), BaseUrlOf(call.url))) {
      headers = HeaderList(call, false);
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    }
    // Method, body and other options stay set on the handle for the next hop.
    url = answer->location;
  }
}

std::string DecodeAnswer(const HttpAnswer& answer, std::string_view encoding) {
  std::string text;
  // An encoding iconv refuses falls through to the declared charset.
  if (!encoding.empty() && base::DecodeText(answer.body, encoding, &text)) return text;
  const std::string charset = CharsetOf(answer.content_type);
  if (charset.empty()) {
    // With no declared charset, bytes that are not valid UTF-8 are read in the ANSI code page.
    return base::IsValidUtf8(answer.body) ? answer.body : base::FromAnsi(answer.body);
  }
  if (base::IsUtf8Name(charset)) return answer.body;
  if (base::DecodeText(answer.body, charset, &text)) return text;
  // A charset iconv cannot decode also falls back to the ANSI code page.
  return base::FromAnsi(answer.body);
}

std::string CookieTextOf(const HttpAnswer& answer) {
  std::string text;
  if (answer.cookie_store) {
    // Each cookie carries its own trailing ";", e.g. "a=1;b=2;".
    for (const std::string& cookie : answer.store_cookies) text += cookie + ";";
    return text;
  }
  for (const std::string& line : answer.header_lines) {
    // Matches anywhere in the line, so both Set-Cookie and Cookie lines count.
    if (base::ToLowerAscii(line).find("cookie:") == std::string::npos) continue;
    if (!text.empty()) text += "; ";
    // Everything after the first colon is kept, leading space and cookie attributes included.
    text += line.substr(line.find(':') + 1);
  }
  return text;
}

bool SetsSessionCookie(const HttpAnswer& answer) {
  auto is_session = [](std::string_view pair) {
    const size_t eq = pair.find('=');
    // A pair counts when its name before "=" equals kSessionCookieName after trimming, case
    // ignored.
    return eq != std::string_view::npos &&
           base::EqualsNoCase(base::Trim(std::string(pair.substr(0, eq))), kSessionCookieName);
  };
  if (answer.cookie_store) {
    return std::any_of(answer.store_cookies.begin(), answer.store_cookies.end(), is_session);
  }
  constexpr std::string_view kSetCookie = "set-cookie:";
  return std::any_of(answer.header_lines.begin(), answer.header_lines.end(),
                     [&](const std::string& line) {
                       return base::StartsWithNoCase(line, kSetCookie) &&
                              is_session(std::string_view(line).substr(kSetCookie.size()));
                     });
}

void CaptureSession(const HttpAnswer& answer, std::string_view first_url, CookieJar* jar) {
  if (jar && SetsSessionCookie(answer)) jar->Capture(CookieTextOf(answer), first_url);
}

std::string StatusErrorText(const HttpAnswer& answer) {
  // Used when no status line arrived.
  if (!answer.status_line.empty()) return answer.status_line;
  return "HTTP status " + std::to_string(answer.status);
}

std::string FailureText(const HttpAnswer& answer, bool transferred) {
  // A transfer that finished with a non-success status is always shown as a server failure,
  // whatever answer->failure says.
  if (transferred) return ClerkText(Failure::kServer, StatusErrorText(answer));
  return ClerkText(answer.failure, answer.error);
}

}  // namespace mbtq::net
