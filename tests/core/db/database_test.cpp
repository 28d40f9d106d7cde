/*
 * Tests the process-wide database objects. OpenDatabase builds a main Connection and five named
 * shared datasets bound to it; qryOrgChain and qryRates are made on first call and appended to
 * SharedDatasets; CloseDatabase frees all of them. Because these objects are global, the fixture
 * closes any leftover state before and after each test, and a LogCapture records what a failed
 * open writes to the log.
 */
#include "core/db/database.h"

#include <gtest/gtest.h>

#include "db_test_util.h"

namespace mbtq::db {
namespace {

namespace fs = std::filesystem;

// Collects dataset names so lists can be compared as strings.
std::vector<std::string> Names(const std::vector<Dataset*>& datasets) {
  std::vector<std::string> names;
  for (const Dataset* d : datasets) names.push_back(d->Name());
  return names;
}

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears objects left by an earlier test, since the globals outlive any one fixture.
    CloseDatabase();
    file_ = dir_ / "tax_sb.db";
    test::CreateDatabase(file_, "CREATE TABLE t (id INTEGER);");
  }
  void TearDown() override { CloseDatabase(); }

  test::TempDir dir_;
  fs::path file_;
  test::LogCapture log_;
};

TEST_F(DatabaseTest, OpenCreatesTheFiveDatasetsInOrder) {
  // While no connection exists, qryRates returns null instead of making a dataset.
  EXPECT_EQ(qryRates(), nullptr);  // no connection yet
  std::string error = "stale";
  ASSERT_TRUE(OpenDatabase(file_, &error));
  EXPECT_EQ(error, "");
  ASSERT_NE(MainConnection(), nullptr);
  EXPECT_TRUE(MainConnection()->Connected());
  EXPECT_EQ(Names(SharedDatasets()), (std::vector<std::string>{"qryMain", "qryCodeA", "qryPzConfig",
                                                               "qryCodeB", "qryCodeC"}));
  // The accessors match SharedDatasets position by position, so the list order is the creation
  // order.
  EXPECT_EQ((std::vector<Dataset*>{qryMain(), qryCodeA(), qryPzConfig(), qryCodeB(), qryCodeC()}),
            SharedDatasets());
  for (Dataset* d : SharedDatasets()) EXPECT_EQ(d->GetConnection(), MainConnection());
}

TEST_F(DatabaseTest, RatesAndOrgChainAreMadeOnFirstUse) {
  ASSERT_TRUE(OpenDatabase(file_));
  Dataset* chain = qryOrgChain();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Name(), "qryOrgChain");
  // A second call returns the same object rather than a new one.
  EXPECT_EQ(qryOrgChain(), chain);
  Dataset* rates = qryRates();
  ASSERT_NE(rates, nullptr);
  EXPECT_EQ(rates->Name(), "qryRates");
  EXPECT_EQ(rates->GetConnection(), MainConnection());
  // On-demand datasets join the end of the list in the order they were first requested, here the
  // org chain before the rates.
  EXPECT_EQ(Names(SharedDatasets()),
            (std::vector<std::string>{"qryMain", "qryCodeA", "qryPzConfig", "qryCodeB", "qryCodeC",
                                      "qryOrgChain", "qryRates"}));
}

TEST_F(DatabaseTest, CloseFreesEverything) {
  ASSERT_TRUE(OpenDatabase(file_));
  qryRates();
  qryOrgChain();
  qryMain()->SetSql("SELECT * FROM t");
  qryMain()->Open();
  CloseDatabase();
  EXPECT_EQ(MainConnection(), nullptr);
  for (Dataset* d : {qryMain(), qryCodeA(), qryPzConfig(), qryCodeB(), qryCodeC()}) {
    EXPECT_EQ(d, nullptr);
  }
  EXPECT_TRUE(SharedDatasets().empty());
  // Without a connection the on-demand datasets are not made either.
  EXPECT_EQ(qryRates(), nullptr);
  EXPECT_EQ(qryOrgChain(), nullptr);
  // Closing twice is harmless, and the file is free to be replaced.
  CloseDatabase();
  EXPECT_TRUE(fs::remove(file_));
}

TEST_F(DatabaseTest, OpenFailsOnFilesThatAreNoDatabase) {
  // A file that begins with header-like text but is not a valid database.
  test::WriteFile(dir_ / "text.db", "SQLite format 2\n" + std::string(2000, 'z'));
  struct Case {
    fs::path file;
    const char* reason;
  };
  const Case cases[] = {
      {dir_ / "missing" / "tax_sb.db", "unable to open database file"},
      {dir_ / "text.db", "file is not a database"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenDatabase(c.file, &error)) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(qryMain(), nullptr);
    EXPECT_NE(log_.Text().find(c.reason), std::string::npos) << log_.Text();
    CloseDatabase();
    EXPECT_EQ(MainConnection(), nullptr);
  }
  // The failed open did not create the missing folder.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(DatabaseTest, OpeningAgainReplacesTheOldObjects) {
  ASSERT_TRUE(OpenDatabase(file_));
  qryRates();
  ASSERT_TRUE(OpenDatabase(file_));
  // Reopening drops qryRates, leaving only the five datasets that OpenDatabase makes.
  EXPECT_EQ(SharedDatasets().size(), 5u);
  EXPECT_NE(qryMain(), nullptr);
}

}  // namespace
}  // namespace mbtq::db
