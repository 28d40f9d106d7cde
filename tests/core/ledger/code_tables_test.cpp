/*
 * Tests loading the code tables into LedgerState, using LedgerFixture's prepared database and its
 * State, Exec and Messages helpers, plus exact code recognition on LedgerState.
 */
#include "core/ledger/code_tables.h"

#include <gtest/gtest.h>

#include "core/db/database.h"
#include "core/ledger/session_codes.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

using test::LedgerFixture;

// Every stamp item code starts with 10111, and two codes are left out. The transfer item has four
// sub-items. The relief options begin with an empty choice, followed by each code with its two
// names in brackets.
TEST_F(LedgerFixture, CodeTablesFillTheEntryLists) {
  const LedgerState& s = State();
  ASSERT_FALSE(s.StampItems.empty());
  for (const CodeOption& item : s.StampItems) {
    EXPECT_EQ(item.code.rfind("10111", 0), 0u) << item.code;
    EXPECT_NE(item.code, "101110301");  // excluded securities trading
    EXPECT_NE(item.code, "101110901");  // ended with the old law
  }
  EXPECT_EQ(SubItemsOf(s.SubItems, kTransferItem).size(), 4u);
  EXPECT_EQ(TransferSubItemList(s.SubItems).front(), "101110201|土地使用权出让书据");
  ASSERT_FALSE(s.Reliefs.empty());
  const auto reliefs = ReliefOptions(s.Reliefs);
  EXPECT_EQ(reliefs.front().code, "");
  EXPECT_EQ(reliefs[1].text,
            reliefs[1].code + "|[" + s.Reliefs[0].jmxzmc + "][" + s.Reliefs[0].swsxmc + "]");
  EXPECT_GT(db::qryCodeC()->RecordCount(), 0u);  // D stays open for the filing
}

TEST_F(LedgerFixture, SubItemsOfAnotherChainAreNotOffered) {
  std::vector<SubItem> items;
  // ReloadSubItems succeeds but returns nothing when no authority in the chain has sub-items.
  ASSERT_TRUE(ReloadSubItems({"13303000000"}, &items));  // the province is not in this chain
  EXPECT_TRUE(items.empty());
  ASSERT_TRUE(ReloadSubItems({}, &items));  // an empty chain matches nothing
  EXPECT_TRUE(items.empty());
}

// A failing query makes LoadCodeTables return false with a single message numbered for that query.
// With query 2 also failing, only its message is added, so loading stops at the first failure.
TEST_F(LedgerFixture, FailingQueryNamesItsNumberAndSkipsTheRest) {
  Exec("DROP TABLE CS_GY_GLB_ZSPM");
  LedgerState state;
  EXPECT_FALSE(LoadCodeTables({kDjxh, authorities_, 2023}, &state));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "印花税数据初始出错4，系统内部异常，请联系客服热线4000-000000！\n");
  Exec("DROP TABLE DM_GY_ZSZM");
  EXPECT_FALSE(LoadCodeTables({kDjxh, authorities_, 2023}, &state));
  EXPECT_EQ(Messages().back(), CodeTableError(2));
  EXPECT_EQ(Messages().size(), 2u);
}

// IsRecognized matches whole codes only, never a prefix.
TEST(LedgerStateTest, ExactRecognition) {
  LedgerState state;
  state.RecognizedItems = {"101110101"};
  EXPECT_TRUE(state.IsRecognized("101110101"));
  EXPECT_FALSE(state.IsRecognized("1011101"));  // a substring is no recognition
  EXPECT_FALSE(state.IsRecognized(""));
}

}  // namespace
}  // namespace mbtq::ledger
