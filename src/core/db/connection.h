// The SQLite connection: opening an existing database file, transactions, and running
// statements with bound parameters into fully fetched results.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/sql_param.h"
#include "core/db/value.h"

struct sqlite3;

namespace mbtq::db {

// The message of an operation that finds no database to work on.
inline constexpr char kDbNotReady[] = "数据库初始化异常！";

// A database error inside the database layer. It leaves the layer only through QueryRows,
// whose callers expect query errors to reach them; every other operation turns it into a
// Boolean result and an error text.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, int code = 0)
      : std::runtime_error(message), code_(code) {}
  // SQLite's extended result code, 0 when the error is the layer's own.
  int code() const { return code_; }

 private:
  int code_;
};

// All rows of a query, fetched at once.
struct ResultSet {
  std::vector<Field> fields;
  std::vector<Row> rows;
};

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens a database file that must already exist, read-write, with foreign keys off and a
  // busy timeout. A missing, unreadable or non-SQLite file fails with the reason in `error`.
  bool Open(const std::filesystem::path& file, std::string* error = nullptr);
  // Closes the file; an open transaction is rolled back by SQLite.
  void Close();
  bool Connected() const { return db_ != nullptr; }
  const std::filesystem::path& FilePath() const { return file_; }

  bool InTransaction() const;
  // Each throws DbError on failure.
  void StartTransaction();
  void Commit();
  void Rollback();

  // Runs every statement of `sql` in order; the statements take their parameters from
  // `params` one after another, and together must use exactly all of them. Returns the rows
  // changed by the last statement. Throws DbError.
  int64_t Execute(std::string_view sql, const std::vector<base::SqlParam>& params = {});
  // Like Execute, and returns the rows of the last statement that yields columns.
  ResultSet Query(std::string_view sql, const std::vector<base::SqlParam>& params = {});

  // Text of the last error this connection met ("" after success of Open).
  const std::string& LastError() const { return last_error_; }
  sqlite3* Handle() const { return db_; }

 private:
  ResultSet Run(std::string_view sql, const std::vector<base::SqlParam>& params, bool keep_rows,
                int64_t* changes);
  [[noreturn]] void Fail(const std::string& message, int code);

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  std::string last_error_;
};

}  // namespace mbtq::db
