/*
 * Sends the last generated filing to the bureau and records what an accepted upload leaves behind.
 * UploadFiling checks the rows, builds the request and sends it through the injected sender or the
 * bureau service. Only after acceptance does it stamp the rows listed at generation through
 * MarkRowsFiled, in batches inside one transaction, and, for a periodic filing with a sheet on
 * screen, save that sheet as xlsx in the saved-copies folder. A failure after acceptance is
 * reported and shown but still returns true. The wait message is cleared on each return.
 */
#include "core/ledger/filing_upload.h"

#include <algorithm>
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/ui_port.h"
#include "core/bureau/services.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/ledger/filing_request.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "core/workbook/copies/saved_copies.h"

namespace mbtq::ledger {
namespace {

// Keeps each statement well below SQLite's limit of bound values.
constexpr size_t kUuidsPerStatement = 500;

// The sender used when UploadInput::send is empty; the bureau service fills `error` on failure.
bool Send(const std::string& body, std::string* error) {
  return bureau::UploadCollectedData(kFilingSbxmdm, "", body, error);
}

// The parent folder is created first; if that fails, the filesystem's message is returned and
// nothing is written.
bool SaveSheet(const sheet::Workbook& book, const std::filesystem::path& file, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  return sheet::SaveXlsx(book, file, error);
}

}  // namespace

std::filesystem::path SavedSheetPath(const std::filesystem::path& saved_dir,
                                     const std::string& sssq_q, const std::string& sssq_z) {
  return workbook::CopiesFolder(saved_dir, kFilingSavedTitle, sssq_q, sssq_z) / "save.xlsx";
}

bool MarkRowsFiled(const std::vector<std::string>& uuids, const std::string& sssq_q,
                   const std::string& sssq_z, std::string* error) {
  // An empty list succeeds at once and opens no transaction.
  if (uuids.empty()) return true;
  db::SetTransaction(0);
  // Batches of 500: for example, 1200 uuids give three statements over indices 0–499, 500–999 and
  // 1000–1199.
  for (size_t start = 0; start < uuids.size(); start += kUuidsPerStatement) {
    const size_t end = std::min(uuids.size(), start + kUuidsPerStatement);
    std::string sql =
        "update SB_CXS_YHSLFSYXX set sbrq=datetime('now', 'localtime'),sssq_q=?,sssq_z=? "
        "where uuid in(";
    // The period is bound first, matching the two placeholders before the in-list.
    std::vector<base::SqlParam> params{sssq_q, sssq_z};
    for (size_t i = start; i < end; ++i) {
      sql += i == start ? "?" : ",?";
      params.emplace_back(uuids[i]);
    }
    sql += ")";
    // A failed statement calls SetTransaction(2) and returns at once, so later batches never run;
    // SetTransaction(1) is reached only after every batch succeeds.
    if (!db::ExecSql(db::qryMain(), sql, params, error)) {
      db::SetTransaction(2);
      return false;
    }
  }
  db::SetTransaction(1);
  return true;
}

bool UploadFiling(const LedgerState& state, const UploadInput& input) {
  base::Ui().ShowWaitMsg("正在校验数据，请等待...");
  const base::Json& rows = state.FilingDetails;
  // A refusal is shown and nothing is sent.
  if (const auto refusal = CheckUploadRows(rows, state.FilingByPeriod, state.SubItemRow)) {
    base::ShowMsg(nullptr, *refusal);
    base::Ui().ShowWaitMsg("");
    return false;
  }
  base::Ui().ShowWaitMsg("正在上传数据，请等待...");
  const TRsbinfo& filing = state.CurrentFiling;
  const base::Json inner =
      BuildFilingLists(rows, filing.aSssq_q, filing.aSssq_z, input.client_version);
  const std::string body = BuildFilingRequest(inner, filing.aSssq_q, filing.aSssq_z);
  std::string error;
  // An injected `send` replaces the bureau service.
  const bool sent = input.send ? input.send(body, &error) : Send(body, &error);
  if (!sent) {
    base::ShowMsg(nullptr, error);
    base::Ui().ShowWaitMsg("");
    return false;
  }
  // The count shown is the size of the built request's sbxxList, not the ledger row count.
  base::ShowMsg(nullptr,
                "数据上传成功！共  " + std::to_string(inner["sbxxList"].size()) + " 条数据");
  std::string mark_error;
  // Stamps state.FilingUuids, the rows recorded at generation, with the filing's own period.
  if (!MarkRowsFiled(state.FilingUuids, filing.aSssq_q, filing.aSssq_z, &mark_error)) {
    // The bureau has the data: the clerk must know the ledger still shows them unfiled.
    base::ReportError("数据已上传，但本地台账标记失败：" + mark_error);
    base::ShowMsg(nullptr, "数据已上传，但本地台账标记失败：" + mark_error);
  }
  // The sheet is saved only for a periodic filing that has a sheet on screen.
  if (state.FilingByPeriod && input.shown != nullptr) {
    const auto file = SavedSheetPath(input.saved_dir, filing.aSssq_q, filing.aSssq_z);
    std::string save_error;
    if (!SaveSheet(*input.shown, file, &save_error)) {
      base::ReportError("数据已上传，但采集表保存失败：" + save_error);
      base::ShowMsg(nullptr, "数据已上传，但采集表保存失败：" + save_error);
    }
  }
  base::Ui().ShowWaitMsg("");
  return true;
}

}  // namespace mbtq::ledger
