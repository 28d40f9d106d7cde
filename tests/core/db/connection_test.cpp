/*
 * Exercises Connection against small SQLite files built by a fixture. It covers opening and
 * closing, refusal of missing, non-database and directory paths, typed query results with declared
 * column types, bound parameters spread over several statements, errors reported through DbError
 * and LastError, and transactions. Each fixture test gets a fresh temporary folder with table t
 * holding one row and a child table referencing it, so tests can insert, delete and count without
 * affecting one another.
 */
#include "core/db/connection.h"

#include <gtest/gtest.h>

#include "db_test_util.h"

namespace mbtq::db {
namespace {

namespace fs = std::filesystem;

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "t.db";
    // Row id 1 exists from the start; the duplicate-key, rollback and count checks below depend on
    // it.
    test::CreateDatabase(file_,
                         "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, d DATE, amount REAL);"
                         "CREATE TABLE child (id INTEGER REFERENCES t(id));"
                         "INSERT INTO t VALUES (1, 'a', '2024-01-02', 1.5);");
  }

  test::TempDir dir_;
  fs::path file_;
};

TEST_F(ConnectionTest, OpensAnExistingFile) {
  Connection c;
  // The error string starts non-empty to show that a successful Open clears it.
  std::string error = "stale";
  ASSERT_TRUE(c.Open(file_, &error)) << error;
  EXPECT_TRUE(c.Connected());
  EXPECT_EQ(error, "");
  EXPECT_EQ(c.FilePath(), file_);
  EXPECT_FALSE(c.InTransaction());
  // Foreign keys are off: a dangling reference is accepted.
  EXPECT_NO_THROW(c.Execute("INSERT INTO child VALUES (99)"));
  c.Close();
  EXPECT_FALSE(c.Connected());
}

TEST_F(ConnectionTest, RefusesFilesThatAreNoDatabase) {
  // A 4096-byte text file and a directory named like a database each draw a SQLite refusal, which
  // the cases tell apart by reason.
  test::WriteFile(dir_ / "text.db", std::string(4096, 'x'));
  fs::create_directories(dir_ / "folder.db");
  struct Case {
    fs::path file;
    const char* reason;
  };
  const Case cases[] = {
      {dir_ / "missing.db", "unable to open database file"},
      {dir_ / "text.db", "file is not a database"},
      {dir_ / "folder.db", "unable to open database file"},
  };
  for (const Case& c : cases) {
    Connection connection;
    std::string error;
    EXPECT_FALSE(connection.Open(c.file, &error)) << c.file;
    EXPECT_FALSE(connection.Connected());
    // The message must carry both SQLite's reason and the path, and LastError must hold the same
    // text.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
    EXPECT_EQ(connection.LastError(), error);
  }
  // Opening never creates the file.
  EXPECT_FALSE(fs::exists(dir_ / "missing.db"));
}

TEST_F(ConnectionTest, QueryFetchesTypedCellsAndDeclaredTypes) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  // The concatenated column has no declared type, so it is not a date even though it is built from
  // the DATE column d; the literal NULL comes back as a null Value.
  ResultSet result = c.Query("SELECT id, name, d, amount, d || '' AS expr, NULL FROM t");
  ASSERT_EQ(result.fields.size(), 6u);
  EXPECT_EQ(result.fields[0].name, "id");
  EXPECT_EQ(result.fields[2].declared_type, "DATE");
  EXPECT_TRUE(result.fields[2].is_date);
  EXPECT_FALSE(result.fields[1].is_date);
  EXPECT_EQ(result.fields[4].declared_type, "");
  EXPECT_FALSE(result.fields[4].is_date);
  ASSERT_EQ(result.rows.size(), 1u);
  const Row& row = result.rows[0];
  EXPECT_EQ(std::get<int64_t>(row[0]), 1);
  EXPECT_EQ(std::get<std::string>(row[1]), "a");
  EXPECT_EQ(std::get<double>(row[3]), 1.5);
  EXPECT_TRUE(IsNull(row[5]));
}

