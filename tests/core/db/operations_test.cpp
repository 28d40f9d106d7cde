/*
 * Exercises the SQL helpers that run statements and queries through named shared datasets against
 * a database file created for each test. The fixture writes a three-row table with mixed date
 * storage into a temporary directory, opens it and captures the log so tests can check what was
 * reported. TearDown closes the database again. Tests cover ExecSql's blank, unbound and failing
 * statements, and QueryRows' text conversion of date columns, dataset filter and thrown errors.
 * They also cover SetTransaction's numeric commands, ReopenQuery and the round trip of a stored
 * password.
 */
#include "core/db/operations.h"

#include <gtest/gtest.h>

#include "core/base/base64.h"
#include "core/base/codepage.h"
#include "core/db/database.h"
#include "db_test_util.h"

namespace mbtq::db {
namespace {

namespace fs = std::filesystem;

class OperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A database left open by an earlier test is closed first, so OpenDatabase starts from this
    // test's file.
    CloseDatabase();
    file_ = dir_ / "tax_sb.db";
    // Row 2 is all NULLs. Row 3 holds a Julian day real in the DATE column and non-date text in
    // the DATETIME column, the inputs QueryRows' date formatting must handle.
    test::CreateDatabase(
        file_,
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, d DATE, dt DATETIME,"
        " ts TIMESTAMP, plain TEXT);"
        "INSERT INTO t VALUES (1, 'a', 12.5, '2024-03-05', '2024-03-05 14:30:00',"
        " '2024-03-05T14:30:00', '2024-03-05 14:30:00');"
        "INSERT INTO t VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO t VALUES (3, 'c', 1, julianday('2023-12-31'), 'not a date', '', '');");
    ASSERT_TRUE(OpenDatabase(file_));
  }
  void TearDown() override { CloseDatabase(); }

  // Counts through MainConnection directly, so a count never disturbs the datasets under test.
  int64_t Count(const std::string& where = "1=1") {
    return std::get<int64_t>(
        MainConnection()->Query("SELECT count(*) FROM t WHERE " + where).rows[0][0]);
  }

  test::TempDir dir_;
  fs::path file_;
  test::LogCapture log_;
};

