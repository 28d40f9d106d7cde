/*
 * Wraps one SQLite handle. Open checks that the file really is a database. Execute and Query both
 * go through Run, which prepares each statement of a text in turn, binds parameters from one
 * shared list, steps each statement to its end, and keeps rows only when asked. Every failure
 * there passes through Fail, which stores the text in last_error_ before throwing DbError, so
 * LastError holds the message even when the exception is caught elsewhere.
 */
#include "core/db/connection.h"

#include <sqlite3.h>

#include <memory>

namespace mbtq::db {
namespace {

// SQLite retries on a locked database for up to five seconds before returning a busy error.
constexpr int kBusyTimeoutMs = 5000;

// Lets a unique_ptr finalize a prepared statement on every exit from Run, including the throws
// from Fail.
struct StmtCloser {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// True when only blanks, semicolons and comments are left, so the statement just prepared
// is the last one of the text.
bool OnlyBlanksLeft(const char* at, const char* end) {
  while (at < end) {
    char c = *at;
    // Every byte at or below space counts as blank, so control characters are skipped like spaces.
    if (static_cast<unsigned char>(c) <= ' ' || c == ';') {
      ++at;
    } else if (c == '-' && at + 1 < end && at[1] == '-') {
      while (at < end && *at != '\n') ++at;
    } else if (c == '/' && at + 1 < end && at[1] == '*') {
      at += 2;
      while (at + 1 < end && !(at[0] == '*' && at[1] == '/')) ++at;
      // A block comment with no closing mark runs to the end of the text.
      at = at + 1 < end ? at + 2 : end;
    } else {
      return false;
    }
  }
  return true;
}

int Bind(sqlite3_stmt* stmt, int index, const base::SqlParam& param) {
  if (const auto* i = std::get_if<int64_t>(&param)) return sqlite3_bind_int64(stmt, index, *i);
  if (const auto* d = std::get_if<double>(&param)) return sqlite3_bind_double(stmt, index, *d);
  if (const auto* s = std::get_if<std::string>(&param)) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
    // parameter string afterwards.
    return sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  // Any other alternative of the parameter binds as NULL.
  return sqlite3_bind_null(stmt, index);
}

Value ReadColumn(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Value{static_cast<int64_t>(sqlite3_column_int64(stmt, column))};
    case SQLITE_FLOAT:
      return Value{sqlite3_column_double(stmt, column)};
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      int size = sqlite3_column_bytes(stmt, column);
      // A null text pointer yields an empty string. The length comes from sqlite3_column_bytes, so
      // the text is not cut at an embedded zero byte.
      return Value{std::string(text ? text : "", text ? static_cast<size_t>(size) : 0)};
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
      int size = sqlite3_column_bytes(stmt, column);
      return Value{bytes ? Blob(bytes, bytes + size) : Blob()};
    }
    default:
      return Value{};
  }
}

std::vector<Field> ReadFields(sqlite3_stmt* stmt) {
  std::vector<Field> fields;
  int count = sqlite3_column_count(stmt);
  fields.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* type = sqlite3_column_decltype(stmt, i);
    // Expression columns have no declared type, so declared_type is empty and is_date is judged
    // from that empty text.
    Field field{name ? name : "", type ? type : "", false};
    field.is_date = IsDateType(field.declared_type);
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace

Connection::~Connection() { Close(); }

bool Connection::Open(const std::filesystem::path& file, std::string* error) {
  Close();
  file_ = file;
  last_error_.clear();
  sqlite3* db = nullptr;
  // No SQLITE_OPEN_CREATE: the program ships its database and must not start on an empty one.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // Without a handle, the message comes from the result code alone. sqlite3_close accepts the
    // null handle.
    last_error_ = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " + file.string();
    sqlite3_close(db);
    if (error) *error = last_error_;
    return false;
  }
  db_ = db;
  // Extended codes give DbError::code the finer reason, not just the primary code.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    Execute("PRAGMA foreign_keys=OFF");
    // Opening is lazy; reading the schema is what finds a file that is no database.
    Query("SELECT count(*) FROM sqlite_master");
  } catch (const DbError& e) {
    // The file name is appended so the message says which file failed.
    std::string message = std::string(e.what()) + ": " + file.string();
    Close();
    last_error_ = message;
    if (error) *error = message;
    return false;
  }
  if (error) error->clear();
  return true;
}

