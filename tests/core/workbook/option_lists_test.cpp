/*
 * Checks the option-list SQL builders in four ways. Values from a row, the bureau or the
 * enterprise must reach each query as bound parameters. The test lists which list codes have a
 * fixed query and which have a single option. It checks which pollutant categories have a list. It
 * also checks that the stamp exclusion text appears in the stamp-duty scopes and the ledger query
 * but not in the plain item scope.
 */
#include "core/workbook/address/option_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mbtq::workbook {
namespace {

// Counts every '?' in the text. A '?' inside a literal would count as well, so the hostile text
// below has none.
size_t Placeholders(const std::string& sql) { return std::count(sql.begin(), sql.end(), '?'); }

// Values from the row, the bureau and the enterprise are bound, whatever they hold.
TEST(OptionListsTest, ValuesAreBoundNotPasted) {
  // The text closes a quote and a bracket and then adds an always-true condition. Its tail can
  // only appear in the SQL if the value is pasted in instead of bound.
  const std::string hostile = "10111') OR ('1'='1";
  const std::vector<std::string> items = {"101110103", hostile};
  // Each builder gets the hostile text through a different argument: the code, the item list, the
  // rate key, the land-grade key, the pollutant list's second argument and the sub-item list.
  // PollutantListSql returns an optional, which is dereferenced here because category W has a
  // list.
  const base::ExpandedSql queries[] = {
      ZspmListSql(hostile, ZspmScope::kItem),
      ZspmListSql("10111", ZspmScope::kStampRecognised, items),
      ZspmListSql("10111", ZspmScope::kStampUnrecognised, items),
      ZspmRateListSql(hostile),
      LandGradeListSql(hostile, "330106001", "2024-01-01"),
      *PollutantListSql("W", hostile),
      SubItemDetailListSql(hostile, items),
  };
  // Each query must pass three checks. The injected fragment must be absent, there must be one
  // placeholder per parameter, and the hostile text must be one of the parameters.
  for (const base::ExpandedSql& query : queries) {
    EXPECT_EQ(query.sql.find("OR ('1'"), std::string::npos) << query.sql;
    EXPECT_EQ(Placeholders(query.sql), query.params.size()) << query.sql;
    EXPECT_NE(std::find(query.params.begin(), query.params.end(), base::SqlParam(hostile)),
              query.params.end())
        << query.sql;
  }
}

TEST(OptionListsTest, ListsByCodeAndCategory) {
  for (const char* code : {"sfzjlx", "guoji", "guoji_en", "bizhong", "bizhong_en", "zsxm", "jldw",
                           "gljynr_yxzc_suoyq", "gljynr_wxzc_shiyq", "gljynr_lw"}) {
    // Each code in this group has a fixed list query. The next group has none, and that includes
    // the empty code.
    EXPECT_NE(FixedListSql(code), nullptr) << code;
  }
  for (const char* code : {"zspm", "jmxz", "sbqx", "tdnsrlx", ""}) {
    EXPECT_EQ(FixedListSql(code), nullptr) << code;
  }
  // A code with a single option yields its value and its text joined by '='. jldw has a fixed
  // list, so it has no single option.
  EXPECT_STREQ(SingleOption("sbqx"), "04=期满之日起15日内");
  EXPECT_STREQ(SingleOption("nsqx"), "10=年");
  EXPECT_EQ(SingleOption("jldw"), nullptr);
  // Pollutant names exist for water, air and solid waste; noise and an empty category have none.
  EXPECT_TRUE(PollutantListSql("W", "101212100").has_value());
  // The second argument may be empty, because the category alone decides whether a list exists.
  EXPECT_TRUE(PollutantListSql("A", "").has_value());
  EXPECT_TRUE(PollutantListSql("S", "").has_value());
  EXPECT_FALSE(PollutantListSql("N", "").has_value());
  EXPECT_FALSE(PollutantListSql("", "").has_value());
}

// Every stamp-duty scope and the ledger stamp query must contain kStampExclusion as a substring.
// The item scope for code 10114 must not.
TEST(OptionListsTest, StampListsLeaveOutTheExcludedItems) {
  for (ZspmScope scope :
       {ZspmScope::kStampItems, ZspmScope::kStampRecognised, ZspmScope::kStampUnrecognised}) {
    const std::string sql = ZspmListSql("10111", scope, {"101110103"}).sql;
    EXPECT_NE(sql.find(kStampExclusion), std::string::npos) << sql;
  }
  EXPECT_NE(std::string(kLedgerStampItemsSql).find(kStampExclusion), std::string::npos);
  EXPECT_EQ(ZspmListSql("10114", ZspmScope::kItem).sql.find(kStampExclusion), std::string::npos);
}

}  // namespace
}  // namespace mbtq::workbook
