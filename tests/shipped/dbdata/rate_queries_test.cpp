// The rate, pollution-equivalent and land queries of core/workbook and the enterprise, ledger
// and configuration statements, run on the built file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/workbook/address/code_queries.h"
#include "core/workbook/address/option_lists.h"
#include "shipped_db.h"

namespace mbtq::test {
namespace {

// The environmental computation sheets take the first rate row of a pollutant: exactly one
// per pollutant, noise bands included.
TEST(RateQueriesTest, EnvironmentalItemRatesHaveOneRowPerPollutant) {
  db::ResultSet rates = QueryDb(workbook::kItemRatesSql);
  std::vector<std::string> codes = Texts(rates, "ZSPM_DM");
  std::vector<std::string> rates_sl = Texts(rates, "SL_1");
  const struct {
    const char* zspm;
    const char* sl;
  } kRates[] = {{"101211101", "1.2"},   {"101212203", "1.4"}, {"101212301", "1.4"},
                {"101213003", "1000"},  {"101213007", "25"},  {"101214101", "350"},
                {"101214106", "11200"}, {"101212406", "1.4"}};
  for (const auto& r : kRates) {
    EXPECT_EQ(std::count(codes.begin(), codes.end(), r.zspm), 1) << r.zspm;
    auto at = std::find(codes.begin(), codes.end(), r.zspm);
    if (at != codes.end()) {
      EXPECT_EQ(rates_sl[static_cast<size_t>(at - codes.begin())], r.sl) << r.zspm;
    }
  }
}

// The unit-tax list keeps only the latest revision of each item and authority.
TEST(RateQueriesTest, UnitTaxListKeepsTheLatestRevision) {
  db::ResultSet list = QueryTemplate(
      workbook::kUnitTaxSql, {{"FilterSjq", YearStartText()}, {"FilterSjz", YearEndText()}});
  std::vector<std::string> zspm = Texts(list, "ZSPM_DM");
  std::vector<std::string> swjg = Texts(list, "SWJG_DM");
  std::vector<std::string> sl = Texts(list, "SL");
  std::vector<std::string> zsl = Texts(list, "ZSL");
  ASSERT_FALSE(zspm.empty());
  EXPECT_TRUE(std::is_sorted(zspm.begin(), zspm.end()));
  // The older revision (420) exists, the list shows only the later one.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CS_GY_GLB_ZSPM WHERE ZSPM_DM = '101140103'"
                   " AND SWJG_DM = '13300000000'"),
            "2");
  std::vector<std::string> found;
  std::set<std::string> pairs;
  for (size_t i = 0; i < zspm.size(); ++i) {
    EXPECT_TRUE(pairs.insert(zspm[i] + "@" + swjg[i]).second) << zspm[i] << "@" << swjg[i];
    if (zspm[i] == "101140103") found.push_back(swjg[i] + "=" + sl[i]);
  }
  EXPECT_EQ(found, std::vector<std::string>{"13300000000=360"});
  // Every current stamp item has a rate (in ZSL) and every vehicle and vessel class a unit tax.
  db::ResultSet needed =
      QueryDb(std::string("SELECT ZSPM_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND YXBZ='Y' AND "
                          "datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ AND ZSXM_DM IN "
                          "('10111', '10114')") +
              workbook::kStampExclusion);
  for (const std::string& code : Texts(needed, "ZSPM_DM")) {
    auto at = std::find(zspm.begin(), zspm.end(), code);
    ASSERT_NE(at, zspm.end()) << code;
    size_t i = static_cast<size_t>(at - zspm.begin());
    EXPECT_TRUE(!sl[i].empty() || !zsl[i].empty()) << code;
  }
}

