// The generic statement and query operations every window reaches the database through.
// Values always travel as bound parameters. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/sql_param.h"
#include "core/db/dataset.h"

namespace mbtq::db {

// A query result as texts: one Row_vals per record, one text per column in query order.
using Row_vals = std::vector<std::string>;
using TArr_vals = std::vector<Row_vals>;

// Runs a statement through `dataset`, which is left closed holding the statement. A blank
// statement succeeds without touching the dataset. Errors come back as false with their
// text and are reported to the log; nothing is thrown.
bool ExecSql(Dataset* dataset, std::string_view sql, const std::vector<base::SqlParam>& params,
             std::string* error);

// Runs a query through `dataset` and returns its records (as the dataset's filter lets them
// through) as texts: NULL gives "", a date field gives "yyyy-mm-dd", or its stored text
// when `keep_date_text`. A blank query gives true and no rows; a missing dataset false and
// "数据库初始化异常！". Database errors of the query itself are not caught: they reach the
// caller as DbError.
bool QueryRows(Dataset* dataset, std::string_view sql, const std::vector<base::SqlParam>& params,
               bool keep_date_text, TArr_vals* rows, std::string* error);

// Mode 0 starts a transaction unless one is active, 1 commits an active one, any other mode
// rolls an active one back. Failures are reported and ignored.
void SetTransaction(int mode);

// Closes the dataset, switches its filter off and clears it, and opens it on the new query.
// Failures are reported and give false.
bool ReopenQuery(Dataset* dataset, std::string_view sql,
                 const std::vector<base::SqlParam>& params = {});

}  // namespace mbtq::db
