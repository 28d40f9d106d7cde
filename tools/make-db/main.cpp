// make-db: builds the shipped SQLite database from SQL scripts, in one transaction, into a
// temporary file that replaces OUTPUT only when every statement succeeded.
//   make-db OUTPUT SCHEMA.sql [SEED.sql ...]

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads raw bytes in binary mode, so line endings reach SQLite unchanged.
bool ReadText(const fs::path& path, std::string* text, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  // A UTF-8 byte-order mark from an editor is no SQL.
  if (text->rfind("\xEF\xBB\xBF", 0) == 0) text->erase(0, 3);
  return true;
}

// One-based line of offset, counting the newlines before it; offsets past the end give the last
// line.
int LineAt(const std::string& text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// Runs every statement of one script; on error names the script, the line where the failing
// statement starts and SQLite's message.
bool RunScript(sqlite3* db, const fs::path& path, std::string* error) {
  std::string text;
  std::string read_error;
  if (!ReadText(path, &text, &read_error)) {
    *error = path.string() + ": " + read_error;
    return false;
  }
  const char* begin = text.c_str();
  const char* at = begin;
  const char* end = begin + text.size();
  while (at < end) {
    while (at < end && static_cast<unsigned char>(*at) <= ' ') ++at;
    if (at >= end) break;
    sqlite3_stmt* stmt = nullptr;
    const char* rest = nullptr;
    // The line is taken before prepare, so an error names where the failing statement starts.
    int line = LineAt(text, static_cast<size_t>(at - begin));
    int rc = sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &stmt, &rest);
    // OK with a null stmt means only a comment or blank text remained, so nothing runs.
    if (rc == SQLITE_OK && stmt != nullptr) {
      // Rows returned by a statement are discarded; only its completion matters.
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      *error = path.string() + ":" + std::to_string(line) + ": " + sqlite3_errmsg(db);
      sqlite3_finalize(stmt);
      return false;
    }
    sqlite3_finalize(stmt);
    // Stops when prepare did not advance, so the loop cannot repeat the same text.
    if (rest == nullptr || rest <= at) break;
    at = rest;
  }
  return true;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

// Runs all scripts inside one transaction on target, and any failure rolls back and fills error.
// The page size is set before BEGIN.
bool Build(const fs::path& target, const std::vector<fs::path>& scripts, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = target.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return false;
  }
  // A fixed page size, so the same scripts give the same bytes whatever SQLite's default.
  bool ok = Exec(db, "PRAGMA page_size=4096", error) && Exec(db, "BEGIN", error);
  for (size_t i = 0; ok && i < scripts.size(); ++i) ok = RunScript(db, scripts[i], error);
  if (ok) {
    // Autocommit being back on means a script ran COMMIT or ROLLBACK itself, which would split the
    // single transaction, so this is refused.
    if (sqlite3_get_autocommit(db)) {
      *error = "a script ended the transaction itself (BEGIN/COMMIT do not belong in it)";
      ok = false;
    } else {
      ok = Exec(db, "COMMIT", error);
    }
  }
  // Rolls back only while a transaction is still open.
  if (!ok && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    *error = target.string() + ": cannot close the database";
    ok = false;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make-db OUTPUT SCHEMA.sql [SEED.sql ...]\n");
    return 2;
  }
  fs::path output = argv[1];
  std::vector<fs::path> scripts(argv + 2, argv + argc);
  // The build writes OUTPUT.tmp after removing any leftover, so a failed run never touches OUTPUT.
  fs::path temp = output;
  temp += ".tmp";

  std::error_code ec;
  fs::remove(temp, ec);
  std::string error;
  if (!Build(temp, scripts, &error)) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "make-db: %s\n", error.c_str());
    return 1;
  }
  // fs::rename replaces an existing non-directory OUTPUT. On failure the temporary file is removed
  // and OUTPUT stays as it was.
  fs::rename(temp, output, ec);
  if (ec) {
    fs::remove(temp, ec);
    std::fprintf(stderr, "make-db: cannot replace %s: %s\n", output.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  return 0;
}