// The pollution-equivalent list of the air/water sheet (FilterCycs 'N') and of the sampling
// sheet ('Y') for a filing period.
db::ResultSet PollutionEquivalents(const char* cycs, const std::string& from,
                                   const std::string& to) {
  return QueryTemplate(workbook::kPollutionEquivalentsSql,
                       {{"FilterDq", "133"},
                        {"FilterSwjg", "'13307820000'"},
                        {"FilterCycs", std::string("'") + cycs + "'"},
                        {"FilterSq_q", Quote(from)},
                        {"FilterSq_z", Quote(to)}});
}

// What the sheets find for one pollutant (and detail): the rows of the in-memory filter.
std::vector<size_t> Matches(const db::ResultSet& list, const std::string& zspm,
                            const std::string& zszm = "") {
  std::vector<std::string> codes = Texts(list, "ZSPM_DM");
  std::vector<std::string> details = Texts(list, "ZSZM_DM");
  std::vector<size_t> rows;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == zspm && (zszm.empty() || details[i] == zszm)) rows.push_back(i);
  }
  return rows;
}

TEST(RateQueriesTest, PollutionEquivalentsOfTheAirWaterSheet) {
  db::ResultSet list = PollutionEquivalents("N", "2026-01-01", "2026-03-31");
  ASSERT_GE(list.rows.size(), 70u);
  std::vector<std::string> wrdlz = Texts(list, "WRDLZ");
  const struct {
    const char* zspm;
    const char* zszm;
    const char* wrdlz;
  } kEquivalents[] = {{"101211101", "", "0.95"},        {"101211401", "", "2.18"},
                      {"101211143", "", "25"},          {"101212101", "", "0.0005"},
                      {"101212203", "", "1"},           {"101212210", "", "0.8"},
                      {"101212302", "", "5"},           {"101212301", "10121230101", "0.06"},
                      {"101212301", "10121230106", "5"}};
  for (const auto& e : kEquivalents) {
    std::vector<size_t> rows = Matches(list, e.zspm, e.zszm);
    ASSERT_EQ(rows.size(), 1u) << e.zspm << " " << e.zszm << ": WRDLZ 多条 or none";
    EXPECT_EQ(wrdlz[rows[0]], e.wrdlz) << e.zspm;
  }
  // The detail's name comes from DM_GY_ZSZM.
  std::vector<size_t> ph = Matches(list, "101212301", "10121230103");
  ASSERT_EQ(ph.size(), 1u);
  EXPECT_EQ(Texts(list, "ZSZM_MC")[ph[0]], "pH值2-3、11-12");
}

TEST(RateQueriesTest, PollutionEquivalentsOfTheSamplingSheet) {
  db::ResultSet list = PollutionEquivalents("Y", "2026-04-01", "2026-06-30");
  std::vector<std::string> wrdlz = Texts(list, "WRDLZ");
  std::vector<std::string> flag = Texts(list, "TZZBZ_1");
  std::vector<std::string> method = Texts(list, "TZZJSF");
  std::vector<std::string> open = Texts(list, "SFCZXJ");
  std::vector<std::string> unit = Texts(list, "JSJSDWMC");
  std::set<std::string> methods, zero_or_not, open_values;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    methods.insert(method[i]);
    zero_or_not.insert(wrdlz[i] == "0" ? "zero" : "value");
    open_values.insert(open[i]);
  }
  // Every branch of the sampling rules is reachable.
  EXPECT_TRUE(methods.count("2") && methods.count("3") && methods.count("1"));
  EXPECT_EQ(zero_or_not, (std::set<std::string>{"zero", "value"}));
  EXPECT_EQ(open_values, (std::set<std::string>{"Y", "N"}));
  // Nitrogen oxides have no characteristic value, COD one without a value: both ask for a
  // sub-item ("无特征值配置").
  EXPECT_TRUE(Matches(list, "101211102").empty());
  std::vector<size_t> cod = Matches(list, "101212203");
  ASSERT_EQ(cod.size(), 1u);
  EXPECT_EQ(flag[cod[0]], "N");
  std::vector<size_t> cattle = Matches(list, "101212401");
  ASSERT_EQ(cattle.size(), 1u);
  EXPECT_EQ(flag[cattle[0]], "Y");
  EXPECT_EQ(unit[cattle[0]], "头");
  std::vector<size_t> hospital = Matches(list, "101212406", "10121240603");
  ASSERT_EQ(hospital.size(), 1u);
  EXPECT_EQ(method[hospital[0]], "3");
  // 烟尘 changed its value in 2021: the period decides which one is found.
  std::vector<size_t> soot = Matches(list, "101211401");
  ASSERT_EQ(soot.size(), 1u);
  EXPECT_EQ(wrdlz[soot[0]], "0.46");
  db::ResultSet old = PollutionEquivalents("Y", "2020-01-01", "2020-03-31");
  std::vector<size_t> old_soot = Matches(old, "101211401");
  ASSERT_EQ(old_soot.size(), 1u);
  EXPECT_EQ(Texts(old, "WRDLZ")[old_soot[0]], "0.5");
}

