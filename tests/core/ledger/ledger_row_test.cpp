// The ledger row's one INSERT and its copy into the grid's table.
#include "core/ledger/ledger_row.h"

#include <gtest/gtest.h>

#include "core/db/database.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

// Turns each bound parameter into its string, or "?" for any non-string alternative, so the
// expected parameters can be compared as plain text; a number bound where text was expected shows
// up as "?" and fails the comparison.
std::vector<std::string> Texts(const std::vector<base::SqlParam>& params) {
  std::vector<std::string> out;
  for (const base::SqlParam& p : params) {
    const auto* text = std::get_if<std::string>(&p);
    out.push_back(text ? *text : "?");
  }
  return out;
}

// One table case: the origin and cells passed to LedgerRowInsertSql, and the exact SQL text and
// bound strings it must produce.
struct InsertCase {
  const char* name;
  LedgerRowOrigin origin;
  std::vector<LedgerCell> cells;
  std::string sql;
  std::vector<std::string> params;
};

// The origin's fields lead the column list, and cells that repeat them (matched without regard to
// case) are dropped. The bz and BZHAVE cells never reach the SQL, and kept cells retain their own
// spelling. An entered origin binds CZLX "1" and an imported one binds "2". An origin uuid
// replaces the row's uuid cell; with an empty origin uuid, the UUID column is left out of the lead
// and the cell's "U7" is kept where it stands.
TEST(LedgerRowTest, InsertTakesTheOriginFirstAndLeavesGridFieldsOut) {
  const InsertCase cases[] = {
      {"entered: the origin's uuid wins",
       {"G1", "D1", "S1", "2023-01-02 03:04:05", kEnteredRow},
       {{"yspzmc", "合同"}, {"uuid", "X"}, {"jsjehjs", "10"}},
       "insert into SB_CXS_YHSLFSYXX (UUID,NSRDZDAH,NSRSBH,TBRQ,CZLX,yspzmc,jsjehjs) values "
       "(?,?,?,?,?,?,?)",
       {"G1", "D1", "S1", "2023-01-02 03:04:05", "1", "合同", "10"}},
      {"imported: the row's uuid, grid and origin fields dropped",
       {"", "D1", "S1", "2023-01-02 03:04:05", kImportedRow},
       {{"bz", "1"},
        {"UUID", "U7"},
        {"BZHAVE", ""},
        {"nsrsbh", "other"},
        {"czlx", "9"},
        {"tbrq", "x"},
        {"NSRDZDAH", "y"},
        {"dfslrmc", "乙方"}},
       "insert into SB_CXS_YHSLFSYXX (NSRDZDAH,NSRSBH,TBRQ,CZLX,UUID,dfslrmc) values "
       "(?,?,?,?,?,?)",
       {"D1", "S1", "2023-01-02 03:04:05", "2", "U7", "乙方"}},
  };
  for (const InsertCase& c : cases) {
    // Both cases run in one test, so the trace labels any failure with its case name.
    SCOPED_TRACE(c.name);
    const base::ExpandedSql insert = LedgerRowInsertSql(c.origin, c.cells);
    EXPECT_EQ(insert.sql, c.sql);
    EXPECT_EQ(Texts(insert.params), c.params);
  }
}

using test::LedgerFixture;

// Round trip: the row is inserted, read back through QueryLedger into the grid, turned back into
// cells, and inserted again.
TEST_F(LedgerFixture, LedgerRowWrittenAndFoundAgain) {
  std::string error;
  ASSERT_TRUE(InsertLedgerRow(db::qryMain(),
                              {"R1", kDjxh, kShxydm, "2023-02-01 08:00:00", kImportedRow},
                              {{"yspzmc", "租赁合同"},
                               {"zspm_dm", "101110108"},
                               {"ynspzsllsrq", "2023-02-01"},
                               {"jsjehjs", "80.5"}},
                              &error))
      << error;
  ASSERT_TRUE(QueryLedger({true, true, true, true}, kDjxh, State(), db::qryMain(), &book_.table));
  ASSERT_EQ(book_.table.RecordCount(), 1);
  EXPECT_EQ(Column("uuid"), std::vector<std::string>{"R1"});
  // "2" is the imported origin's CZLX, as in the SQL cases above.
  EXPECT_EQ(Column("czlx"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column("yspzmc"), std::vector<std::string>{"租赁合同"});
  // The found row as cells writes the same row again under another uuid.
  std::vector<LedgerCell> cells = LedgerCellsOf(book_.table, 0);
  for (LedgerCell& cell : cells)
    if (cell.column == "uuid") cell.value = "R2";
  // The empty origin uuid lets the copied cell's "R2" through. The entered origin's CZLX replaces
  // the copied "2", which is why R2 is expected with "1" below.
  ASSERT_TRUE(
      InsertLedgerRow(db::qryMain(), {"", kDjxh, kShxydm, "now", kEnteredRow}, cells, &error))
      << error;
  // Both rows share the amount and name; only the uuid and CZLX differ.
  EXPECT_EQ(Rows("select uuid,czlx,jsjehjs,yspzmc from SB_CXS_YHSLFSYXX order by uuid"),
            (db::TArr_vals{{"R1", "2", "80.5", "租赁合同"}, {"R2", "1", "80.5", "租赁合同"}}));
}

}  // namespace
}  // namespace mbtq::ledger
