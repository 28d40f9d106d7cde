/*
 * Tests Dataset, a named query over a Connection that keeps its fetched rows in memory. It covers
 * opening and closing, field lookup, navigation with First, Next and Eof, client-side filters
 * built with Filter, Locate, changes of SQL and parameters, and Execute. The fixture fills table
 * pm with four rows in a known rowid order and points the dataset at it. VisibleCodes walks the
 * current view, so its result reflects whichever filter is active.
 */
#include "core/db/dataset.h"

#include <gtest/gtest.h>

#include "db_test_util.h"

namespace mbtq::db {
namespace {

class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 2 and 4 share one SWJG_DM, and row 4 has a NULL rate and date. The rates 0.0005, 0.0003
    // and 300 give the comparison filters known answers.
    test::CreateDatabase(dir_ / "t.db",
                         "CREATE TABLE pm (ZSPM_DM TEXT, SWJG_DM TEXT, SL_1 REAL, YXQQ DATE);"
                         "INSERT INTO pm VALUES ('101110200', '13300000000', 0.0005, '2022-07-01');"
                         "INSERT INTO pm VALUES ('101110200', '13301000000', 0.0003, '2023-01-01');"
                         "INSERT INTO pm VALUES ('101140101', '13300000000', 300, '2022-07-01');"
                         "INSERT INTO pm VALUES ('101140102', '13301000000', NULL, NULL);");
    ASSERT_TRUE(connection_.Open(dir_ / "t.db"));
    // Ordering by rowid keeps records in insertion order, which the RecNo checks rely on.
    dataset_.SetSql("SELECT * FROM pm ORDER BY rowid");
  }

  std::vector<std::string> VisibleCodes() {
    std::vector<std::string> codes;
    // First, then Next until Eof, visits only the records the current filter lets through.
    for (dataset_.First(); !dataset_.Eof(); dataset_.Next()) {
      codes.push_back(dataset_.FieldText("ZSPM_DM") + "/" + dataset_.FieldText("SWJG_DM"));
    }
    return codes;
  }

  test::TempDir dir_;
  Connection connection_;
  Dataset dataset_{"qryCodeA", &connection_};
};

TEST_F(DatasetTest, OpenFetchesAllRecordsWithFieldDescriptions) {
  EXPECT_EQ(dataset_.Name(), "qryCodeA");
  EXPECT_FALSE(dataset_.Active());
  dataset_.Open();
  EXPECT_TRUE(dataset_.Active());
  ASSERT_EQ(dataset_.Fields().size(), 4u);
  EXPECT_TRUE(dataset_.Fields()[3].is_date);
  // Lookup ignores case and gives -1 for an unknown name.
  EXPECT_EQ(dataset_.FieldIndex("swjg_dm"), 1);
  EXPECT_EQ(dataset_.FieldIndex("nope"), -1);
  EXPECT_EQ(dataset_.RecordCount(), 4u);
  EXPECT_EQ(VisibleCodes(),
            (std::vector<std::string>{"101110200/13300000000", "101110200/13301000000",
                                      "101140101/13300000000", "101140102/13301000000"}));
}

TEST_F(DatasetTest, CurrentRecordErrors) {
  dataset_.Open();
  EXPECT_THROW(dataset_.FieldByName("NOPE"), DbError);
  dataset_.First();
  while (!dataset_.Eof()) dataset_.Next();
  // Past the last record there is no current record, so even a real field name throws.
  EXPECT_THROW(dataset_.FieldByName("ZSPM_DM"), DbError);
}

TEST_F(DatasetTest, FilterAppliesOnlyWhenFiltered) {
  dataset_.Open();
  dataset_.SetFilter(Filter("ZSPM_DM", "101110200").And("SWJG_DM", "13301000000"));
  // Setting a filter changes nothing until SetFiltered(true).
  EXPECT_EQ(dataset_.RecordCount(), 4u);
  dataset_.SetFiltered(true);
  EXPECT_EQ(VisibleCodes(), std::vector<std::string>{"101110200/13301000000"});
  EXPECT_EQ(dataset_.FilterText(), "ZSPM_DM='101110200' AND SWJG_DM='13301000000'");
  // AllRecords still holds all four rows behind the filter.
  EXPECT_EQ(dataset_.AllRecords().size(), 4u);

  // Rates above 0.0004 are 0.0005 and 300, and the empty FilterValue matches row 4's NULL, giving
  // three rows.
  dataset_.SetFilter(Filter("SL_1", FilterOp::kGreater, 0.0004).Or("SL_1", FilterValue{}));
  EXPECT_EQ(VisibleCodes(),
            (std::vector<std::string>{"101110200/13300000000", "101140101/13300000000",
                                      "101140102/13301000000"}));
  // Replacing the filter while filtered takes effect at once. Rows 1 and 3 start before 2023,
  // while row 4's NULL date does not match.
  dataset_.SetFilter(Filter("YXQQ", FilterOp::kLess, Date{2023, 1, 1}));
  EXPECT_EQ(dataset_.RecordCount(), 2u);

  dataset_.SetFiltered(false);
  EXPECT_EQ(dataset_.RecordCount(), 4u);
}

