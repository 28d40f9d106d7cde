/*
 * Logs in to the bureau and keeps the session's list of tax places (jsTaxPlaces) up to date. A
 * login calls the login service, then the ticket address it answers with, which returns the place
 * list, and then a place switch for the stored djxh. ResolveUrl is the entry point for other
 * requests: it logs in only when a forced login is pending or the cookies for the address are not
 * valid. Place lists can also be fetched on their own, either in the foreground or through a
 * LatestJob whose result is posted back to the main thread.
 */
#include "core/bureau/login.h"

#include <exception>
#include <functional>

#include "core/base/codepage.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/ui_port.h"
#include "core/bureau/bureau_answer.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/transport.h"
#include "core/net/request.h"
#include "core/net/url_text.h"

namespace mbtq::bureau {
namespace {

// One query at a time; every menu build asks again and the newest list wins.
base::LatestJob& PlaceQueries() { return Session().PlaceQueries(); }

void SetTaxPlaces(base::Json list) {
  // Does nothing while the session has no shared objects.
  if (SharedObjects* shared = Session().Shared()) shared->jsTaxPlaces = std::move(list);
}

// The dsList of a place answer, or an empty list.
base::Json PlacesOf(const std::string& answer) {
  base::Json parsed;
  if (!ParseJson(answer, &parsed)) return base::Json::array();
  const base::Json* obj = base::MemberOf(parsed, "resultObj");
  const base::Json* list = obj ? base::MemberOf(*obj, "dsList") : nullptr;
  // Non-JSON text gives an empty array; a dsList of any other JSON type is returned as it is.
  return list ? *list : base::Json::array();
}

net::ThMsg Get(const std::string& url, bool get_cookie, bool set_cookie) {
  net::ThMsg m;
  m.In_url = url;
  m.bz_getCookie = get_cookie;
  m.bz_setCookie = set_cookie;
  return m;
}

bool EncryptPassword(const std::string& password, std::string* encrypted, std::string* error) {
  RsaEncodeFn encode = Session().PasswordEncryptor();
  try {
    if (!encode) throw std::runtime_error("RSA_public_encode_pwd is not bound");
    int length = 0;
    // The encoder works on ANSI text and reports the length of its result, which is converted back
    // from ANSI.
    const std::string ansi = base::ToAnsi(password);
    const char* result = encode(ansi.c_str(), "", &length);
    if (length <= 0 || !result) {
      *error = "系统内部异常，无法处理加密信息！";
      return false;
    }
    *encrypted = base::FromAnsi(std::string(result, static_cast<size_t>(length)));
    return true;
  } catch (const std::exception& e) {
    *error = std::string("检验密码出错，无法处理请求信息！") + e.what();
    return false;
  }
}

bool QueryPlaces(base::Json* list, std::string* error) {
  try {
    net::ThMsg m = Get(PlaceQueryUrl(), false, true);
    if (RunRequest(m, true) != net::kResAnswer) {
      *error = "查询税源地信息出错！" + m.out_info;
      return false;
    }
    DumpDebugFile("queryDsxx.txt", m.out_info);
    *list = PlacesOf(m.out_info);
    return true;
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    *error = std::string("查询税源地信息出错！") + e.what();
    return false;
  }
}

bool LoginSteps(TLoginInfo& l) {
  std::string next = l.openUrl;
  // Cleared first, so any failed step leaves no places from an earlier login.
  SetTaxPlaces(base::Json::array());

  std::string user, password, djxh;
  const TRNsrxx& pending = Session().PendingLogin();
  // A pending login (one with a shxydm) wins over the current enterprise and has no djxh, so it
  // skips the place switch.
  if (!pending.shxydm.empty()) {
    user = pending.shxydm;
    password = pending.sbmm;
  } else {
    const TRNsrxx& current = Session().Enterprise();
    user = current.shxydm;
    password = current.sbmm;
    djxh = current.djxh;
  }
  std::string encrypted;
  if (!EncryptPassword(password, &encrypted, &l.sInfo)) return false;

  const std::string& base_url = BureauBaseUrl();
  net::ThMsg login = Get(base_url + endpoints::kLogin + "?userName=" + net::UrlEncodeText(user) +
                             "&password=" + net::UrlEncodeText(encrypted) +
                             "&service=" + net::UrlEncodeText(PlaceQueryUrl()),
                         true, false);
  if (RunRequest(login, true) != net::kResAnswer) {
    l.sInfo = login.out_info;
    return false;
  }
  base::Json answer;
  // Only a JSON answer is checked: its resultCode must equal kBureauOk, and its resultObj becomes
  // the next address. A non-JSON answer keeps openUrl as the next address.
  if (ParseJson(login.out_info, &answer)) {
    if (base::MemberText(answer, "resultCode") != kBureauOk) {
      l.sInfo = base::MemberText(answer, "resultMsg");
      return false;
    }
    next = base::MemberText(answer, "resultObj");
  }

  net::ThMsg ticket = Get(next, true, false);
  if (RunRequest(ticket, true) != net::kResAnswer) {
    l.sInfo = ticket.out_info;
    return false;
  }
  DumpDebugFile("queryDsxx.txt", ticket.out_info);
  SetTaxPlaces(PlacesOf(ticket.out_info));

  if (djxh.empty()) return true;
  // The djxh is URL-encoded before it goes into the path.
  net::ThMsg change = Get(base_url + endpoints::PlaceSwitch(net::UrlEncodeText(djxh)), true, true);
  if (RunRequest(change, true) != net::kResAnswer) {
    l.sInfo = change.out_info;
    return false;
  }
  DumpDebugFile("changeDsxx.txt", change.out_info);
  if (!ParseJson(change.out_info, &answer)) return false;
  if (base::MemberText(answer, "resultCode") == kBureauOk) return true;
  l.sInfo = base::MemberText(answer, "resultMsg");
  return false;
}

}  // namespace

std::string PlaceQueryUrl() { return BureauBaseUrl() + endpoints::kPlaceQuery; }

void InitUrlReq(TGetUrlReq& r) {
  r.bNeedLogin = true;
  r.bReLogin = false;
}

bool ResolveUrl(TGetUrlReq& r) {
  r.sFinalUrl = r.sReqUrl;
  if (!r.bNeedLogin) return true;
  const bool forced = Session().TakeForceLogin();
  // The login is skipped when no forced login is pending and the cookies for this address are
  // valid.
  if (!forced && Session().Cookies().Valid(r.sReqUrl, 30)) return true;
  TLoginInfo login;
  login.openUrl = r.sReqUrl;
  if (!LoginBureau(login)) {
    r.sInfo = login.sInfo;
    return false;
  }
  // LoginSteps never changes sRes, so the final address stays the one requested.
  r.sFinalUrl = login.sRes;
  r.bReLogin = false;
  return true;
}

bool LoginBureau(TLoginInfo& l) {
  l.sRes = l.openUrl;
  l.sInfo.clear();
  try {
    return LoginSteps(l);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    l.sInfo = std::string("企业登陆出错！") + e.what();
    return false;
  }
}

bool QueryTaxSourcePlaces(std::string* error) {
  // Cleared first, so a failed query leaves an empty list.
  SetTaxPlaces(base::Json::array());
  base::Json list = base::Json::array();
  if (!QueryPlaces(&list, error)) return false;
  SetTaxPlaces(std::move(list));
  return true;
}

void getSydThread() {
  try {
    PlaceQueries().Request([]() -> std::function<void()> {
      base::Json list = base::Json::array();
      std::string error;
      if (!QueryPlaces(&list, &error)) base::LogDebug("syd===========" + error);
      return [list = std::move(list)] {
        // The list is handed to the main thread even when the query failed, and there it replaces
        // the places with an empty array.
        base::Ui().PostToMain([list]() mutable { SetTaxPlaces(std::move(list)); });
      };
    });
  } catch (const std::exception& e) {
    base::ReportError(std::string("syd===========") + e.what());
  }
}

void WaitTaxPlaceQueries() { PlaceQueries().Wait(); }

void StopTaxPlaceQueries() { PlaceQueries().Stop(); }

}  // namespace mbtq::bureau
