// The national code values that the system names: present, valid and named as the system
// compares them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shipped_db.h"

namespace mbtq::test {
namespace {

struct Expectation {
  const char* sql;
  std::vector<std::string> params;
  const char* expected;
};

const Expectation kNamedCodes[] = {
    // Tax items.
    {"SELECT ZSXMMC FROM DM_GY_ZSXM WHERE ZSXM_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"10111"},
     "印花税"},
    {"SELECT ZSXMMC FROM DM_GY_ZSXM WHERE ZSXM_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"10114"},
     "车船税"},
    {"SELECT ZSXMMC FROM DM_GY_ZSXM WHERE ZSXM_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"10121"},
     "环境保护税"},
    // The ledger's sub-item drop-down needs the exact text "101110200|产权转移书据".
    {"SELECT ZSPM_DM || '|' || ZSPMMC FROM DM_GY_ZSPM WHERE ZSPM_DM = ?",
     {"101110200"},
     "101110200|产权转移书据"},
    // Units: names compared by the withholding rule, codes by the vehicle and emission rules.
    {"SELECT JLDWMC FROM DM_GY_JLDW WHERE JLDW_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"0211"},
     "吨"},
    {"SELECT JLDWMC FROM DM_GY_JLDW WHERE JLDW_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"0310"},
     "米"},
    {"SELECT JLDWMC FROM DM_GY_JLDW WHERE JLDW_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"0209"},
     "克"},
    {"SELECT JLDWMC FROM DM_GY_JLDW WHERE JLDW_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"0208"},
     "毫克"},
    {"SELECT COUNT(*) FROM DM_GY_JLDW WHERE JLDWMC = ? AND XYBZ = 'Y' AND YXBZ = 'Y'", {"辆"}, "1"},
    // Identity documents, country, currency.
    {"SELECT SFZJLXMC FROM DM_GY_SFZJLX WHERE SFZJLX_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"201"},
     "居民身份证"},
    {"SELECT SFZJLXMC FROM DM_GY_SFZJLX WHERE SFZJLX_DM = ? AND XYBZ = 'Y' AND YXBZ = 'Y'",
     {"101"},
     "组织机构代码证"},
    {"SELECT GJHDQMC || '/' || GJHDQYWMC FROM DM_GY_GJHDQ WHERE GJHDQSZ_DM = ?",
     {"156"},
     "中国/China"},
    {"SELECT HBMC FROM DM_GY_HB WHERE HBSZ_DM = ?", {"156"}, "人民币"},
    // Environmental sub-items: the water-pollutant parent and the kind measured by volume.
    {"SELECT SJZSPM_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ? AND ZSXM_DM = '10121'",
     {"101212300"},
     "101212000"},
    // Reliefs of the environmental computation templates.
    {"SELECT COUNT(*) FROM DM_GY_SSJMXZ WHERE SSJMXZ_DM IN (?, ?)",
     {"0016064006", "0016064007"},
     "2"},
    // Authorities: the national root and the provincial bureau below it.
    {"SELECT SJSWJG_DM FROM DM_GY_SWJG WHERE SWJG_DM = ?", {"13300000000"}, "00000000000"},
    {"SELECT COUNT(*) FROM DM_GY_SWJG WHERE SWJG_DM = ? AND SJSWJG_DM IS NULL",
     {"00000000000"},
     "1"},
};

TEST(NationalCodesTest, NamedCodesArePresent) {
  for (const Expectation& e : kNamedCodes) {
    EXPECT_EQ(Scalar(e.sql, TextParams(e.params)), e.expected)
        << e.sql << " with " << (e.params.empty() ? "" : e.params[0]);
  }
}

struct ClassSet {
  const char* what;
  const char* zsxm;
  std::vector<std::string> codes;
  const char* unit;  // nullptr: any unit
};

const ClassSet kClasses[] = {
    {"passenger cars by displacement",
     "10114",
     {"101140101", "101140102", "101140103", "101140104", "101140105", "101140106", "101140107"},
     "0104"},
    {"buses by seats", "10114", {"101140211", "101140212"}, "0104"},
    {"vessels by net tonnage (motor vessels and tugs)",
     "10114",
     {"101140611", "101140612", "101140613", "101140614", "101140621", "101140622", "101140623",
      "101140624"},
     "0211"},
    {"yachts by length", "10114", {"101140631", "101140632", "101140633", "101140634"}, "0310"},
    {"noise bands",
     "10121",
     {"101214101", "101214102", "101214103", "101214104", "101214105", "101214106"},
     nullptr},
};

// Every named class is a valid sub-item of its tax item, has its unit and a current rate on
// the provincial bureau (the vehicle and vessel rules and the noise rule look them up).
TEST(NationalCodesTest, VehicleVesselAndNoiseClassesHaveUnitsAndRates) {
  for (const ClassSet& set : kClasses) {
    for (const std::string& code : set.codes) {
      SCOPED_TRACE(std::string(set.what) + " " + code);
      db::ResultSet row = QueryDb(
          "SELECT ZSXM_DM, JLDW_DM FROM DM_GY_ZSPM WHERE ZSPM_DM = ? AND XYBZ = 'Y'"
          " AND YXBZ = 'Y' AND datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ",
          {code});
      ASSERT_EQ(row.rows.size(), 1u);
      EXPECT_EQ(Texts(row, "ZSXM_DM")[0], set.zsxm);
      if (set.unit != nullptr) {
        EXPECT_EQ(Texts(row, "JLDW_DM")[0], set.unit);
      }
      // The latest revision only, as the unit-tax list keeps it.
      EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CS_GY_GLB_ZSPM A WHERE ZSPM_DM = ?"
                       " AND SWJG_DM = '13300000000' AND XYBZ = 'Y' AND YXBZ = 'Y'"
                       " AND YXQQ <= ? AND YXQZ >= ? AND SL_1 > 0 AND NOT EXISTS (SELECT 1"
                       " FROM CS_GY_GLB_ZSPM B WHERE B.ZSPM_DM = A.ZSPM_DM"
                       " AND B.SWJG_DM = A.SWJG_DM AND B.XGRQ > A.XGRQ)",
                       {code, YearEndText(), YearStartText()}),
                "1");
    }
  }
}

// The stamp lists exclude these codes by name, so they exist as valid items: the exclusion,
// not the data, is what keeps them out.
TEST(NationalCodesTest, ExcludedStampCodesExistAndAreValid) {
  const std::vector<std::string> excluded = {"101110301", "101110302", "101110303", "101110304",
                                             "101110305", "101110306", "101110307", "101119800",
                                             "101119901", "101119902", "101119903"};
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DM_GY_ZSPM WHERE ZSXM_DM = '10111' AND XYBZ = 'Y'"
                   " AND YXBZ = 'Y' AND datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ"
                   " AND ZSPM_DM IN (" +
                       Placeholders(excluded.size()) + ")",
                   TextParams(excluded)),
            std::to_string(excluded.size()));
}

}  // namespace
}  // namespace mbtq::test
