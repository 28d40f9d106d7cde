// Runs the built make-db tool the way the build does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "core/db/connection.h"
#include "db_test_util.h"

namespace mbtq::db {
namespace {

namespace fs = std::filesystem;

// Resolved from the parent of MBTQ_DIST and normalized, so the setup message prints a plain path.
fs::path ToolPath() {
  return (fs::path(MBTQ_DIST) / ".." / "tools" / "make-db" / "make-db").lexically_normal();
}

struct Outcome {
  int exit_code = -1;
  std::string output;
};

// Wraps the path in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so a'b turns into 'a'\''b'.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// Standard error is merged into the pipe, so the output holds the tool's error messages. If popen
// fails, the exit code stays -1 and the output stays empty.
Outcome RunTool(const std::vector<fs::path>& args) {
  std::string command = Quoted(ToolPath());
  for (const fs::path& arg : args) command += " " + Quoted(arg);
  command += " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[512];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  int status = pclose(pipe);
  // A tool stopped by a signal reports -1 instead of an exit code.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

class MakeDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fails fast with the expected path when the tool has not been built.
    ASSERT_TRUE(fs::exists(ToolPath())) << "build the make-db target first: " << ToolPath();
    // The schema opens with a comment line and creates a keyed code table plus a rate table.
    test::WriteFile(dir_ / "schema.sql",
                    "-- tables\nCREATE TABLE code (dm TEXT PRIMARY KEY, mc TEXT);\n"
                    "CREATE TABLE rate (dm TEXT, sl REAL);\n");
    // The first seed starts with extra bytes before its INSERT and ends a statement with a
    // trailing comment; the tool must accept both.
    test::WriteFile(dir_ / "seed" / "01_code.sql",
                    "\xEF\xBB\xBFINSERT INTO code VALUES ('10111', '印花税');\n"
                    "INSERT INTO code VALUES ('10114', '车船税'); -- trailing comment\n");
    test::WriteFile(dir_ / "seed" / "02_rate.sql", "INSERT INTO rate VALUES ('10111', 0.0005);");
  }

  // Lists the code rows as "dm=mc" sorted by dm. If the database will not open, the failure is
  // recorded and an empty list is returned.
  std::vector<std::string> Codes(const fs::path& file) {
    Connection c;
    std::string error;
    EXPECT_TRUE(c.Open(file, &error)) << error;
    std::vector<std::string> codes;
    if (!c.Connected()) return codes;
    for (const Row& row : c.Query("SELECT dm || '=' || mc FROM code ORDER BY dm").rows) {
      codes.push_back(ValueText(row[0]));
    }
    return codes;
  }

  test::TempDir dir_;
};

TEST_F(MakeDbTest, BuildsTheDatabaseFromSchemaAndSeeds) {
  fs::path out = dir_ / "dist" / "tax_sb.db";
  fs::create_directories(out.parent_path());
  Outcome run = RunTool(
      {out, dir_ / "schema.sql", dir_ / "seed" / "01_code.sql", dir_ / "seed" / "02_rate.sql"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(Codes(out), (std::vector<std::string>{"10111=印花税", "10114=车船税"}));
  // No .tmp file may remain beside the output after a successful build.
  EXPECT_FALSE(fs::exists(dir_ / "dist" / "tax_sb.db.tmp"));

  // The same scripts give the same bytes, and a rebuild replaces the file.
  fs::path again = dir_ / "dist" / "again.db";
  ASSERT_EQ(RunTool({again, dir_ / "schema.sql", dir_ / "seed" / "01_code.sql",
                     dir_ / "seed" / "02_rate.sql"})
                .exit_code,
            0);
  // Building twice from the same scripts must give byte-identical files.
  EXPECT_EQ(test::ReadFile(out), test::ReadFile(again));
  // Rebuilding with the schema alone replaces the file, so the code table ends up empty.
  ASSERT_EQ(RunTool({out, dir_ / "schema.sql"}).exit_code, 0);
  EXPECT_TRUE(Codes(out).empty());
}

TEST_F(MakeDbTest, FailsLoudlyAndKeepsTheOldFile) {
  fs::path out = dir_ / "tax_sb.db";
  ASSERT_EQ(RunTool({out, dir_ / "schema.sql", dir_ / "seed" / "01_code.sql"}).exit_code, 0);
  const std::string before = test::ReadFile(out);

  test::WriteFile(dir_ / "bad_syntax.sql",
                  "INSERT INTO code VALUES ('1', 'a');\n\nINSRT INTO code VALUES ('2', 'b');\n");
  test::WriteFile(dir_ / "bad_key.sql", "INSERT INTO code VALUES ('10111', 'again');\n");
  // A stray COMMIT must fail with a message mentioning a transaction.
  test::WriteFile(dir_ / "bad_commit.sql", "COMMIT;\n");
  struct Case {
    std::vector<fs::path> scripts;
    std::string expected;  // in the message
  };
  // The duplicate key needs 01_code.sql first, which has already inserted 10111.
  const Case cases[] = {
      {{dir_ / "schema.sql", dir_ / "bad_syntax.sql"},
       (dir_ / "bad_syntax.sql").string() + ":3: near \"INSRT\": syntax error"},
      {{dir_ / "schema.sql", dir_ / "seed" / "01_code.sql", dir_ / "bad_key.sql"},
       (dir_ / "bad_key.sql").string() + ":1: UNIQUE constraint failed: code.dm"},
      {{dir_ / "schema.sql", dir_ / "missing.sql"}, (dir_ / "missing.sql").string()},
      {{dir_ / "schema.sql", dir_ / "bad_commit.sql"}, "transaction"},
  };
  for (const Case& c : cases) {
    std::vector<fs::path> args = {out};
    args.insert(args.end(), c.scripts.begin(), c.scripts.end());
    Outcome run = RunTool(args);
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_EQ(test::ReadFile(out), before);
    EXPECT_FALSE(fs::exists(dir_ / "tax_sb.db.tmp"));
  }
  // Giving only the output path, with no scripts, must fail.
  EXPECT_NE(RunTool({out}).exit_code, 0);
}

}  // namespace
}  // namespace mbtq::db
