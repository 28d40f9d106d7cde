/*
 * Implements the test helpers: building a SQLite file directly through the C API, locating the
 * repository schema, and reading back the process log.
 */
#include "db_test_util.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/base/codepage.h"
#include "core/base/log.h"

namespace mbtq::test {

void CreateDatabase(const std::filesystem::path& file, std::string_view sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  char* message = nullptr;
  std::string text(sql);
  int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
  // The message is copied before sqlite3_free releases it. The database is closed before the
  // assertion, so a failing script leaves no handle open.
  std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << error;
}

std::filesystem::path RepoSchemaPath() {
  // The test data folder need not exist, so the path is shortened before it is used.
  return (std::filesystem::path(MBTQ_TEST_DATA) / ".." / ".." / "data" / "db" / "schema.sql")
      .lexically_normal();
}

LogCapture::LogCapture() { base::StartProcessLogger(dir_.path(), "test_db"); }

LogCapture::~LogCapture() { base::StopProcessLogger(); }

std::string LogCapture::Text() const {
  base::Logger* logger = base::ProcessLogger();
  // With no logger running the text is empty.
  if (logger == nullptr) return {};
  // The log file's bytes go through FromAnsi, so tests search UTF-8 text.
  return base::FromAnsi(ReadFile(logger->CurrentFile()));
}

}  // namespace mbtq::test
