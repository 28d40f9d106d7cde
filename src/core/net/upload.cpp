/*
 * Sends one file as a POST through Perform and can add the session cookie. It follows a single 302
 * on plain HTTP, then reads the answer as a JSON object whose "code" member decides between
 * kResAnswer and kResRejected. ExecUpload turns any exception into error text and stores the
 * result in i_res. RunUploadInThread runs it on a worker while the caller keeps pumping events.
 */
#include "core/net/upload.h"

#include <exception>

#include "core/base/codepage.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/net/http_transfer.h"
#include "core/net/session_cookie.h"
#include "core/net/url_text.h"
#include "core/net/worker.h"

namespace mbtq::net {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kServiceError[] = "请求服务出错！";

bool Success(const HttpAnswer& answer) { return answer.status >= 200 && answer.status < 300; }

// The answer as the client keeps it: through the ANSI code page and back, raw when that
// leaves nothing.
std::string KeptText(const HttpAnswer& answer) {
  std::string text = DecodeAnswer(answer, {});
  std::string kept = base::FromAnsi(base::ToAnsi(text));
  // The round trip drops what the ANSI code page cannot hold; when nothing is left, the raw
  // decoded text is kept instead.
  return kept.empty() ? text : kept;
}

int Fail(Trc_file_upload& u, const std::string& url, const std::string& message,
         const std::source_location& where = std::source_location::current()) {
  u.out_info = std::string(kServiceError) + kCrLf + message;
  base::ReportError(MaskUrl(url) + kCrLf + u.out_info, where);
  return kResError;
}

int Exchange(Trc_file_upload& u) {
  HttpCall call;
  call.url = u.url;
  call.post = true;
  call.upload_file = u.fName;
  call.read_timeout_ms = kDefaultTimeoutMs;
  call.ca_file = u.transport.ca_file;
  CookieJar* jar = u.transport.cookies;
  // The cookie is sent only when it belongs to this URL's base and fewer than 30 whole minutes
  // have passed since its capture.
  if (u.bz_setCookie && jar && jar->Valid(u.url, 30)) {
    call.headers.push_back("Cookie: " + jar->Get().sCookie);
  }
  HttpAnswer answer;
  bool transferred = Perform(call, &answer);
  if (transferred && Success(answer)) {
    u.out_info = KeptText(answer);
    if (u.bz_getCookie) CaptureSession(answer, u.url, jar);
  } else if (transferred && answer.status == 302 && !IsSecureUrl(u.url) &&
             !answer.location.empty()) {
    // The cookies set by the 302 go with the repeated POST, whatever CaptureSession keeps in the
    // jar.
    const std::string cookies = CookieTextOf(answer);
    CaptureSession(answer, u.url, jar);
    // The copy keeps the file, the timeout, the CA and any Cookie header of the first call, so the
    // second call resends the whole upload.
    HttpCall again = call;
    again.url = answer.location;
    if (!cookies.empty()) again.headers.push_back("cookie:" + cookies);
    HttpAnswer second;
    transferred = Perform(again, &second);
    if (!transferred || !Success(second)) {
      return Fail(u, again.url, FailureText(second, transferred));
    }
    base::LogDebug("res:" + DecodeAnswer(second, {}));
    u.out_info = base::Trim(KeptText(second));
  } else {
    return Fail(u, u.url, FailureText(answer, transferred));
  }

  base::Json parsed = base::ParseOutsideJson(u.out_info);
  if (parsed.is_discarded() || !parsed.is_object()) {
    base::LogError("UpFile_server:" + u.out_info);
    u.out_info = "服务器返回信息错误！";
    return kResError;
  }
  const std::string code = base::MemberText(parsed, "code");
  if (code == "0") return kResAnswer;
  // With bz_resAll the whole answer text stays in out_info; otherwise it is cut to the code and
  // the message.
  if (!u.bz_resAll) u.out_info = code + " " + base::MemberText(parsed, "msg");
  return kResRejected;
}

}  // namespace

int ExecUpload(Trc_file_upload& u) {
  u.out_info.clear();
  int result = kResNone;
  try {
    result = Exchange(u);
  } catch (const std::exception& e) {
    u.out_info = std::string(kServiceError) + kCrLf + e.what();
    base::LogError("UpFile_server:" + u.out_info);
    result = kResError;
  }
  u.i_res = result;
  return result;
}

int RunUploadInThread(Trc_file_upload& u) {
  u.out_info.clear();
  if (!RunOnWorker([&u] {
        u.i_res = kResNone;
        ExecUpload(u);
      })) {
    // Forced here as well, so a failed start does not report a result left over from an earlier
    // run.
    u.i_res = kResNone;
  }
  return u.i_res;
}

int UploadFile(Trc_file_upload& u, bool in_thread) {
  return in_thread ? RunUploadInThread(u) : ExecUpload(u);
}

}  // namespace mbtq::net
