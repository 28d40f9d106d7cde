// Helpers of the database tests: databases built in code and a capture of the error log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "temp_dir.h"

namespace mbtq::test {

// Creates a database file and runs `sql` in it; a failure fails the calling test.
void CreateDatabase(const std::filesystem::path& file, std::string_view sql);
// The repository's schema script of tax_sb.db.
std::filesystem::path RepoSchemaPath();

// Runs the process logger in a temporary folder for the lifetime of the object.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Today's log as UTF-8 ("" before the first record).
  std::string Text() const;

 private:
  TempDir dir_;
};

}  // namespace mbtq::test
