/*
 * Runs SQL through a Dataset. ExecSql executes a trimmed statement and reports failures, and
 * QueryRows opens a query and copies every cell out as text. SetTransaction starts, commits or
 * rolls back on the main connection, and ReopenQuery reloads a dataset with new SQL after clearing
 * its filter. ExecSql closes the dataset whether or not the statement ran, QueryRows closes it
 * after a successful read, and ReopenQuery leaves it open.
 */
#include "core/db/operations.h"

#include <exception>

#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/db/connection.h"
#include "core/db/database.h"

namespace mbtq::db {
namespace {

void SetError(std::string* error, std::string_view text) {
  if (error) error->assign(text);
}

}  // namespace

bool ExecSql(Dataset* dataset, std::string_view sql, const std::vector<base::SqlParam>& params,
             std::string* error) {
  // Blanks and control characters at both ends go, as the system trims statements.
  const std::string statement = base::Trim(sql);
  // An empty statement is a success with no error text, even when there is no dataset.
  if (statement.empty()) {
    SetError(error, "");
    return true;
  }
  if (dataset == nullptr) {
    SetError(error, "系统异常，数据源未初始化！");
    return false;
  }
  bool ok = true;
  try {
    dataset->SetSql(statement, params);
    dataset->Execute();
    SetError(error, "");
  } catch (const std::exception& e) {
    ok = false;
    SetError(error, e.what());
    base::ReportError(std::string(e.what()) + "|" + dataset->Name() + " " + statement);
  }
  // Runs after both success and failure, so the dataset is closed either way.
  dataset->Close();
  return ok;
}

// The output rows are cleared first; exceptions from SetSql or Open are not caught here and reach
// the caller.
bool QueryRows(Dataset* dataset, std::string_view sql, const std::vector<base::SqlParam>& params,
               bool keep_date_text, TArr_vals* rows, std::string* error) {
  if (rows) rows->clear();
  const std::string query = base::Trim(sql);
  if (query.empty()) return true;
  if (dataset == nullptr) {
    SetError(error, kDbNotReady);
    return false;
  }
  dataset->SetSql(query, params);
  dataset->Open();
  SetError(error, "");
  const std::vector<Field>& fields = dataset->Fields();
  if (rows) {
    rows->reserve(dataset->RecordCount());
    for (size_t r = 0; r < dataset->RecordCount(); ++r) {
      const Row& record = dataset->Record(r);
      Row_vals texts;
      texts.reserve(fields.size());
      // Each row keeps at most one text per field, so a record shorter than the field list gives a
      // shorter row.
      for (size_t c = 0; c < fields.size() && c < record.size(); ++c) {
        const Value& cell = record[c];
        // Date fields are rewritten through DateText unless keep_date_text is set; NULL cells keep
        // whatever text ValueText gives them.
        if (fields[c].is_date && !keep_date_text && !IsNull(cell)) {
          // A value that is no date keeps its text rather than becoming a made-up day.
          std::optional<Date> day = ValueDate(cell);
          texts.push_back(day ? DateText(*day) : ValueText(cell));
        } else {
          texts.push_back(ValueText(cell));
        }
      }
      rows->push_back(std::move(texts));
    }
  }
  dataset->Close();
  return true;
}

// Mode 0 starts a transaction if none is open, 1 commits an open one, and any other value rolls
// back an open one; errors are reported, not thrown.
void SetTransaction(int mode) {
  try {
    Connection* connection = MainConnection();
    if (connection == nullptr) throw DbError("database is not open");
    if (mode == 0) {
      if (!connection->InTransaction()) connection->StartTransaction();
    } else if (mode == 1) {
      if (connection->InTransaction()) connection->Commit();
    } else if (connection->InTransaction()) {
      connection->Rollback();
    }
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
}

bool ReopenQuery(Dataset* dataset, std::string_view sql,
                 const std::vector<base::SqlParam>& params) {
  if (dataset == nullptr) {
    base::ReportError("系统异常，数据源未初始化！ " + std::string(sql));
    return false;
  }
  try {
    dataset->Close();
    // Filtering is switched off and cleared before the new SQL, so the reopened result is
    // unfiltered.
    dataset->SetFiltered(false);
    dataset->ClearFilter();
    dataset->SetSql(std::string(sql), params);
    dataset->Open();
    return true;
  } catch (const std::exception& e) {
    base::ReportError(std::string(e.what()) + " " + dataset->Name() + " " + std::string(sql));
    return false;
  }
}

}  // namespace mbtq::db