TEST(RateQueriesTest, LandUnitTaxListHasOneRowPerDivisionAndGrade) {
  db::ResultSet list = QueryDb(workbook::kLandUnitTaxSql);
  ASSERT_GE(list.rows.size(), 20u);
  std::vector<std::string> region = Texts(list, "XZQHSZ_DM");
  std::vector<std::string> grade = Texts(list, "TDDJ_DM");
  std::vector<std::string> street = TextsOrNull(list, "JDXZ_DM");
  std::set<std::string> keys;
  bool whole_division = false, one_street = false;
  for (size_t i = 0; i < region.size(); ++i) {
    EXPECT_TRUE(keys.insert(region[i] + "/" + grade[i]).second) << "TDDJ 多条: " << region[i];
    whole_division = whole_division || street[i] == "<NULL>";
    one_street = one_street || street[i] != "<NULL>";
  }
  EXPECT_TRUE(whole_division && one_street);
}

// The ledger, login and configuration statements run on the shipped schema.
TEST(RateQueriesTest, EnterpriseLedgerAndConfigurationStatementsPrepare) {
  const struct {
    const char* sql;
    std::vector<std::string> params;
  } kStatements[] = {
      {"select qyid,nsrdzdah,djxh,shxydm,nsrsbh,nsrmc,zzslx,sdslx,swjgdm,jydz,ssdqdm from "
       "dj_qyxx where djxh=?",
       {"10113301000012345678"}},
      {"select qyid,nsrdzdah,djxh,shxydm from dj_qyxx where shxydm=?", {"91330106MA27XK3L5D"}},
      {"select qyid,shxydm,nsrmc,donow from dj_qyxx order by donow desc,lastlogin desc", {}},
      {"select * from SB_CXS_YHSLFSYXX where nsrdzdah=? and sbrq is null and "
       "((ynspzsllsrq>=? and ynspzsllsrq<=?) or (sjjsrq>=? and sjjsrq<=?)) and zspm_dm in (?)",
       {"10113301000012345678", "2026-10-01", "2026-12-31", "2026-10-01", "2026-12-31",
        "101110103"}},
      {"select * from SB_CXS_YHSLFSYXX where nsrsbh=?", {"91330106MA27XK3L5D"}},
  };
  for (const auto& s : kStatements) {
    db::ResultSet result = QueryDb(s.sql, TextParams(s.params));
    EXPECT_FALSE(result.fields.empty()) << s.sql;
    // The enterprise and ledger tables ship empty.
    EXPECT_TRUE(result.rows.empty()) << s.sql;
  }
  for (const char* sbbddm : {"ccssyxxcj_clxxcj", ""}) {
    db::ResultSet config = QueryDb(workbook::ConfigRowsSql("ccssyxxcj", sbbddm));
    EXPECT_FALSE(config.fields.empty()) << sbbddm;
    EXPECT_FALSE(config.rows.empty()) << sbbddm;
  }
}
}  // namespace
}  // namespace mbtq::test