void Connection::Close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// SQLite reports autocommit off exactly while a BEGIN is open.
bool Connection::InTransaction() const { return db_ != nullptr && !sqlite3_get_autocommit(db_); }

void Connection::StartTransaction() { Execute("BEGIN"); }
void Connection::Commit() { Execute("COMMIT"); }
void Connection::Rollback() { Execute("ROLLBACK"); }

int64_t Connection::Execute(std::string_view sql, const std::vector<base::SqlParam>& params) {
  int64_t changes = 0;
  // Rows are not kept. After the call, changes holds the count of the last statement run.
  Run(sql, params, false, &changes);
  return changes;
}

ResultSet Connection::Query(std::string_view sql, const std::vector<base::SqlParam>& params) {
  return Run(sql, params, true, nullptr);
}

void Connection::Fail(const std::string& message, int code) {
  last_error_ = message;
  throw DbError(message, code);
}

ResultSet Connection::Run(std::string_view sql, const std::vector<base::SqlParam>& params,
                          bool keep_rows, int64_t* changes) {
  if (db_ == nullptr) Fail("database is not open", 0);
  ResultSet result;
  const char* at = sql.data();
  const char* end = sql.data() + sql.size();
  size_t next_param = 0;
  while (at < end) {
    sqlite3_stmt* raw = nullptr;
    const char* rest = nullptr;
    // Only the first statement of the remaining text is prepared; rest points just past it.
    int rc = sqlite3_prepare_v2(db_, at, static_cast<int>(end - at), &raw, &rest);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) Fail(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
    at = rest != nullptr ? rest : end;
    if (!stmt) continue;  // only blanks or a comment were left

    size_t needed = static_cast<size_t>(sqlite3_bind_parameter_count(stmt.get()));
    size_t remaining = params.size() - next_param;
    // Parameters are consumed in order across statements, and the last statement must use exactly
    // what remains. For example, statements with 1 and 2 placeholders need exactly 3 params: the
    // first takes 1 of 3, the last takes the remaining 2.
    if (needed > remaining || (OnlyBlanksLeft(at, end) && needed != remaining)) {
      Fail("SQL parameter count mismatch: the statement uses " + std::to_string(needed) + ", " +
               std::to_string(remaining) + " given",
           0);
    }
    // SQLite numbers parameters from 1.
    for (size_t i = 1; i <= needed; ++i) {
      if (Bind(stmt.get(), static_cast<int>(i), params[next_param++]) != SQLITE_OK) {
        Fail(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
      }
    }

    // Statements without result columns, such as INSERT, are stepped but never collected.
    bool collect = keep_rows && sqlite3_column_count(stmt.get()) > 0;
    ResultSet current;
    if (collect) current.fields = ReadFields(stmt.get());
    size_t columns = current.fields.size();
    // Stepping runs the statement to completion even when its rows are thrown away.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      if (!collect) continue;
      Row row;
      row.reserve(columns);
      for (size_t c = 0; c < columns; ++c)
        row.push_back(ReadColumn(stmt.get(), static_cast<int>(c)));
      current.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) Fail(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_));
    // Each statement that yields columns replaces the earlier result, so the last such statement
    // wins.
    if (collect) result = std::move(current);
    // sqlite3_changes64 reports the most recent INSERT, UPDATE or DELETE on this connection.
    if (changes) *changes = sqlite3_changes64(db_);
  }
  // Reached with leftover parameters only when no statement checked the remainder, e.g. an empty
  // or comment-only text given one parameter.
  if (next_param != params.size()) {
    Fail("SQL parameter count mismatch: " + std::to_string(params.size() - next_param) +
             " parameters left unused",
         0);
  }
  return result;
}

}  // namespace mbtq::db