TEST_F(ConnectionTest, ParametersAreBoundNotSpliced) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  // This value would end the statement if pasted into the SQL. Reading it back unchanged, with the
  // table still counting two rows, shows it was bound.
  const std::string hostile = "x'); DROP TABLE t; --";
  EXPECT_EQ(
      c.Execute("INSERT INTO t (id, name, amount) VALUES (?, ?, ?)", {int64_t{2}, hostile, 2.25}),
      1);
  ResultSet result = c.Query("SELECT name, amount, d FROM t WHERE id = ?", {int64_t{2}});
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(result.rows[0][0]), hostile);
  EXPECT_EQ(std::get<double>(result.rows[0][1]), 2.25);
  EXPECT_TRUE(IsNull(result.rows[0][2]));
  EXPECT_EQ(c.Query("SELECT count(*) FROM t").rows[0][0], Value{int64_t{2}});
}

TEST_F(ConnectionTest, SeveralStatementsTakeParametersInTurn) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  // Five parameters are consumed in order across three statements: two by the insert, two by the
  // update and one by the select. Comments between statements are skipped, and the rows returned
  // are those of the final select.
  ResultSet result = c.Query(
      "INSERT INTO t (id, name) VALUES (?, ?); -- first\n"
      "UPDATE t SET name = ? WHERE id = ?;\n"
      "SELECT name FROM t WHERE id = ?; /* trailing comment */",
      {int64_t{5}, std::string("five"), std::string("FIVE"), int64_t{5}, int64_t{5}});
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(result.rows[0][0]), "FIVE");
}

TEST_F(ConnectionTest, ParameterCountMismatchFailsBeforeRunning) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  struct Case {
    const char* sql;
    std::vector<base::SqlParam> params;
  };
  // The cases are too few parameters, too many, parameters for SQL with no placeholder, and
  // parameters for empty SQL; each must throw with LastError mentioning a parameter.
  const Case cases[] = {
      {"INSERT INTO t (id, name) VALUES (?, ?)", {int64_t{7}}},
      {"INSERT INTO t (id, name) VALUES (?, ?)", {int64_t{7}, std::string("a"), std::string("b")}},
      {"INSERT INTO t (id) VALUES (7)", {int64_t{7}}},
      {"", {int64_t{7}}},
  };
  for (const Case& k : cases) {
    EXPECT_THROW(c.Execute(k.sql, k.params), DbError) << k.sql;
    EXPECT_NE(c.LastError().find("parameter"), std::string::npos) << c.LastError();
  }
  // No row 7 exists afterwards, so none of the failing cases ran its insert.
  EXPECT_EQ(c.Query("SELECT count(*) FROM t WHERE id = 7").rows[0][0], Value{int64_t{0}});
}

TEST_F(ConnectionTest, ErrorsCarrySqliteMessageAndCode) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  try {
    // Id 1 is already in t from the fixture, so this insert breaks the primary key.
    c.Execute("INSERT INTO t (id) VALUES (1)");
    FAIL() << "a duplicate key must fail";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed: t.id"), std::string::npos);
    // The error also carries a non-zero result code.
    EXPECT_NE(e.code(), 0);
    EXPECT_EQ(c.LastError(), e.what());
  }
  EXPECT_THROW(c.Query("SELECT * FROM nowhere"), DbError);
}

TEST_F(ConnectionTest, TransactionsFollowSqlite) {
  Connection c;
  ASSERT_TRUE(c.Open(file_));
  c.StartTransaction();
  EXPECT_TRUE(c.InTransaction());
  // The delete is undone by Rollback, so the count below is the fixture's single row.
  c.Execute("DELETE FROM t");
  c.Rollback();
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(c.Query("SELECT count(*) FROM t").rows[0][0], Value{int64_t{1}});
  // After the rollback no transaction is open, so Commit throws.
  EXPECT_THROW(c.Commit(), DbError);
}

TEST(ConnectionClosedTest, StatementsWithoutAFileFail) {
  // A Connection that was never opened reports no transaction and throws on any statement.
  Connection c;
  EXPECT_FALSE(c.InTransaction());
  EXPECT_THROW(c.Execute("SELECT 1"), DbError);
  EXPECT_THROW(c.Query("SELECT 1"), DbError);
}

}  // namespace
}  // namespace mbtq::db
