// The option lists of the in-cell editors and the ledger, as the windows issue their queries
// (macros expanded by the text-macro engine), on the built file: every list offers the codes
// the clerk picks from and none that it must hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shipped_db.h"

namespace mbtq::test {
namespace {

const std::string kZspmList =
    "SELECT ZSPM_DM,ZSPMMC,JLDW_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND YXBZ='Y'  AND "
    "datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ AND ZSXM_DM=<%Item%>";

const std::string kReliefList =
    " SELECT distinct  A.Ssjmxz_Dm \"jmxzdm\",A.SWSX_DM \"swsx_dm\",  B.Ssjmxzmc jmxzmc,"
    "C.swsxmc,'0' \"flag\",  b.yxqq,b.yxqz,d.jmzlx_dm \"jmzlx_dm\",  coalesce( e.jmfd, 0 ) "
    "\"jmfd\",  coalesce( e.jmed, 0 ) \"jmed\",  coalesce( e.jmsl, 0 ) \"jmsl\" FROM  "
    "CS_YH_SWSXJMXZDZB A,dm_gy_ssjmxz B,dm_gy_swsx C  LEFT JOIN cs_gy_ssjmxzyjmzlxdzb d ON "
    "a.zsxm_dm = d.zsxm_dm AND a.ssjmxz_dm = d.ssjmxz_dm AND d.xybz = 'Y' AND d.yxbz = 'Y'  "
    "LEFT JOIN Cs_Gy_Ssjmxzjmfdedslgx e ON a.ssjmxz_dm = e.ssjmxz_dm AND e.xybz = 'Y' AND "
    "e.yxbz = 'Y' WHERE  A.Ssjmxz_Dm = B.Ssjmxz_Dm  AND A.swsx_dm = c.swsx_dm  ";

struct ListCase {
  const char* name;
  std::string tmpl;
  std::map<std::string, std::string> macros;
  const char* key;                   // column the list is chosen by
  std::vector<std::string> present;  // values the list must offer
  std::vector<std::string> absent;   // values it must not offer
  size_t min_rows;
};

std::vector<ListCase> ListCases() {
  const std::map<std::string, std::string> none;
  return {
      {"zsxm (tax items)",
       "SELECT ZSXM_DM,ZSXMMC FROM DM_GY_ZSXM  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY ZSXM_DM",
       none,
       "ZSXM_DM",
       {"10111", "10114", "10121"},
       {"10103"},
       15},
      {"items with units (withholding, entrusted collection)",
       "SELECT A.ZSXM_DM,A.ZSPM_DM,A.ZSPMMC,A.JLDW_DM,A.SL_1,A.ZSL,A.ZSL,B.JLDWMC FROM "
       "DM_GY_ZSPM A,DM_GY_JLDW B WHERE A.JLDW_DM=B.JLDW_DM  AND A.XYBZ='Y' AND A.YXBZ='Y' ",
       none,
       "ZSPM_DM",
       {"101060400", "101110103", "101140103", "101211101"},
       // Water-pollutant kinds carry no unit and drop out of the join.
       {"101212000", "101212100"},
       50},
      {"items with units of 代收代缴车船税",
       "SELECT A.ZSXM_DM,A.ZSPM_DM,A.ZSPMMC,A.JLDW_DM,A.SL_1,A.ZSL,A.ZSL,B.JLDWMC FROM "
       "DM_GY_ZSPM A,DM_GY_JLDW B WHERE A.JLDW_DM=B.JLDW_DM  AND A.XYBZ='Y' AND A.YXBZ='Y' "
       " AND ZSXM_DM='10114' ",
       none,
       "ZSPM_DM",
       {"101140101", "101140212", "101140220", "101140634"},
       {"101110103"},
       30},
      {"stamp items (workbook prefill)",
       std::string("SELECT ZSPM_DM,ZSPMMC,JLDW_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND "
                   "YXBZ='Y'  AND datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ AND "
                   "ZSXM_DM='10111'") +
           kStampExclusion + " ORDER BY ZSPM_DM",
       none,
       "ZSPM_DM",
       {"101110101", "101110111", "101110200", "101110501"},
       // Excluded by name, and the items of the former regulations that ended in 2022.
       {"101110301", "101110307", "101119800", "101119903", "101110901", "101110903"},
       13},
      {"stamp items (ledger 税目 combo)",
       std::string("SELECT ZSPM_DM,ZSPMMC,JLDW_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND "
                   "YXBZ='Y'  AND datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ") +
           kStampExclusion + " AND ZSXM_DM='10111' ORDER BY ZSPM_DM",
       none,
       "ZSPM_DM",
       {"101110200"},
       {"101110305", "101110902"},
       13},
      {"zspm of 车辆税源信息采集",
       kZspmList +
           " AND (ZSPM_DM LIKE '1011401%' OR ZSPM_DM LIKE '1011402%' OR ZSPM_DM LIKE "
           "'1011403%' OR ZSPM_DM LIKE '1011404%' OR ZSPM_DM LIKE '1011405%') ORDER BY ZSPM_DM",
       {{"Item", "'10114'"}},
       "ZSPM_DM",
       {"101140101", "101140102", "101140103", "101140104", "101140105", "101140106", "101140107",
        "101140211", "101140212", "101140220", "101140300", "101140500"},
       {"101140611", "101140911"},
       14},
      {"zspm of 船舶税源信息采集",
       kZspmList + " AND (ZSPM_DM LIKE '1011406%' OR ZSPM_DM LIKE '1011409%') ORDER BY ZSPM_DM",
       {{"Item", "'10114'"}},
       "ZSPM_DM",
       {"101140611", "101140614", "101140621", "101140624", "101140631", "101140634", "101140901",
        "101140911"},
       {"101140101"},
       17},
      {"zspm of 代收代缴车船税",
       kZspmList + " ORDER BY ZSPM_DM",
       {{"Item", "'10114'"}},
       "ZSPM_DM",
       {"101140101", "101140634"},
       {},
       31},
      {"zspm of 代扣代缴 (item from column D)",
       kZspmList + " ORDER BY ZSPM_DM",
       {{"Item", "'10106'"}},
       "ZSPM_DM",
       {"101060100", "101060400"},
       {},
       6},
      {"zspm of stamp duty, recognized items (按期申报)",
       kZspmList + " and zspm_dm in ('101110103','101110200')" + kStampExclusion +
           " ORDER BY ZSPM_DM",
       {{"Item", "'10111'"}},
       "ZSPM_DM",
       {"101110103", "101110200"},
       {"101110108"},
       2},
      {"zspm of stamp duty, other items (按次申报)",
       kZspmList + " and zspm_dm not in ('101110103','101110200')" + kStampExclusion +
           " ORDER BY ZSPM_DM",
       {{"Item", "'10111'"}},
       "ZSPM_DM",
       {"101110108", "101110501"},
       {"101110103", "101110200", "101110301"},
       11},
      {"zspm_sl of 代扣代缴",
       "SELECT A.SL_1,A.ZSL FROM DM_GY_ZSPM A  WHERE XYBZ='Y' AND YXBZ='Y'  AND ZSPM_DM=<%Zspm%>",
       {{"Zspm", "'101060400'"}},
       "ZSL",
       {"0.2"},
       {},
       1},
      {"swlzl (water-pollutant kinds)",
       "SELECT ZSPM_DM \"FZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM WHERE ZSXM_DM='10121' AND "
       "SJZSPM_DM='101212000'  AND YXBZ='Y' ",
       none,
       "FZSPM_DM",
       {"101212100", "101212200", "101212300", "101212400"},
       {},
       4},
      {"wlwmc, water pollutants of the first kind",
       "SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM  WHERE ZSXM_DM='10121'  AND "
       "SJZSPM_DM=<%Kind%> AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM ",
       {{"Kind", "'101212100'"}},
       "ZSPM_DM",
       {"101212101", "101212110"},
       {"101212201"},
       10},
      {"wlwmc, water pollutants measured by volume",
       "SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM  WHERE ZSXM_DM='10121'  AND "
       "SJZSPM_DM=<%Kind%> AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM ",
       {{"Kind", "'101212300'"}},
       "ZSPM_DM",
       {"101212301", "101212304"},
       {},
       4},
      {"wlwmc, air pollutants",
       "SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM  WHERE ZSPM_DM LIKE "
       "'101211%' AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM",
       none,
       "ZSPM_DM",
       {"101211101", "101211102", "101211401", "101211144"},
       {},
       44},
      {"wlwmc, solid waste",
       "SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM  WHERE ZSPM_DM LIKE "
       "'101213%' AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM",
       none,
       "ZSPM_DM",
       {"101213001", "101213003", "101213007"},
       {},
       7},
      {"jldw (units)",
       "SELECT JLDW_DM,JLDWMC FROM DM_GY_JLDW  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY JLDW_DM",
       none,
       "JLDW_DM",
       {"0104", "0208", "0209", "0210", "0211", "0310"},
       {"0212"},
       10},
      {"vehicle reliefs (jmxz of 车辆/船舶税源信息采集)",
       kReliefList + "AND A.zsxm_dm = '10114' AND A.Yxbz = 'Y'  AND A.Xybz = 'Y'  AND B.Yxbz = "
                     "'Y'  AND B.Xybz = 'Y'",
       {{"FilterDjxh", "10113301000012345678"}},
       "jmxzdm",
       {"0012011701", "0012011705", "0012011706"},
       // A relief no longer in use, the local ones and those of other items.
       {"0012011799", "0012011708", "0009011601", "0016064006"},
       5},
      {"stamp reliefs (jmxz of 印花税税源信息采集模板, ledger 减免性质)",
       kReliefList +
           "AND A.zsxm_dm = '<%FilterZsxmdm%>' AND A.Yxbz = 'Y'  AND A.Xybz = 'Y'  AND "
           "datetime('now', 'localtime') BETWEEN B.YXQQ AND B.YXQZ  AND B.Yxbz = 'Y'  AND "
           "B.Xybz = 'Y'",
       {{"FilterDjxh", "10113301000012345678"}, {"FilterZsxmdm", "10111"}},
       "jmxzdm",
       {"0009011601", "0009011603", "0009011604", "0009011605"},
       // Expired in 2022; mapping switched off; a vehicle relief.
       {"0009129901", "0009011608", "0012011701"},
       4},
      {"sfzjlx (identity documents)",
       "SELECT SFZJLX_DM,SFZJLXMC FROM DM_GY_SFZJLX  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY "
       "SFZJLX_DM",
       none,
       "SFZJLX_DM",
       {"101", "201"},
       {"211"},
       10},
      {"guoji (countries)",
       "SELECT GJHDQSZ_DM,GJHDQMC FROM DM_GY_GJHDQ  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE "
       "WHEN GJHDQSZ_DM='156' THEN '0' ELSE GJHDQSZ_DM END",
       none,
       "GJHDQSZ_DM",
       {"156", "344", "840"},
       {"891"},
       20},
      {"guoji_en (countries, English)",
       "SELECT GJHDQSZ_DM,GJHDQYWMC FROM DM_GY_GJHDQ  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE "
       "WHEN GJHDQSZ_DM='156' THEN '0' ELSE GJHDQSZ_DM END",
       none,
       "GJHDQYWMC",
       {"China", "United States"},
       {},
       20},
      {"bizhong (currencies)",
       "SELECT HBSZ_DM,HBMC FROM DM_GY_HB  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE WHEN "
       "HBSZ_DM='156' THEN '0' ELSE HBSZ_DM END",
       none,
       "HBSZ_DM",
       {"156", "840", "978"},
       {"280"},
       10},
      {"bizhong_en (currencies, English)",
       "SELECT HBSZ_DM,HBYWMC FROM DM_GY_HB  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE WHEN "
       "HBSZ_DM='156' THEN '0' ELSE HBSZ_DM END",
       none,
       "HBYWMC",
       {"Yuan Renminbi", "US Dollar"},
       {},
       10},
  };
}

TEST(OptionListsTest, OptionListsOfferTheirCodes) {
  for (const ListCase& list : ListCases()) {
    SCOPED_TRACE(list.name);
    db::ResultSet result = QueryTemplate(list.tmpl, list.macros);
    EXPECT_GE(result.rows.size(), list.min_rows);
    std::vector<std::string> keys = Texts(result, list.key);
    for (const std::string& code : list.present) EXPECT_TRUE(Contains(keys, code)) << code;
    for (const std::string& code : list.absent) EXPECT_FALSE(Contains(keys, code)) << code;
    // One entry per code: a repeated code would show twice in the drop-down.
    std::set<std::string> distinct(keys.begin(), keys.end());
    if (std::string(list.key) != "ZSL") {
      EXPECT_EQ(distinct.size(), keys.size());
    }
  }
}

// The current stamp-duty items: eleven contracts, 产权转移书据 and 营业账簿.
TEST(OptionListsTest, StampItemListIsTheLawsList) {
  db::ResultSet items =
      QueryDb(std::string("SELECT ZSPM_DM,ZSPMMC,JLDW_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND "
                          "YXBZ='Y'  AND datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ AND "
                          "ZSXM_DM='10111'") +
              kStampExclusion + " ORDER BY ZSPM_DM");
  EXPECT_EQ(items.rows.size(), 13u);
  std::vector<std::string> codes = Texts(items, "ZSPM_DM");
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
}

TEST(OptionListsTest, ListsPutChinaAndRenminbiFirst) {
  EXPECT_EQ(Scalar("SELECT GJHDQSZ_DM FROM DM_GY_GJHDQ  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY "
                   "CASE WHEN GJHDQSZ_DM='156' THEN '0' ELSE GJHDQSZ_DM END"),
            "156");
  EXPECT_EQ(Scalar("SELECT HBSZ_DM FROM DM_GY_HB  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE "
                   "WHEN HBSZ_DM='156' THEN '0' ELSE HBSZ_DM END"),
            "156");
}

TEST(OptionListsTest, RelatedPartyListsFollowTheirPrefix) {
  for (const char* prefix : {"01", "02", "03", "04", "05", "06"}) {
    db::ResultSet list = QueryTemplate(
        "SELECT GLJYNR_DM,GLJYNRMC FROM DM_SB_GLJYNR  WHERE XYBZ='Y' AND YXBZ='Y'  AND "
        "GLJYNR_DM LIKE '<%Prefix%>%'  ORDER BY GLJYNR_DM",
        {{"Prefix", prefix}});
    std::vector<std::string> codes = Texts(list, "GLJYNR_DM");
    EXPECT_GE(codes.size(), 4u) << prefix;
    for (const std::string& code : codes) EXPECT_EQ(code.substr(0, 2), prefix);
    EXPECT_FALSE(Contains(codes, "0698")) << "a content no longer in use";
  }
}

// The withholding rule reads the unit name: 辆 counts vehicles, 吨 takes the weight.
TEST(OptionListsTest, VehicleClassesCarryTheUnitsTheRulesRead) {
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
    EXPECT_EQ(Texts(QueryTemplate("SELECT JLDW_DM FROM DM_GY_ZSPM WHERE YXBZ='Y' AND XYBZ='Y' AND "
                                  "ZSXM_DM ='10114' AND ZSPM_DM=<%Class%>",
                                  {{"Class", Quote(c.zspm)}}),
                    "JLDW_DM"),
              std::vector<std::string>{c.jldw});
    db::ResultSet units = QueryDb(
        "SELECT A.ZSXM_DM,A.ZSPM_DM,A.ZSPMMC,A.JLDW_DM,A.SL_1,A.ZSL,A.ZSL,B.JLDWMC FROM "
        "DM_GY_ZSPM A,DM_GY_JLDW B WHERE A.JLDW_DM=B.JLDW_DM  AND A.XYBZ='Y' AND A.YXBZ='Y'  "
        "AND ZSXM_DM='10114' AND A.ZSPM_DM = ?",
        {std::string(c.zspm)});
    ASSERT_EQ(units.rows.size(), 1u) << "ZSPM 多条 or none";
    EXPECT_EQ(Texts(units, "JLDWMC")[0], c.jldwmc);
    EXPECT_NE(Texts(units, "SL_1")[0], "");
  }
}
}  // namespace
}  // namespace mbtq::test