// A blank or whitespace-only statement returns true and clears the error. It leaves the dataset's
// SQL, open state and rows as they were.
TEST_F(OperationsTest, ExecSqlWithABlankStatementTouchesNothing) {
  Dataset* q = qryMain();
  q->SetSql("SELECT * FROM t");
  q->Open();
  for (const char* blank : {"", "   ", " \t\r\n "}) {
    std::string error = "stale";
    EXPECT_TRUE(ExecSql(q, blank, {}, &error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->Sql(), "SELECT * FROM t");
    EXPECT_EQ(q->RecordCount(), 3u);
    // A blank statement succeeds even without a dataset.
    EXPECT_TRUE(ExecSql(nullptr, blank, {}, &error));
  }
}

// A real statement with no dataset fails with the fixed message and runs nothing, so all three
// rows remain.
TEST_F(OperationsTest, ExecSqlWithoutDataset) {
  std::string error;
  EXPECT_FALSE(ExecSql(nullptr, "delete from t", {}, &error));
  EXPECT_EQ(error, "系统异常，数据源未初始化！");
  EXPECT_EQ(Count(), 3);
}

// The name holds quotes and statement text but is bound as a parameter, so it is stored verbatim
// and the table gains exactly one row. ExecSql trims the SQL it keeps on the dataset and leaves
// the dataset closed.
TEST_F(OperationsTest, ExecSqlBindsEveryValue) {
  const std::string name = "O'Brien'); DELETE FROM t; --";
  std::string error = "stale";
  ASSERT_TRUE(ExecSql(qryMain(), "  insert into t (id, name, amount) values (?, ?, ?)  ",
                      {int64_t{4}, name, 0.1}, &error))
      << error;
  EXPECT_EQ(error, "");
  EXPECT_FALSE(qryMain()->Active());
  EXPECT_EQ(qryMain()->Sql(), "insert into t (id, name, amount) values (?, ?, ?)");
  EXPECT_EQ(Count(), 4);
  TArr_vals rows;
  ASSERT_TRUE(QueryRows(qryCodeA(), "select name, amount from t where id = ?", {int64_t{4}}, false,
                        &rows, &error));
  // QueryRows returns every cell as text, so the real 0.1 reads back as "0.1".
  EXPECT_EQ(rows, (TArr_vals{{name, "0.1"}}));
}

// Each failure returns false with the engine's message in error. It also logs the message, a bar,
// the dataset name, a space and the SQL, and leaves the dataset closed.
TEST_F(OperationsTest, ExecSqlErrorsComeBackAsTextAndReport) {
  struct Case {
    const char* sql;
    const char* message;
  };
  const Case cases[] = {
      {"insert into missing_table values (1)", "no such table: missing_table"},
      {"insert into t (id) values (1)", "UNIQUE constraint failed: t.id"},
      {"updat t set name = 'x'", "syntax error"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ExecSql(qryCodeB(), c.sql, {}, &error)) << c.sql;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(log_.Text().find(error + "|qryCodeB " + c.sql), std::string::npos) << log_.Text();
    EXPECT_FALSE(qryCodeB()->Active());
  }
  EXPECT_EQ(Count(), 3);
}

// An empty result replaces the old rows with none, clears the stale error and closes the dataset.
TEST_F(OperationsTest, QueryRowsOnAnEmptyResult) {
  TArr_vals rows = {{"old"}};
  std::string error = "stale";
  EXPECT_TRUE(
      QueryRows(qryMain(), "select * from t where id > ?", {int64_t{100}}, false, &rows, &error));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(error, "");
  EXPECT_FALSE(qryMain()->Active());
}

// Blank SQL succeeds even without a dataset. A real query without one fails with a message of its
// own and still empties rows.
TEST_F(OperationsTest, QueryRowsBlankAndWithoutDataset) {
  TArr_vals rows = {{"old"}};
  std::string error;
  EXPECT_TRUE(QueryRows(nullptr, "  ", {}, false, &rows, &error));
  EXPECT_TRUE(rows.empty());
  rows = {{"old"}};
  EXPECT_FALSE(QueryRows(nullptr, "select * from t", {}, false, &rows, &error));
  EXPECT_EQ(error, "数据库初始化异常！");
  EXPECT_TRUE(rows.empty());
}

// With keep_date_text false, columns declared DATE, DATETIME or TIMESTAMP are cut to a date, a
// real reads as a Julian day, and non-date text passes through. The TEXT column plain keeps its
// time. With true, stored values come back as they are, so the Julian real prints as a number.
TEST_F(OperationsTest, QueryRowsFormatsDateFields) {
  const std::string sql = "select id, name, amount, d, dt, ts, plain from t order by id";
  struct Case {
    bool keep_date_text;
    TArr_vals rows;
  };
  const Case cases[] = {
      {false,
       {{"1", "a", "12.5", "2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05 14:30:00"},
        {"2", "", "", "", "", "", ""},
        // A real in a date field is a Julian day; text that is no date stays as it is.
        {"3", "c", "1", "2023-12-31", "not a date", "", ""}}},
      {true,
       {{"1", "a", "12.5", "2024-03-05", "2024-03-05 14:30:00", "2024-03-05T14:30:00",
         "2024-03-05 14:30:00"},
        {"2", "", "", "", "", "", ""},
        {"3", "c", "1", "2460309.5", "not a date", "", ""}}},
  };
  for (const Case& c : cases) {
    TArr_vals rows;
    std::string error;
    ASSERT_TRUE(QueryRows(qryCodeC(), sql, {}, c.keep_date_text, &rows, &error));
    EXPECT_EQ(rows, c.rows) << "keep_date_text " << c.keep_date_text;
  }
}

// Unlike ExecSql, QueryRows throws DbError for a missing table or an unbound parameter, and the
// dataset is still closed afterwards.
TEST_F(OperationsTest, QueryRowsLetsQueryErrorsThrough) {
  TArr_vals rows;
  std::string error;
  EXPECT_THROW(QueryRows(qryMain(), "select * from nowhere", {}, false, &rows, &error), DbError);
  EXPECT_THROW(QueryRows(qryMain(), "select * from t where id = ?", {}, false, &rows, &error),
               DbError);
  EXPECT_FALSE(qryMain()->Active());
}

// With the dataset's filter switched on, the empty FilterValue on name matches only the NULL name,
// so row 2 alone comes back.
TEST_F(OperationsTest, QueryRowsReadsThroughTheDatasetFilter) {
  Dataset* q = qryCodeA();
  q->SetFilter(Filter("name", FilterValue{}));
  q->SetFiltered(true);
  TArr_vals rows;
  std::string error;
  ASSERT_TRUE(QueryRows(q, "select id, name from t", {}, false, &rows, &error));
  EXPECT_EQ(rows, (TArr_vals{{"2", ""}}));
}

// Codes 1, 2 and -1 with no transaction open leave none open and log no error.
TEST_F(OperationsTest, CommitOrRollbackWithoutTransactionDoNothing) {
  SetTransaction(1);
  SetTransaction(2);
  SetTransaction(-1);
  EXPECT_FALSE(MainConnection()->InTransaction());
  EXPECT_EQ(log_.Text().find("error"), std::string::npos) << log_.Text();
}

// Code 0 begins a transaction and code 7 rolls the delete back.
TEST_F(OperationsTest, BeginThenRollbackUndoes) {
  SetTransaction(0);
  EXPECT_TRUE(MainConnection()->InTransaction());
  ASSERT_TRUE(ExecSql(qryMain(), "delete from t", {}, nullptr));
  EXPECT_EQ(Count(), 0);
  SetTransaction(7);
  EXPECT_FALSE(MainConnection()->InTransaction());
  EXPECT_EQ(Count(), 3);
}

// A second begin inside a transaction is absorbed without error, so one rollback with code 2
// undoes both inserts.
TEST_F(OperationsTest, BeginTwiceIsOneTransaction) {
  SetTransaction(0);
  ASSERT_TRUE(ExecSql(qryMain(), "insert into t (id) values (10)", {}, nullptr));
  SetTransaction(0);
  ASSERT_TRUE(ExecSql(qryMain(), "insert into t (id) values (11)", {}, nullptr));
  SetTransaction(2);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(log_.Text().find("error"), std::string::npos) << log_.Text();
}

// Code 1 commits. The later code 2 then finds no transaction, so the row stays.
TEST_F(OperationsTest, BeginThenCommitKeeps) {
  SetTransaction(0);
  ASSERT_TRUE(ExecSql(qryMain(), "insert into t (id) values (?)", {int64_t{20}}, nullptr));
  SetTransaction(1);
  EXPECT_FALSE(MainConnection()->InTransaction());
  SetTransaction(2);
  EXPECT_EQ(Count("id = 20"), 1);
}

// With no database open, SetTransaction logs the problem instead of failing in any other way.
TEST_F(OperationsTest, TransactionWithoutDatabaseIsReported) {
  CloseDatabase();
  SetTransaction(0);
  EXPECT_NE(log_.Text().find("database is not open"), std::string::npos) << log_.Text();
}

// ReopenQuery runs the new SQL with its parameters and clears the filter, its text and the
// Filtered switch. As a result, ids 2 and 3 both show despite the old id = 1 filter.
TEST_F(OperationsTest, ReopenQueryClearsTheFilter) {
  Dataset* q = qryCodeA();
  q->SetFilter(Filter("id", int64_t{1}));
  q->SetFiltered(true);
  ASSERT_TRUE(ReopenQuery(q, "select * from t where id >= ?", {int64_t{2}}));
  EXPECT_TRUE(q->Active());
  EXPECT_FALSE(q->Filtered());
  EXPECT_TRUE(q->GetFilter().Empty());
  EXPECT_EQ(q->FilterText(), "");
  EXPECT_EQ(q->RecordCount(), 2u);
  // Switching the filter back on finds it empty.
  q->SetFiltered(true);
  EXPECT_EQ(q->RecordCount(), 2u);
}

// A failing reopen returns false, leaves the dataset closed and logs the message, dataset name and
// SQL.
TEST_F(OperationsTest, ReopenQueryReportsErrors) {
  Dataset* q = qryPzConfig();
  EXPECT_FALSE(ReopenQuery(q, "select * from nope"));
  EXPECT_FALSE(q->Active());
  EXPECT_NE(log_.Text().find("no such table: nope qryPzConfig select * from nope"),
            std::string::npos)
      << log_.Text();
}

// The enterprise table as shipped: a password of ANSI (GBK) characters is stored as Base64
// of its GBK bytes and read back unchanged.
TEST(EnterprisePasswordTest, GbkPasswordSurvivesStoreAndRead) {
  test::TempDir dir;
  std::string schema = test::ReadFile(test::RepoSchemaPath());
  ASSERT_FALSE(schema.empty()) << test::RepoSchemaPath();
  test::CreateDatabase(dir / "tax_sb.db", schema);
  ASSERT_TRUE(OpenDatabase(dir / "tax_sb.db"));

  // The code page is set before encoding, since the encoded bytes are checked against ToAnsi under
  // it.
  base::SetAnsiCodePage("GBK");
  for (const std::string password : {"税务密码１２３", "ａ＠中文Ωβ", "plain-ascii"}) {
    std::string stored = base::EncodeBase64(password);
    std::string ansi;
    ASSERT_TRUE(base::Base64Decode(stored, &ansi));
    // The stored Base64 decodes to exactly the ANSI bytes of the password.
    EXPECT_EQ(ansi, base::ToAnsi(password));
    std::string error;
    // The table is emptied for each password, so reusing qyid 1 never collides.
    ASSERT_TRUE(ExecSql(qryMain(), "delete from dj_qyxx", {}, &error)) << error;
    ASSERT_TRUE(ExecSql(qryMain(),
                        "insert into dj_qyxx (qyid, nsrsbh, sbmm, djxh) values (?, ?, ?, ?)",
                        {int64_t{1}, std::string("91330100MA27XXXX0X"), stored,
                         std::string("10113301000012345678")},
                        &error))
        << error;
    TArr_vals rows;
    ASSERT_TRUE(QueryRows(qryMain(), "select sbmm from dj_qyxx where qyid = ?", {int64_t{1}}, false,
                          &rows, &error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], stored);
    // DecodeBase64 on the value read back recovers the original password.
    EXPECT_EQ(base::DecodeBase64(rows[0][0]), password);
  }
  CloseDatabase();
}

}  // namespace
}  // namespace mbtq::db
