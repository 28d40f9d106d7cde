// The option lists of the in-cell editors and the ledger (core/workbook), run on the built
// file: every list offers the codes the clerk picks from and none that it must hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/workbook/address/code_queries.h"
#include "core/workbook/address/option_lists.h"
#include "shipped_db.h"

namespace mbtq::test {
namespace {

using workbook::FixedListSql;
using workbook::ZspmListSql;
using workbook::ZspmScope;

// One option list checked against the built file: its query runs, the values of column key are
// gathered, every present value must be among them, no absent value may be, and at least min_rows
// rows must come back.
struct ListCase {
  const char* name;
  base::ExpandedSql query;
  const char* key;                   // column the list is chosen by
  std::vector<std::string> present;  // values the list must offer
  std::vector<std::string> absent;   // values it must not offer
  // A lower bound only, so a list that gains rows still passes while one that loses most of them
  // fails.
  size_t min_rows;
};

// When FixedListSql has no list for pzdm, the test records a failure but returns a query whose
// WHERE 0 yields no rows, so the case's remaining checks run on an empty list instead of on a null
// pointer.
base::ExpandedSql Fixed(const char* pzdm) {
  const char* sql = FixedListSql(pzdm);
  EXPECT_NE(sql, nullptr) << pzdm;
  return {sql ? sql : "SELECT 'no list' WHERE 0", {}};
}

// Same fallback as Fixed: an empty optional fails with the category named, and value_or hands back
// the no-row query.
base::ExpandedSql Pollutants(const char* category, const char* kind) {
  std::optional<base::ExpandedSql> sql = workbook::PollutantListSql(category, kind);
  EXPECT_TRUE(sql.has_value()) << category;
  return sql.value_or(base::ExpandedSql{"SELECT 'no list' WHERE 0", {}});
}

// Built anew on each call, so the EXPECTs inside Fixed and Pollutants run inside the calling test
// and count against it.
std::vector<ListCase> ListCases() {
  // Passed to both the kStampRecognised and kStampUnrecognised scopes. The two cases then check
  // that the set splits the stamp items: 101110103 and 101110200 are in the first list and absent
  // from the second, while 101110108 goes the other way.
  const std::vector<std::string> recognised = {"101110103", "101110200"};
  return {
      {"zsxm (tax items)", Fixed("zsxm"), "ZSXM_DM", {"10111", "10114", "10121"}, {"10103"}, 15},
      {"items with units (withholding, entrusted collection)",
       {workbook::kItemsWithUnitsSql, {}},
       "ZSPM_DM",
       {"101060400", "101110103", "101140103", "101211101"},
       // Water-pollutant kinds carry no unit and drop out of the join.
       {"101212000", "101212100"},
       50},
      {"items with units of 代收代缴车船税",
       {std::string(workbook::kItemsWithUnitsSql) + workbook::kVehicleTaxCondition, {}},
       "ZSPM_DM",
       {"101140101", "101140212", "101140220", "101140634"},
       {"101110103"},
       30},
      {"stamp items (workbook prefill)",
       ZspmListSql("10111", ZspmScope::kStampItems),
       "ZSPM_DM",
       {"101110101", "101110111", "101110200", "101110501"},
       // Excluded by name, and the items of the former regulations that ended in 2022.
       {"101110301", "101110307", "101119800", "101119903", "101110901", "101110903"},
       13},
      {"stamp items (ledger 税目 combo)",
       {workbook::kLedgerStampItemsSql, {}},
       "ZSPM_DM",
       {"101110200"},
       {"101110305", "101110902"},
       13},
      {"zspm of 车辆税源信息采集",
       ZspmListSql("10114", ZspmScope::kVehicles),
       "ZSPM_DM",
       {"101140101", "101140102", "101140103", "101140104", "101140105", "101140106", "101140107",
        "101140211", "101140212", "101140220", "101140300", "101140500"},
       {"101140611", "101140911"},
       14},
      {"zspm of 船舶税源信息采集",
       ZspmListSql("10114", ZspmScope::kVessels),
       "ZSPM_DM",
       {"101140611", "101140614", "101140621", "101140624", "101140631", "101140634", "101140901",
        "101140911"},
       {"101140101"},
       17},
      {"zspm of 代收代缴车船税",
       ZspmListSql("10114", ZspmScope::kItem),
       "ZSPM_DM",
       {"101140101", "101140634"},
       {},
       31},
      {"zspm of 代扣代缴 (item from column D)",
       ZspmListSql("10106", ZspmScope::kItem),
       "ZSPM_DM",
       {"101060100", "101060400"},
       {},
       6},
      {"zspm of stamp duty, recognized items (按期申报)",
       ZspmListSql("10111", ZspmScope::kStampRecognised, recognised),
       "ZSPM_DM",
       {"101110103", "101110200"},
       {"101110108"},
       2},
      {"zspm of stamp duty, other items (按次申报)",
       ZspmListSql("10111", ZspmScope::kStampUnrecognised, recognised),
       "ZSPM_DM",
       {"101110108", "101110501"},
       {"101110103", "101110200", "101110301"},
       11},
      {"zspm_sl of 代扣代缴", workbook::ZspmRateListSql("101060400"), "ZSL", {"0.2"}, {}, 1},
      {"swlzl (water-pollutant kinds)",
       {workbook::kWaterKindListSql, {}},
       "FZSPM_DM",
       {"101212100", "101212200", "101212300", "101212400"},
       {},
       4},
      {"wlwmc, water pollutants of the first kind",
       Pollutants("W", "101212100"),
       "ZSPM_DM",
       {"101212101", "101212110"},
       {"101212201"},
       10},
      {"wlwmc, water pollutants measured by volume",
       Pollutants("W", "101212300"),
       "ZSPM_DM",
       {"101212301", "101212304"},
       {},
       4},
      {"wlwmc, air pollutants",
       Pollutants("A", ""),
       "ZSPM_DM",
       {"101211101", "101211102", "101211401", "101211144"},
       {},
       44},
      {"wlwmc, solid waste",
       Pollutants("S", ""),
       "ZSPM_DM",
       {"101213001", "101213003", "101213007"},
       {},
       7},
      {"jldw (units)",
       Fixed("jldw"),
       "JLDW_DM",
       {"0104", "0208", "0209", "0210", "0211", "0310"},
       {"0212"},
       10},
      {"vehicle reliefs (jmxz of 车辆/船舶税源信息采集)",
       ExpandTemplate(workbook::kVehicleReliefsSql, {{"FilterDjxh", "10113301000012345678"}}),
       "jmxzdm",
       {"0012011701", "0012011705", "0012011706"},
       // A relief no longer in use, the local ones and those of other items.
       {"0012011799", "0012011708", "0009011601", "0016064006"},
       5},
      {"stamp reliefs (jmxz of 印花税税源信息采集模板, ledger 减免性质)",
       ExpandTemplate(workbook::kStampReliefsSql,
                      {{"FilterDjxh", "10113301000012345678"}, {"FilterZsxmdm", "10111"}}),
       "jmxzdm",
       {"0009011601", "0009011603", "0009011604", "0009011605"},
       // Expired in 2022; mapping switched off; a vehicle relief.
       {"0009129901", "0009011608", "0012011701"},
       4},
      {"sfzjlx (identity documents)", Fixed("sfzjlx"), "SFZJLX_DM", {"101", "201"}, {"211"}, 10},
      {"guoji (countries)", Fixed("guoji"), "GJHDQSZ_DM", {"156", "344", "840"}, {"891"}, 20},
      {"guoji_en (countries, English)",
       Fixed("guoji_en"),
       "GJHDQYWMC",
       {"China", "United States"},
       {},
       20},
      {"bizhong (currencies)", Fixed("bizhong"), "HBSZ_DM", {"156", "840", "978"}, {"280"}, 10},
      {"bizhong_en (currencies, English)",
       Fixed("bizhong_en"),
       "HBYWMC",
       {"Yuan Renminbi", "US Dollar"},
       {},
       10},
  };
}

// For each case, in order: row-count floor, membership checks on the key column, then the
// one-entry-per-code check.
TEST(OptionListsTest, OptionListsOfferTheirCodes) {
  for (const ListCase& list : ListCases()) {
    SCOPED_TRACE(list.name);
    // The SCOPED_TRACE above adds the case name to every failure reported in this iteration.
    db::ResultSet result = QueryDb(list.query);
    EXPECT_GE(result.rows.size(), list.min_rows);
    std::vector<std::string> keys = Texts(result, list.key);
    for (const std::string& code : list.present) EXPECT_TRUE(Contains(keys, code)) << code;
    for (const std::string& code : list.absent) EXPECT_FALSE(Contains(keys, code)) << code;
    // One entry per code: a repeated code would show twice in the drop-down.
    std::set<std::string> distinct(keys.begin(), keys.end());
    // Only the rate case keys on ZSL, which holds rate values rather than codes, so it alone skips
    // the uniqueness check.
    if (std::string(list.key) != "ZSL") {
      EXPECT_EQ(distinct.size(), keys.size());
    }
  }
}

// A template without a relief dataset offers its reliefs from valself.json, written as the
// relief lists write them ("jmxzdm|swsx_dm=[jmxzmc][swsxmc]"): each must be a relief in use.
TEST(OptionListsTest, FallbackReliefListsHoldReliefsInUse) {
  // Stops the test before indexing if the JSON came back discarded.
  nlohmann::ordered_json lists = ReadAppDataJson("valself.json");
  ASSERT_FALSE(lists.is_discarded());
  // Expanded with no values, unlike the vehicle reliefs case, which sets FilterDjxh; the allowed
  // set is whatever this query returns.
  db::ResultSet reliefs = QueryDb(ExpandTemplate(workbook::kVehicleReliefsSql, {}));
  std::vector<std::string> code = Texts(reliefs, "jmxzdm");
  std::vector<std::string> matter = Texts(reliefs, "swsx_dm");
  std::vector<std::string> name = Texts(reliefs, "jmxzmc");
  std::vector<std::string> matter_name = Texts(reliefs, "swsxmc");
  std::set<std::string> offered;
  // Rebuilds each row in the valself.json form, e.g. code 0012011701 gives
  // "0012011701|<swsx_dm>=[<jmxzmc>][<swsxmc>]". Indexing the four vectors by i relies on each
  // holding one entry per row in the same order.
  for (size_t i = 0; i < code.size(); ++i) {
    offered.insert(code[i] + "|" + matter[i] + "=[" + name[i] + "][" + matter_name[i] + "]");
  }
  // The list must exist as an array and, below, be non-empty; otherwise the loop would pass
  // without checking anything.
  ASSERT_TRUE(lists.contains("ccsjmxz") && lists["ccsjmxz"].is_array());
  EXPECT_FALSE(lists["ccsjmxz"].empty());
  for (const auto& option : lists["ccsjmxz"]) {
    // get<std::string>() throws on a non-string entry, which gtest reports as a failure.
    EXPECT_TRUE(offered.count(option.get<std::string>())) << option;
  }
}

// The current stamp-duty items: eleven contracts, 产权转移书据 and 营业账簿.
TEST(OptionListsTest, StampItemListIsTheLawsList) {
  // Exactly thirteen rows, in ascending string order of ZSPM_DM; the nine-digit codes make string
  // order match numeric order.
  db::ResultSet items = QueryDb(ZspmListSql("10111", ZspmScope::kStampItems));
  EXPECT_EQ(items.rows.size(), 13u);
  std::vector<std::string> codes = Texts(items, "ZSPM_DM");
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

// The value Scalar reads from each of the four lists must be 156, the China and renminbi code used
// in the national code checks.
TEST(OptionListsTest, ListsPutChinaAndRenminbiFirst) {
  for (const char* pzdm : {"guoji", "guoji_en", "bizhong", "bizhong_en"}) {
    EXPECT_EQ(Scalar(FixedListSql(pzdm)), "156") << pzdm;
  }
}

// Each related-party list pairs with the two-character prefix all its GLJYNR_DM codes must start
// with; both wxzc lists share 03.
TEST(OptionListsTest, RelatedPartyListsFollowTheirPrefix) {
  const struct {
    const char* pzdm;
    const char* prefix;
  } kLists[] = {{"gljynr_yxzc_suoyq", "01"}, {"gljynr_yxzc_shiyq", "02"},
                {"gljynr_wxzc_suoyq", "03"}, {"gljynr_wxzc_shiyq", "03"},
                {"gljynr_jrzc", "04"},       {"gljynr_rtzj", "05"},
                {"gljynr_lw", "06"}};
  for (const auto& [pzdm, prefix] : kLists) {
    db::ResultSet list = QueryDb(Fixed(pzdm));
    std::vector<std::string> codes = Texts(list, "GLJYNR_DM");
    EXPECT_GE(codes.size(), 4u) << prefix;
    // substr(0, 2) on a shorter code yields the whole code, so a one-character code fails the
    // comparison instead of throwing.
    for (const std::string& code : codes) EXPECT_EQ(code.substr(0, 2), prefix);
    EXPECT_FALSE(Contains(codes, "0698")) << "a content no longer in use";
  }
}

// The withholding rule reads the unit name: 辆 counts vehicles, 吨 takes the weight.
TEST(OptionListsTest, VehicleClassesCarryTheUnitsTheRulesRead) {
  // Each class with the unit code and unit name the withholding rule expects: 0104 with 辆 for cars
  // and buses, 0211 with 吨, 0310 with 米.
  const struct {
    const char* zspm;
    const char* jldw;
    const char* jldwmc;
  } kClasses[] = {{"101140103", "0104", "辆"},
                  {"101140212", "0104", "辆"},
                  {"101140220", "0211", "吨"},
                  {"101140612", "0211", "吨"},
                  {"101140632", "0310", "米"}};
  for (const auto& c : kClasses) {
    SCOPED_TRACE(c.zspm);
    // Comparing whole vectors checks both that exactly one row comes back and that its unit is the
    // expected one.
    EXPECT_EQ(Texts(QueryDb(workbook::VehicleClassUnitSql(c.zspm)), "JLDW_DM"),
              std::vector<std::string>{c.jldw});
    // The rule's in-memory filter of code list A by the class.
    db::ResultSet units = QueryDb(std::string(workbook::kItemsWithUnitsSql) +
                                      workbook::kVehicleTaxCondition + " AND A.ZSPM_DM = ?",
                                  {std::string(c.zspm)});
    // More than one row would leave the rule's filter with several candidates for one class, and
    // none would leave it without a unit.
    ASSERT_EQ(units.rows.size(), 1u) << "ZSPM 多条 or none";
    EXPECT_EQ(Texts(units, "JLDWMC")[0], c.jldwmc);
    // An empty SL_1 would mean the class has no unit tax for the rule to apply.
    EXPECT_NE(Texts(units, "SL_1")[0], "");
  }
}
}  // namespace
}  // namespace mbtq::test
