/*
 * Manages the ledger grid's rows on the management page. It builds the query for the page's
 * criteria and loads the found rows into the MemTable with bz ticked by RowSelected, and it can
 * reapply that rule later. It also sets or toggles every tick, deletes ticked rows from the
 * database and then from the table, and copies the template file. bz is an int64 tick flag;
 * IsTicked and SetBz read and write it.
 */
#include "core/ledger/ledger_query.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/base/atomic_file.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/check_column.h"
#include "core/db/operations.h"
#include "core/ledger/ledger_row.h"

namespace mbtq::ledger {
namespace {

// Only a non-zero int64 counts as ticked; NULL and text do not.
bool IsTicked(const db::Value& value) {
  const auto* flag = std::get_if<int64_t>(&value);
  return flag != nullptr && *flag != 0;
}

// Writes to the current record, so the caller must already be appending or editing. A table
// without bz is left unchanged.
void SetBz(db::MemTable* table, bool on) {
  const int bz = table->FieldIndex("bz");
  if (bz < 0) return;
  table->Set(bz, db::Value(int64_t{on ? 1 : 0}));
}

}  // namespace

base::ExpandedSql LedgerQuerySql(const LedgerCriteria& criteria, const std::string& djxh,
                                 const std::vector<std::string>& recognized) {
  // Every query is limited to the rows whose nsrdzdah is djxh.
  base::ExpandedSql out{"select * from SB_CXS_YHSLFSYXX where nsrdzdah=?", {djxh}};
  // With both boxes or neither ticked, no filing filter is added.
  if (criteria.wsb != criteria.ysb)
    out.sql += criteria.wsb ? " and sbrq is null" : " and sbrq is not null";
  const auto& from = criteria.date_from;
  const auto& to = criteria.date_to;
  // With both bounds, a row matches when either its signing or its settlement date lies in the
  // range. With one bound, either date on that side is enough.
  if (from && to) {
    out.sql += " and ((ynspzsllsrq>=? and ynspzsllsrq<=?) or (sjjsrq>=? and sjjsrq<=?))";
    out.params.insert(out.params.end(), {*from, *to, *from, *to});
  } else if (from) {
    out.sql += " and (ynspzsllsrq>=? or sjjsrq>=?)";
    out.params.insert(out.params.end(), {*from, *from});
  } else if (to) {
    out.sql += " and (ynspzsllsrq<=? or sjjsrq<=?)";
    out.params.insert(out.params.end(), {*to, *to});
  }
  if (criteria.yrd != criteria.wrd) {
    // An empty list recognises nothing: "in" finds no row and "not in" every row.
    if (recognized.empty()) {
      // Only yrd with an empty list needs a condition, which finds nothing. wrd alone returns with
      // no condition, so every row is kept.
      if (criteria.yrd) out.sql += " and 1=0";
      return out;
    }
    out.sql += criteria.yrd ? " and zspm_dm in (" : " and zspm_dm not in (";
    // One placeholder per recognised item, bound in the same order.
    for (size_t i = 0; i < recognized.size(); ++i) {
      out.sql += i == 0 ? "?" : ",?";
      out.params.emplace_back(recognized[i]);
    }
    out.sql += ")";
  }
  return out;
}

// Example: with ysb unticked, a filed row starts unticked whatever the other boxes say.
bool RowSelected(const LedgerCriteria& criteria, bool filed, bool recognized) {
  if (!criteria.wsb && !filed) return false;
  if (!criteria.ysb && filed) return false;
  if (!criteria.yrd && recognized) return false;
  if (!criteria.wrd && !recognized) return false;
  return true;
}

bool QueryLedger(const LedgerCriteria& criteria, const std::string& djxh, const LedgerState& state,
                 db::Dataset* dataset, db::MemTable* table) {
  table->DisableControls();
  table->EmptyTable();
  std::string field;
  std::string error;
  try {
    const base::ExpandedSql sql = LedgerQuerySql(criteria, djxh, state.RecognizedItems);
    if (dataset == nullptr) throw std::runtime_error("数据库初始化异常！");
    dataset->SetSql(sql.sql, sql.params);
    dataset->Open();
    for (const db::Row& row : dataset->AllRecords()) {
      table->Append();
      if (!CopyFoundRow(*dataset, row, table, &field, &error)) throw std::runtime_error(error);
      // CopyFoundRow sets `field` to each copied column; "bz" names the flag when SetBz or Post
      // fails.
      field = "bz";
      // A row counts as filed when sbrq is not NULL.
      const bool filed = !db::IsNull(table->Get("sbrq"));
      SetBz(table, RowSelected(criteria, filed, state.IsRecognized(table->Text("zspm_dm"))));
      if (!table->Post(&error)) throw std::runtime_error(error);
    }
    dataset->Close();
  } catch (const std::exception& e) {
    if (table->State() != db::TableState::kBrowse) table->Cancel();
    table->EnableControls();
    base::ShowMsg(nullptr, "查询数据出错！" + field + "\n" + e.what());
    return false;
  }
  table->First();
  table->EnableControls();
  return true;
}

void ApplySelectionRules(const LedgerCriteria& criteria, const LedgerState& state,
                         db::MemTable* table) {
  // An empty table returns before touching controls or bookmarks.
  if (table->RecordCount() == 0) return;
  table->DisableControls();
  // The current record is restored after the loop.
  const auto here = table->GetBookmark();
  for (int row = 0; row < table->RecordCount(); ++row) {
    table->MoveTo(row);
    table->Edit();
    const bool filed = !db::IsNull(table->Get("sbrq"));
    SetBz(table, RowSelected(criteria, filed, state.IsRecognized(table->Text("zspm_dm"))));
    std::string error;
    // A failed post is logged and cancelled, and the loop continues with the next row.
    if (!table->Post(&error)) {
      base::LogException("uYhsTz: " + error);
      table->Cancel();
    }
  }
  table->GotoBookmark(here);
  table->EnableControls();
}

void SelectAll(bool on, LedgerState* state, db::MemTable* table) {
  state->SelectAllState = on;
  bureau::SetCheckColumn(table, on ? "1" : "2", "bz");
}

bool ToggleSelectAll(LedgerState* state, db::MemTable* table) {
  SelectAll(!state->SelectAllState, state, table);
  return state->SelectAllState;
}

// Walks the stored records; a ticked row with an empty uuid, or a table without a uuid field, adds
// nothing.
std::vector<std::string> TickedUuids(const db::MemTable& table) {
  std::vector<std::string> uuids;
  const int bz = table.FieldIndex("bz");
  const int uuid = table.FieldIndex("uuid");
  if (bz < 0) return uuids;
  for (int row = 0; row < table.StoredCount(); ++row) {
    const db::Row& values = table.StoredAt(row);
    if (!IsTicked(values[bz]) || uuid < 0) continue;
    const std::string text = db::ValueText(values[uuid]);
    if (!text.empty()) uuids.push_back(text);
  }
  return uuids;
}

bool DeleteTicked(db::Dataset* dataset, db::MemTable* table) {
  const std::vector<std::string> uuids = TickedUuids(*table);
  // No ticked uuid returns false without asking.
  if (uuids.empty()) return false;
  if (!base::AskYesNo(nullptr, "确定要删除勾选的 " + std::to_string(uuids.size()) + " 条记录吗？"))
    return false;
  std::string sql = "delete from SB_CXS_YHSLFSYXX where uuid in (";
  std::vector<base::SqlParam> params;
  for (size_t i = 0; i < uuids.size(); ++i) {
    sql += i == 0 ? "?" : ",?";
    params.emplace_back(uuids[i]);
  }
  sql += ")";
  std::string error;
  // The database is changed first; the table keeps every row when the delete fails.
  if (!db::ExecSql(dataset, sql, params, &error)) {
    base::ShowMsg(nullptr, "删除数据出错！" + error);
    return false;
  }
  const int bz = table->FieldIndex("bz");
  table->DisableControls();
  table->CheckBrowseMode();
  // Runs backwards, so deleting a record does not shift the indices still to be visited.
  for (int row = table->RecordCount() - 1; row >= 0; --row) {
    if (!IsTicked(table->RecordAt(row)[bz])) continue;
    table->MoveTo(row);
    table->Delete();
  }
  table->EnableControls();
  return true;
}

bool DownloadTemplate(const std::filesystem::path& template_file,
                      const std::filesystem::path& folder) {
  const std::filesystem::path target = folder / kTemplateCopyName;
  std::ifstream in(template_file, std::ios::binary);
  // An empty reason after both steps means success.
  std::string reason;
  if (!in) {
    reason = "无法打开文件 " + template_file.string();
  } else {
    std::stringstream bytes;
    bytes << in.rdbuf();
    base::AtomicFile out(target);
    if (!out.ok() || !out.Write(bytes.str()) || !out.Commit()) reason = out.error();
  }
  if (!reason.empty()) {
    base::ShowMsg(nullptr, "模板下载失败！" + reason);
    return false;
  }
  base::ShowMsg(nullptr, "模板下载成功！\n" + target.string());
  return true;
}

}  // namespace mbtq::ledger
