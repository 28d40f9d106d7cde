/*
 * Keeps the session's current enterprise in step with the dj_qyxx table of the main database.
 * SelectEnterprise stores the id in the session, marks the row in the table and then calls
 * LoadEnterprise, which reads that id back from the session, so the order of these steps matters.
 * NextEnterpriseId and AddEnterpriseHistory hand out ids by way of the qyHistory table. Each id is
 * checked by ParseQyid before it is bound as an integer parameter.
 */
#include "core/bureau/enterprise.h"

#include <charconv>
#include <exception>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/enterprise_columns.h"
#include "core/bureau/password_store.h"
#include "core/bureau/session.h"
#include "core/db/database.h"
#include "core/db/operations.h"

namespace mbtq::bureau {
namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

bool ParseQyid(std::string_view qyid, long long* value) {
  if (qyid.empty()) return false;
  auto [end, ec] = std::from_chars(qyid.data(), qyid.data() + qyid.size(), *value);
  // "12" gives 12, but "0", "-3", "12a" and out-of-range text all fail, because the whole text
  // must parse to a positive value.
  return ec == std::errc() && end == qyid.data() + qyid.size() && *value > 0;
}

bool SelectEnterprise(const std::string& qyid) {
  long long id = 0;
  if (!ParseQyid(qyid, &id)) return false;
  db::SetTransaction(0);
  // Set before the update so that LoadEnterprise below reads this id; it stays set even when the
  // update fails.
  Session().SetQyid(qyid);
  std::string error;
  if (!db::ExecSql(db::qryMain(),
                   "update dj_qyxx set donow=(case when(qyid=?) then 1 else null end),"
                   "lastlogin=(case when(qyid=?) then datetime('now', 'localtime') "
                   "else lastlogin end)",
                   {static_cast<int64_t>(id), static_cast<int64_t>(id)}, &error)) {
    base::ReportError(error);
    db::SetTransaction(2);
    return false;
  }
  db::SetTransaction(1);
  TRNsrxx record;
  const bool loaded = LoadEnterprise(&record, &error);
  // Stored even on failure, where LoadEnterprise has left the record empty or partly filled.
  Session().SetEnterprise(std::move(record));
  if (!loaded) {
    base::ReportError("获取企业信息异常！" + std::string(kCrLf) + error);
    return false;
  }
  return true;
}

bool LoadEnterprise(TRNsrxx* record, std::string* error) {
  *record = TRNsrxx();
  long long id = 0;
  if (!ParseQyid(Session().Qyid(), &id)) return true;
  // sbmm comes after the mapped columns, so it is r.back(), and EnterpriseOfRow ignores it.
  const std::string sql = "select " + EnterpriseColumnList() + ",sbmm from dj_qyxx where qyid=?";
  try {
    db::TArr_vals rows;
    if (!db::QueryRows(db::qryMain(), sql, {static_cast<int64_t>(id)}, false, &rows, error)) {
      base::ReportError(*error + "|qryMain " + sql);
      return false;
    }
    if (rows.empty()) return true;
    const db::Row_vals& r = rows.front();
    *record = EnterpriseOfRow(r);
    if (!OpenPassword(r.back(), &record->sbmm)) {
      base::LogError("the stored password of enterprise " + record->qyid + " cannot be opened");
    }
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    base::ReportError(*error + "|qryMain " + sql);
    return false;
  }
}

bool NextEnterpriseId(std::string* id, std::string* error) {
  // Ids in dj_qyxx count too, so a row without history can never be overwritten.
  constexpr char kSql[] =
      "select max(ifnull((select max(qyid) from qyHistory),0),"
      "ifnull((select max(qyid) from dj_qyxx),0))+1";
  std::string text;
  try {
    db::TArr_vals rows;
    if (db::QueryRows(db::qryMain(), kSql, {}, false, &rows, &text) && !rows.empty() &&
        !rows.front().empty()) {
      *id = rows.front().front();
      return true;
    }
    if (text.empty()) text = "no id";
  } catch (const std::exception& e) {
    text = e.what();
  }
  *error = "企业处理异常！" + std::string(kCrLf) + text;
  base::ReportError(*error);
  return false;
}

bool AddEnterpriseHistory(const TRNsrxx& record, base::WindowRef owner) {
  long long id = 0;
  if (!ParseQyid(record.qyid, &id)) return false;
  std::string error;
  // The record's shxydm is stored in the nsrsbh column of qyHistory.
  if (!db::ExecSql(db::qryMain(), "insert into qyHistory (qyid,nsrsbh) values (?,?)",
                   {static_cast<int64_t>(id), record.shxydm}, &error)) {
    base::ShowMsg(owner, "插入企业信息异常！" + error);
    return false;
  }
  return true;
}

}  // namespace mbtq::bureau
