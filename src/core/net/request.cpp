/*
 * Runs one request record over HTTP. It encodes the body, performs the exchange, decodes the
 * answer into out_info and leaves the result code in i_res. A success status takes the answer and,
 * when the record asks, captures the session cookie. A 302 on plain HTTP is followed once by hand,
 * carrying its cookies. Any other outcome reports the failure text. ExecRequest runs on the
 * calling thread and catches exceptions; RunRequestInThread runs it on the worker.
 */
#include "core/net/request.h"

#include <charconv>
#include <exception>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/net/http_transfer.h"
#include "core/net/session_cookie.h"
#include "core/net/url_text.h"
#include "core/net/worker.h"

namespace mbtq::net {
namespace {

constexpr char kCrLf[] = "\r\n";

// The body's bytes: in the record's encoding, or in the ANSI code page.
std::string BodyBytes(const ThMsg& m) {
  // No body when the record is not a POST or its text is blank after trimming.
  if (!m.bz_post || base::Trim(m.In_nr).empty()) return {};
  if (m.Encoding.empty()) return base::ToAnsi(m.In_nr);
  std::string bytes;
  std::string error;
  if (base::EncodeText(m.In_nr, m.Encoding, &bytes, &error)) return bytes;
  // An encoding failure is reported, but the request still goes out in the ANSI code page.
  base::ReportError("请求内容编码出错:" + m.Encoding + kCrLf + error);
  return base::ToAnsi(m.In_nr);
}

void Fail(ThMsg& m, const std::string& url, const std::string& text,
          const std::source_location& where = std::source_location::current()) {
  // out_info gets the plain text, while the report shows the URL masked.
  m.out_info = text;
  base::ReportError(MaskUrl(url) + kCrLf + text, where);
}

void TakeAnswer(ThMsg& m, const HttpAnswer& answer) {
  std::string text = DecodeAnswer(answer, m.Encoding);
  if (m.transport.debug_log) base::LogDebug("res:" + text);
  // Text already in out_info is kept, so the answer fills it only when it is empty.
  if (m.out_info.empty()) m.out_info = base::Trim(text);
}

bool Success(const HttpAnswer& answer) { return answer.status >= 200 && answer.status < 300; }

int Exchange(ThMsg& m) {
  const bool debug = m.transport.debug_log;
  const std::string body = BodyBytes(m);
  if (debug) base::LogDebug("req:" + m.In_nr);

  HttpCall call;
  call.url = m.In_url;
  call.post = m.bz_post;
  call.body = body;
  call.content_type = m.ContentType;
  call.ca_file = m.transport.ca_file;
  // One value serves as both the connect timeout and the read timeout.
  const int timeout = TimeoutMsOf(m.sTimeOut);
  call.connect_timeout_ms = timeout;
  call.read_timeout_ms = timeout;
  CookieJar* jar = m.transport.cookies;
  if (m.bz_setCookie && jar && jar->Valid(m.In_url, 30)) {
    call.headers.push_back("Cookie: " + jar->Get().sCookie);
  }
  if (debug) base::LogDebug("url:" + MaskUrl(m.In_url));

  HttpAnswer answer;
  bool transferred = Perform(call, &answer);
  if (transferred && Success(answer)) {
    TakeAnswer(m, answer);
    if (m.bz_getCookie) CaptureSession(answer, m.In_url, jar);
    return kResAnswer;
  }
  // Anything except a completed 302 with a Location on plain HTTP ends here as an error.
  if (!transferred || answer.status != 302 || IsSecureUrl(m.In_url) || answer.location.empty()) {
    Fail(m, m.In_url, FailureText(answer, transferred));
    return kResError;
  }

  // A 302 on plain HTTP: its cookies go along to the Location, once.
  const std::string cookies = CookieTextOf(answer);
  // On this path the session is captured whether or not bz_getCookie is set.
  CaptureSession(answer, m.In_url, jar);
  // The copy keeps the method, body, content type and the original Cookie line, and adds the 302's
  // cookies after it.
  HttpCall again = call;
  again.url = answer.location;
  if (!cookies.empty()) again.headers.push_back("cookie:" + cookies);
  if (debug) base::LogDebug("url:" + MaskUrl(again.url));
  HttpAnswer second;
  transferred = Perform(again, &second);
  if (!transferred || !Success(second)) {
    Fail(m, again.url, FailureText(second, transferred));
    return kResError;
  }
  TakeAnswer(m, second);
  return kResAnswer;
}

}  // namespace

int TimeoutMsOf(const std::string& time_out) {
  std::string text = base::Trim(time_out);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Example: " 15000 " gives 15000, while "" or "15s" gives kDefaultTimeoutMs. "-5" parses and is
  // returned, and Perform then treats it as no limit, just like "0".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return kDefaultTimeoutMs;
  }
  return value;
}

int ExecRequest(ThMsg& m) {
  m.out_info.clear();
  int result = kResNone;
  base::LogDebug("req start.");
  try {
    result = Exchange(m);
  } catch (const std::exception& e) {
    // An exception leaves kResNone, with the masked URL and the message reported.
    result = kResNone;
    base::ReportError(MaskUrl(m.In_url) + kCrLf + e.what());
  }
  base::LogDebug("http end");
  m.i_res = result;
  return result;
}

int RunRequestInThread(ThMsg& m) {
  m.out_info.clear();
  // If RunOnWorker returns false, i_res is set to kResNone below.
  if (!RunOnWorker([&m] {
        // Reset again inside the job, so nothing from an earlier run is seen while this one
        // executes.
        m.i_res = kResNone;
        m.out_info.clear();
        m.i_res = ExecRequest(m);
      })) {
    m.i_res = kResNone;
  }
  return m.i_res;
}

int DoRequest(ThMsg& m, bool in_thread) {
  return in_thread ? RunRequestInThread(m) : ExecRequest(m);
}

}  // namespace mbtq::net