TEST_F(DatasetTest, FilterSurvivesReopen) {
  // A filter set before Open applies on the first fetch and again after Close and reopen; rows 3
  // and 4 match the prefix.
  dataset_.SetFilter(Filter("ZSPM_DM", FilterOp::kLike, "10114%"));
  dataset_.SetFiltered(true);
  dataset_.Open();
  EXPECT_EQ(dataset_.RecordCount(), 2u);
  dataset_.Close();
  EXPECT_EQ(dataset_.RecordCount(), 0u);
  dataset_.Open();
  EXPECT_EQ(dataset_.RecordCount(), 2u);
}

TEST_F(DatasetTest, FilterOnAMissingFieldHidesAllAndIsReported) {
  test::LogCapture log;
  dataset_.Open();
  // A misspelt field gives no rows instead of throwing, and the log line joins the message with
  // the dataset name and the filter text.
  dataset_.SetFilter(Filter("ZSZM_DM", "x"));
  dataset_.SetFiltered(true);
  EXPECT_EQ(dataset_.RecordCount(), 0u);
  EXPECT_NE(log.Text().find("Field 'ZSZM_DM' not found|qryCodeA ZSZM_DM='x'"), std::string::npos)
      << log.Text();
}

TEST_F(DatasetTest, LocateMovesToTheFirstVisibleMatch) {
  dataset_.Open();
  EXPECT_TRUE(dataset_.Locate("SWJG_DM", "13301000000"));
  // RecNo counts from zero, so the second row is 1.
  EXPECT_EQ(dataset_.RecNo(), 1u);
  EXPECT_EQ(dataset_.FieldText("SL_1"), "0.0003");
  EXPECT_TRUE(
      dataset_.Locate(Filter("ZSPM_DM", FilterOp::kLike, "10114%").And("SL_1", FilterValue{})));
  // Only row 4 has the prefix together with a NULL rate, and it is record 3.
  EXPECT_EQ(dataset_.RecNo(), 3u);
  // No match keeps the position.
  EXPECT_FALSE(dataset_.Locate("ZSPM_DM", "999"));
  EXPECT_EQ(dataset_.RecNo(), 3u);
  // Only visible records are searched.
  dataset_.SetFilter(Filter("SWJG_DM", "13300000000"));
  dataset_.SetFiltered(true);
  EXPECT_FALSE(dataset_.Locate("ZSPM_DM", "101140102"));
  EXPECT_TRUE(dataset_.Locate("ZSPM_DM", "101140101"));
  // RecNo counts within the filtered view: of the passing rows 1 and 3, row 3 sits at position 1.
  EXPECT_EQ(dataset_.RecNo(), 1u);
}

TEST_F(DatasetTest, ChangingTheQueryCloses) {
  dataset_.Open();
  // Changing the SQL or its parameters closes the dataset. The next Open runs the new query, which
  // matches rows 1 and 3.
  dataset_.SetSql("SELECT ZSPM_DM FROM pm WHERE SWJG_DM = ?", {std::string("13300000000")});
  EXPECT_FALSE(dataset_.Active());
  dataset_.Open();
  EXPECT_EQ(dataset_.RecordCount(), 2u);
  EXPECT_EQ(dataset_.Params().size(), 1u);
}

TEST_F(DatasetTest, OpenErrorsLeaveItClosed) {
  dataset_.Open();
  dataset_.SetSql("SELECT * FROM nowhere");
  EXPECT_THROW(dataset_.Open(), DbError);
  EXPECT_FALSE(dataset_.Active());
  EXPECT_EQ(dataset_.RecordCount(), 0u);
  // A dataset with no connection throws on both Open and Execute.
  Dataset unbound("qryX", nullptr);
  unbound.SetSql("SELECT 1");
  EXPECT_THROW(unbound.Open(), DbError);
  EXPECT_THROW(unbound.Execute(), DbError);
}

TEST_F(DatasetTest, ExecuteLeavesItClosed) {
  dataset_.SetSql("DELETE FROM pm WHERE SWJG_DM = ?", {std::string("13301000000")});
  // Execute returns the rows affected, here 2, and leaves the dataset closed.
  EXPECT_EQ(dataset_.Execute(), 2);
  EXPECT_FALSE(dataset_.Active());
  dataset_.SetSql("SELECT * FROM pm");
  dataset_.Open();
  EXPECT_EQ(dataset_.RecordCount(), 2u);
}

}  // namespace
}  // namespace mbtq::db
