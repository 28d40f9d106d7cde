// One bureau request (GET, or POST of a text body): the record it travels in, the exchange
// itself with its cookie rules and its one-time 302 follow on plain HTTP, and the in-thread
// runner every bureau call uses. A failure's text starts with its lead line (failure_text.h).
#pragma once

#include <filesystem>
#include <string>

#include "core/net/session_cookie.h"

namespace mbtq::net {

// Result codes of requests and uploads.
inline constexpr int kResNone = 0;       // failed before an answer
inline constexpr int kResAnswer = 99;    // answer received
inline constexpr int kResError = -1;     // transport or status error (upload: also not JSON)
inline constexpr int kResRejected = -2;  // upload answer with a code other than "0"

// The default connect and read timeout.
inline constexpr int kDefaultTimeoutMs = 30000;

// What the caller's settings add to every exchange; net reads no settings of its own.
struct Transport {
  std::filesystem::path ca_file;  // a CA to trust besides the system's; empty: none
  bool debug_log = false;         // log the URL, the body and the answer (debug runs)
  CookieJar* cookies = nullptr;   // the login session's cookie; null: none sent or kept
};

struct ThMsg {
  std::string In_url;
  std::string In_nr;     // POST body; ignored for GET
  std::string out_info;  // answer text, or the error text
  bool bz_post = false;
  std::string ContentType;  // not sent when empty
  // Of the body and the answer ("UTF-8", "GBK", ...); empty: the body in the ANSI code page,
  // the answer by its charset.
  std::string Encoding;
  int i_res = kResNone;
  bool bz_getCookie = false;
  bool bz_setCookie = false;
  std::string sTimeOut;  // milliseconds; empty or not a number means 30000
  Transport transport;
};

// The timeout a record asks for.
int TimeoutMsOf(const std::string& time_out);

// Runs the request on the calling thread; fills out_info and i_res and returns i_res.
int ExecRequest(ThMsg& m);
// Runs ExecRequest on a worker thread while the caller pumps events; 0 when the thread could
// not be started or awaited.
int RunRequestInThread(ThMsg& m);
// With `in_thread` through RunRequestInThread, else ExecRequest directly. Never throws.
int DoRequest(ThMsg& m, bool in_thread);

}  // namespace mbtq::net
