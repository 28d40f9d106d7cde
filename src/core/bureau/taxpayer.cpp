/*
 * Verifies an enterprise's credentials with the bureau and stores the returned profile in dj_qyxx.
 * FetchTaxpayerInfo records a pending login and has ProfileSteps request the profile and parse it
 * into a JSON bag; FetchTaxpayer copies that bag into a TRNsrxx. VerifyEnterprise then seals the
 * password and does one of three things: updates the row found by djxh, takes over the row found
 * by shxydm, or inserts a new row with its history. On success it sets the session's login id and
 * qyid. SwitchTaxSourcePlace asks the bureau to change place and then runs the verification again.
 */
#include "core/bureau/taxpayer.h"

#include <exception>
#include <vector>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/bureau_answer.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/enterprise_columns.h"
#include "core/bureau/login.h"
#include "core/bureau/password_store.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/transport.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/net/request.h"
#include "core/net/url_text.h"

namespace mbtq::bureau {
namespace {

// The failure path of the verification: nothing half-done stays.
bool VerifyFails(base::WindowRef owner, const std::string& error) {
  // Every database failure after the profile was fetched ends here or repeats this
  // SetTransaction(2) itself. The hotline message has the error text appended on a new line.
  db::SetTransaction(2);
  base::ShowMsg(owner, "验证企业信息出错，请联系客服热线" + std::string(base::kHotline) + "！" +
                           std::string(kCrLf) + error);
  return false;
}

bool Query(const std::string& sql, const std::vector<base::SqlParam>& params, db::TArr_vals* rows,
           std::string* error) {
  // Exceptions from QueryRows become a false return with their text in error. Exec has no such
  // catch, so its exceptions reach the catch in VerifyEnterprise.
  try {
    return db::QueryRows(db::qryMain(), sql, params, false, rows, error);
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

bool Exec(const std::string& sql, const std::vector<base::SqlParam>& params, std::string* error) {
  return db::ExecSql(db::qryMain(), sql, params, error);
}

bool ProfileSteps(base::Json& p) {
  std::string req_url = base::MemberText(p, "reqUrl");
  // Without reqUrl the user root under the configured bureau URL is used; the profile tail is
  // appended in both cases.
  if (req_url.empty()) req_url = BureauBaseUrl() + endpoints::kUserRoot;
  TGetUrlReq r;
  r.sReqUrl = req_url + endpoints::kProfileTail;
  InitUrlReq(r);
  if (!ResolveUrl(r)) {
    p["ErrInfo"] = r.sInfo;
    return false;
  }
  net::ThMsg m;
  m.In_url = r.sFinalUrl;
  // Exactly one of the two cookie flags is set, and ResolveUrl's bReLogin chooses which.
  m.bz_getCookie = r.bReLogin;
  m.bz_setCookie = !r.bReLogin;
  if (RunRequest(m, true) != net::kResAnswer) {
    p["ErrInfo"] = "检验密码出错！" + std::string(kCrLf) + m.out_info;
    return false;
  }
  base::Json answer;
  if (!ParseJson(m.out_info, &answer)) {
    p["ErrInfo"] = "获取企业信息出错！" + std::string(kCrLf) + "服务器返回信息有误！";
    return false;
  }
  if (base::MemberText(answer, "resultCode") != kBureauOk) {
    p["ErrInfo"] = base::MemberText(answer, "resultMsg");
    return false;
  }
  // The raw answer is dumped only after it has parsed and reported kBureauOk.
  DumpDebugFile("nsrInfo.txt", m.out_info);
  try {
    // Each level may be missing. If nsrxx is absent, no profile key is copied and the name check
    // below fails, unless p already held nsrmc.
    const base::Json* obj = base::MemberOf(answer, "resultObj");
    const base::Json* info = obj ? base::MemberOf(*obj, "nsrInfo") : nullptr;
    const base::Json* nsrxx = info ? base::MemberOf(*info, "nsrxx") : nullptr;
    if (nsrxx) {
      p["nsrsbh"] = base::MemberText(*nsrxx, "NSRSBH");
      p["shxydm"] = base::MemberText(*nsrxx, "SHXYDM");
      p["nsrmc"] = base::MemberText(*nsrxx, "NSRMC");
      p["djxh"] = base::MemberText(*nsrxx, "DJXH");
      p["swjgdm"] = base::MemberText(*info, "SWJG_DM");
      p["scjydz"] = base::MemberText(*nsrxx, "SCJYDZ");
      p["scjydz_xzqh"] = base::MemberText(*nsrxx, "SCJYDZXZQHSZ_DM");
      p["scjydz_jdxz"] = base::MemberText(*nsrxx, "JDXZ_DM");
    }
    // A blank SHXYDM, including one made only of spaces, falls back to nsrsbh, so shxydm is filled
    // whenever nsrsbh is.
    if (base::Trim(base::MemberText(p, "shxydm")).empty())
      p["shxydm"] = base::MemberText(p, "nsrsbh");
    if (base::MemberText(p, "nsrmc").empty()) {
      p["ErrInfo"] = "获取企业信息出错，未获取到企业名称！";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    return false;
  }
}

// A known registration: only the columns that changed, and the password always.
bool UpdateKnown(const TRNsrxx& r, const TRNsrxx& stored, const std::string& sealed,
                 std::string* error) {
  std::string set;
  std::vector<base::SqlParam> params;
  for (const EnterpriseColumn& column : EnterpriseColumns()) {
    // Each EnterpriseColumns entry reaches a TRNsrxx string member through a member pointer. This
    // lets one loop both compare and bind every column.
    const std::string& value = r.*(column.field);
    if ((column.uses & kVerifiedChange) == 0 || value == stored.*(column.field)) continue;
    set += std::string(",") + column.name + "=?";
    params.emplace_back(value);
  }
  // The password is always written, and djxh goes last to bind the where clause. With one changed
  // column c the statement becomes "update dj_qyxx set c=?,sbmm=? where djxh=?", and substr(1)
  // drops the leading comma.
  set += ",sbmm=?";
  params.emplace_back(sealed);
  params.emplace_back(r.djxh);
  // The write sits between SetTransaction(0) and SetTransaction(1). A failed Exec returns before
  // the second call, and the caller's VerifyFails then calls SetTransaction(2).
  db::SetTransaction(0);
  if (!Exec("update dj_qyxx set " + set.substr(1) + " where djxh=?", params, error)) return false;
  db::SetTransaction(1);
  return true;
}

bool VerifySteps(TRNsrxx& r, base::WindowRef owner) {
  // A failed fetch shows the profile's error text; no database work has started at this point.
  if (!FetchTaxpayer(r, owner)) {
    base::ShowMsg(owner, r.errInfo);
    return false;
  }
  // A profile without djxh cannot be matched to any row, so nothing is stored.
  if (r.djxh.empty()) {
    db::SetTransaction(2);
    base::ShowMsg(owner, "检验密码出错，未获取到企业信息！");
    return false;
  }
  std::string error;
  std::string sealed;
  if (!SealPassword(base::Trim(r.sbmm), &sealed, &error)) return VerifyFails(owner, error);

  db::TArr_vals rows;
  // Rows are matched by djxh first. A match supplies the stored qyid, and only the changed columns
  // are written back.
  if (!Query("select " + EnterpriseColumnList() + " from dj_qyxx where djxh=?", {r.djxh}, &rows,
             &error)) {
    return VerifyFails(owner, error);
  }
  if (!rows.empty()) {
    const TRNsrxx stored = EnterpriseOfRow(rows.front());
    r.qyid = stored.qyid;
    if (!UpdateKnown(r, stored, sealed, &error)) return VerifyFails(owner, error);
  } else {
    // With no djxh match, a row with the same shxydm is taken over and keeps its qyid. When there
    // is none either, a new row gets a fresh qyid.
    if (!Query("select qyid from dj_qyxx where shxydm=?", {r.shxydm}, &rows, &error)) {
      return VerifyFails(owner, error);
    }
    db::SetTransaction(0);
    if (!rows.empty()) {
      // Stored under an older registration: the row keeps its id.
      std::vector<base::SqlParam> params = EnterpriseParams(r, kRekeyed);
      params.emplace_back(sealed);
      params.emplace_back(rows.front()[0]);
      if (!Exec("update dj_qyxx set " + EnterpriseAssignments(kRekeyed) + ",sbmm=? where qyid=?",
                params, &error)) {
        return VerifyFails(owner, error);
      }
      r.qyid = rows.front()[0];
    } else {
      std::string qyid;
      long long id = 0;
      // NextEnterpriseId supplies the new qyid text. It must also parse through ParseQyid,
      // although only the text is stored.
      if (!NextEnterpriseId(&qyid, &error) || !ParseQyid(qyid, &id)) {
        return VerifyFails(owner, error);
      }
      r.qyid = qyid;
      std::vector<base::SqlParam> params = EnterpriseParams(r, kRowOnly);
      params.emplace_back(sealed);
      std::string marks = "?";
      // One "?" per bound value, the password included; three values give "?,?,?".
      for (size_t i = 1; i < params.size(); ++i) marks += ",?";
      if (!Exec("insert into dj_qyxx (" + EnterpriseColumnList() + ",sbmm) values (" + marks + ")",
                params, &error)) {
        r.qyid.clear();
        return VerifyFails(owner, error);
      }
      // The row and its history go in together or not at all.
      if (!AddEnterpriseHistory(r, owner)) {
        // No message is shown here, and qyid is cleared so the caller does not see an id whose row
        // was not kept.
        db::SetTransaction(2);
        r.qyid.clear();
        return false;
      }
    }
    db::SetTransaction(1);
  }
  // Only a completed store makes the session take shxydm as the login id and adopt the qyid.
  Session().SetLoginId(r.shxydm);
  Session().SetQyid(r.qyid);
  return true;
}

}  // namespace

bool FetchTaxpayerInfo(base::Json& p, base::WindowRef owner) {
  try {
    TRNsrxx pending;
    pending.nsrsbh = base::MemberText(p, "nsrsbh");
    // The pending login is recorded before the request and is left in place when the request
    // fails. Its shxydm starts as nsrsbh.
    pending.shxydm = pending.nsrsbh;
    pending.sbmm = base::MemberText(p, "sbmm");
    Session().SetPendingLogin(std::move(pending));
    return ProfileSteps(p);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    base::Ui().Notify(owner, base::NoticeCode::kShowText,
                      "检验密码出错！" + std::string(kCrLf) + e.what());
    return false;
  }
}

bool FetchTaxpayer(TRNsrxx& r, base::WindowRef owner) {
  // Only nsrsbh and sbmm go in; every other field of r is overwritten from the profile on success.
  base::Json p{{"nsrsbh", r.nsrsbh}, {"sbmm", r.sbmm}};
  if (!FetchTaxpayerInfo(p, owner)) {
    r.errInfo = base::MemberText(p, "ErrInfo");
    return false;
  }
  r.nsrsbh = base::MemberText(p, "nsrsbh");
  r.nsrmc = base::MemberText(p, "nsrmc");
  r.shxydm = base::MemberText(p, "shxydm");
  r.djxh = base::MemberText(p, "djxh");
  r.swjgdm = base::MemberText(p, "swjgdm");
  r.scjydz = base::MemberText(p, "scjydz");
  r.xzqh = base::MemberText(p, "scjydz_xzqh");
  r.jdxz = base::MemberText(p, "scjydz_jdxz");
  return true;
}

bool VerifyEnterprise(TRNsrxx& r, base::WindowRef owner) {
  try {
    return VerifySteps(r, owner);
  } catch (const std::exception& e) {
    // Any exception inside the steps goes through the same SetTransaction(2) and is only logged,
    // with no message to owner.
    db::SetTransaction(2);
    base::LogError(std::string("VerifyEnterprise: ") + e.what());
    return false;
  }
}

bool SwitchTaxSourcePlace(const std::string& djxh, std::string* error, base::WindowRef owner) {
  base::Ui().ShowWaitMsg("正在切换税源地，请稍候...");
  error->clear();
  bool ok = false;
  try {
    TGetUrlReq r;
    // djxh is URL-encoded before it becomes part of the switch path.
    r.sReqUrl = BureauBaseUrl() + endpoints::PlaceSwitch(net::UrlEncodeText(djxh));
    InitUrlReq(r);
    if (!ResolveUrl(r)) {
      *error = r.sInfo;
    } else {
      net::ThMsg m;
      m.In_url = r.sFinalUrl;
      m.bz_setCookie = true;
      // Both cookie flags are set here, unlike the profile request, which sets only one.
      m.bz_getCookie = true;
      base::Json answer;
      // Only a transport failure or a resultMsg fills error; a non-JSON answer returns false with
      // error left empty.
      if (RunRequest(m, true) != net::kResAnswer) {
        *error = m.out_info;
      } else if (!ParseJson(m.out_info, &answer)) {
        // Not JSON: the switch failed without a text of its own.
      } else if (base::MemberText(answer, "resultCode") != kBureauOk) {
        *error = base::MemberText(answer, "resultMsg");
      } else {
        ok = true;
        TRNsrxx again;
        again.nsrsbh = Session().Enterprise().nsrsbh;
        again.sbmm = Session().Enterprise().sbmm;
        // ok is already true and stays true whatever this verification returns; only a verified
        // record is selected.
        if (VerifyEnterprise(again, owner)) SelectEnterprise(again.qyid);
      }
    }
  } catch (const std::exception& e) {
    *error = std::string("切换企业税源地出错！") + e.what();
    ok = false;
  }
  // The wait message is cleared and the pending login dropped after both success and a caught
  // std::exception.
  base::Ui().ShowWaitMsg({});
  Session().ClearPendingLogin();
  return ok;
}

}  // namespace mbtq::bureau
