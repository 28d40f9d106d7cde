/*
 * Holds the SQL texts of the code datasets a work window opens, and builds the bound query of the
 * configuration rows. ExpandCodeQuery picks the text of one CodeQuery, sets on the caller's
 * MacroEngine the macros that text uses, and expands it into `out`. Period dates are put into
 * yyyy-mm-dd form and quoted before they reach a macro. The unit-tax year comes from
 * `values.today`. The relief texts share one head macro and differ only in their closing
 * conditions.
 */
#include "core/workbook/address/code_queries.h"

#include <string>

#include "core/base/text_utils.h"
#include "core/bureau/org_chain.h"
#include "core/db/filter.h"

namespace mbtq::workbook {

// Rows are ordered by division, then grade, then start of validity, so the rows of one division
// and grade run in date order.
const char kLandUnitTaxSql[] =
    "SELECT XZQHSZ_DM,TDDJ_DM,DWSE,YXQQ,YXQZ,JDXZ_DM FROM CS_DJ_TDDWSESZB A WHERE A.XYBZ='Y' AND "
    "A.YXBZ='Y' AND A.XZQHSZ_DM LIKE '33%' ORDER BY A.XZQHSZ_DM,A.TDDJ_DM,A.YXQQ";

const char kItemRatesSql[] = "SELECT * FROM CS_GY_GLB_ZSPM A WHERE A.XYBZ='Y' AND A.YXBZ='Y' ";

// FilterDq sits inside quotes in the text, while FilterCycs, FilterSq_q and FilterSq_z sit bare,
// so their values must arrive already quoted.
const char kPollutionEquivalentsSql[] =
    "SELECT  T.ZSPM_DM \"ZSPM_DM\",  T.ZSZM_DM \"ZSZM_DM\",  (SELECT ZSZMMC FROM DM_GY_ZSZM B "
    "WHERE T.ZSZM_DM=B.ZSZM_DM) \"ZSZM_MC\",  T.WRDLZ  \"WRDLZ\",  T.TZCWXS \"TZCWXS\",  "
    "T.TZZJSF \"TZZJSF\",  T.SFCZXJ  \"SFCZXJ\",  T.TZZBZ_1 \"TZZBZ_1\",  T.JSJSDWMC "
    "\"JSJSDWMC\",  T.SFCYCSBZ \"SFCYCSBZ\",  T.SFCZXJ    \"SFCZXJ\",  T.JLDW_DM   \"JLDW_DM\",  "
    "(SELECT JLDWMC FROM DM_GY_JLDW WHERE JLDW_DM=T.JLDW_DM AND YXBZ='Y' LIMIT 1,1) \"JLDWMC\"  "
    "FROM (  SELECT T.*  FROM CS_SB_HBSWRDLZTZZPZ T  WHERE T.YXBZ='Y' AND T.SWJG_DM like "
    "'<%FilterDq%>%'   AND T.SFCYCSBZ=<%FilterCycs%>  AND T.YXQQ<= <%FilterSq_z%>  AND T.YXQZ >= "
    "<%FilterSq_q%>  ORDER BY T.SWJG_DM ASC) T";

// The comma join is an inner join on JLDW_DM, so an item whose unit code has no row in DM_GY_JLDW
// is left out. The trailing space lets kVehicleTaxCondition be appended directly.
const char kItemsWithUnitsSql[] =
    "SELECT A.ZSXM_DM,A.ZSPM_DM,A.ZSPMMC,A.JLDW_DM,A.SL_1,A.ZSL,A.ZSL,B.JLDWMC FROM DM_GY_ZSPM "
    "A,DM_GY_JLDW B WHERE A.JLDW_DM=B.JLDW_DM  AND A.XYBZ='Y' AND A.YXBZ='Y' ";

const char kVehicleTaxCondition[] = " AND ZSXM_DM='10114' ";

// The two relief lists differ only in their item condition and the stamp duty's validity.
#define MBTQ_RELIEFS_HEAD                                                                   \
  " SELECT distinct  A.Ssjmxz_Dm \"jmxzdm\",A.SWSX_DM \"swsx_dm\",  B.Ssjmxzmc jmxzmc,"     \
  "C.swsxmc,'0' \"flag\",  b.yxqq,b.yxqz,d.jmzlx_dm \"jmzlx_dm\",  coalesce( e.jmfd, 0 ) "  \
  "\"jmfd\",  coalesce( e.jmed, 0 ) \"jmed\",  coalesce( e.jmsl, 0 ) \"jmsl\" FROM  "       \
  "CS_YH_SWSXJMXZDZB A,dm_gy_ssjmxz B,dm_gy_swsx C  LEFT JOIN cs_gy_ssjmxzyjmzlxdzb d ON "  \
  "a.zsxm_dm = d.zsxm_dm AND a.ssjmxz_dm = d.ssjmxz_dm AND d.xybz = 'Y' AND d.yxbz = 'Y'  " \
  "LEFT JOIN Cs_Gy_Ssjmxzjmfdedslgx e ON a.ssjmxz_dm = e.ssjmxz_dm AND e.xybz = 'Y' AND "   \
  "e.yxbz = 'Y' WHERE  A.Ssjmxz_Dm = B.Ssjmxz_Dm  AND A.swsx_dm = c.swsx_dm  "

// The LEFT JOINs keep a relief with no deduction-type or amount row. coalesce then gives 0 for
// jmfd, jmed and jmsl, and distinct drops repeats from the joins.
const char kVehicleReliefsSql[] = MBTQ_RELIEFS_HEAD
    "AND A.zsxm_dm = '10114' AND A.Yxbz = 'Y'  AND A.Xybz = 'Y'  AND B.Yxbz = 'Y'  AND B.Xybz = "
    "'Y'";

// Unlike the vehicle text, this one keeps only reliefs whose B.YXQQ..B.YXQZ covers the local
// current time.
const char kStampReliefsSql[] = MBTQ_RELIEFS_HEAD
    "AND A.zsxm_dm = '<%FilterZsxmdm%>' AND A.Yxbz = 'Y'  AND A.Xybz = 'Y'  AND "
    "datetime('now', 'localtime') BETWEEN B.YXQQ AND B.YXQZ  AND B.Yxbz = 'Y'  AND B.Xybz = 'Y'";

#undef MBTQ_RELIEFS_HEAD

// The IN clause reads MY_SWJG, which must come from the text OrgChainTable returns. That text is
// put in front with the quoted FilterSwjg placeholder.
std::string LocalVehicleReliefsSql() {
  return bureau::OrgChainTable("'<%FilterSwjg%>'", true) +
         " SELECT a.ssjmxz_dm AS \"jmxzdm\", b.ssjmxzmc AS \"jmxzmc\", a.yxqq, a.yxqz, a.jzbl "
         "FROM CS_SB_CCSDFJMPZB a, dm_gy_ssjmxz b WHERE a.ssjmxz_dm = b.ssjmxz_dm AND b.yxbz = "
         "'Y' AND a.swjg_dm IN ( SELECT swjg_dm FROM MY_SWJG )";
}

// A row is kept only when no other row of the same item and authority has a later XGRQ (the count
// is 0). Its validity must also overlap the year between FilterSjq and FilterSjz.
const char kUnitTaxSql[] =
    "SELECT A.ZSPM_DM,A.SWJG_DM AS \"SWJG_DM\", A.SL_1 AS \"SL\", A.ZSL AS \"ZSL\" FROM "
    "CS_GY_GLB_ZSPM A WHERE 1=1  AND A.YXQQ<= '<%FilterSjz%>'  AND A.YXQZ >= '<%FilterSjq%>' "
    "AND A.YXBZ = 'Y' AND A.XYBZ = 'Y' AND 1>(SELECT COUNT(1) FROM CS_GY_GLB_ZSPM B WHERE "
    "A.XGRQ<B.XGRQ AND A.ZSPM_DM=B.ZSPM_DM AND A.SWJG_DM=B.SWJG_DM) ORDER BY ZSPM_DM";

base::ExpandedSql VehicleClassUnitSql(std::string_view zspm) {
  return {
      "SELECT JLDW_DM FROM DM_GY_ZSPM WHERE YXBZ='Y' AND XYBZ='Y' AND ZSXM_DM ='10114' AND "
      "ZSPM_DM=?",
      {std::string(zspm)}};
}

// An empty sbbddm leaves out the form condition, so every form of the function is read. The order
// is XH as a number, then shorter LC first (a null LC counts as four characters), then LC, so "Z"
// comes before "AA".
base::ExpandedSql ConfigRowsSql(std::string_view sbxmdm, std::string_view sbbddm) {
  base::ExpandedSql out;
  out.sql =
      "SELECT SBXMDM,SBBDDM,LC,DYZB,XH,HC,SJGS,XSW,QZGZ,BTJY,SHEET FROM DM_SB_WJDRPZ_PFS WHERE "
      "YXBZ='Y'  AND SBXMDM=?";
  out.params.emplace_back(std::string(sbxmdm));
  if (!sbbddm.empty()) {
    out.sql += " AND SBBDDM=?";
    out.params.emplace_back(std::string(sbbddm));
  }
  out.sql += " ORDER BY XH+0,LENGTH(IFNULL(LC,'1111')),LC";
  return out;
}

namespace {

// A period bound as yyyy-MM-dd; a text that is no date stays as it is.
std::string PeriodDate(const std::string& text) {
  base::CivilDate date;
  return base::ParseDate(text, &date) ? base::FormatDate(date, "yyyy-mm-dd") : text;
}

}  // namespace

bool ExpandCodeQuery(CodeQuery query, const CodeQueryValues& values, base::MacroEngine* macros,
                     base::ExpandedSql* out, std::string* error) {
  *out = {};
  const char* text = nullptr;
  // `composed` lives outside the switch so the pointer taken from c_str() stays valid until Expand
  // reads it.
  std::string composed;
  switch (query) {
    case CodeQuery::kNone:
      return true;
    case CodeQuery::kLandUnitTax:
      text = kLandUnitTaxSql;
      break;
    case CodeQuery::kItemRates:
      text = kItemRatesSql;
      break;
    case CodeQuery::kPollutionEquivalentsN:
    case CodeQuery::kPollutionEquivalentsY:
      // FilterDq goes in unquoted because the text quotes it. The period bounds are passed through
      // PeriodDate and QuoteText because the text does not quote them.
      macros->SetMacro("FilterDq", "133");
      macros->SetMacro("FilterSwjg", db::QuoteText(values.swjgdm));
      macros->SetMacro("FilterCycs", query == CodeQuery::kPollutionEquivalentsN ? "'N'" : "'Y'");
      macros->SetMacro("FilterSq_q", db::QuoteText(PeriodDate(values.sssq_q)));
      macros->SetMacro("FilterSq_z", db::QuoteText(PeriodDate(values.sssq_z)));
      text = kPollutionEquivalentsSql;
      break;
    case CodeQuery::kItemsWithUnits:
      text = kItemsWithUnitsSql;
      break;
    case CodeQuery::kVehicleItemsWithUnits:
      composed = std::string(kItemsWithUnitsSql) + kVehicleTaxCondition;
      text = composed.c_str();
      break;
    case CodeQuery::kVehicleReliefs:
      macros->SetMacro("FilterDjxh", values.djxh);
      text = kVehicleReliefsSql;
      break;
    case CodeQuery::kLocalVehicleReliefs:
      // Left unquoted, because LocalVehicleReliefsSql quotes the placeholder itself.
      macros->SetMacro("FilterSwjg", values.swjgdm);
      composed = LocalVehicleReliefsSql();
      text = composed.c_str();
      break;
    case CodeQuery::kStampReliefs:
      macros->SetMacro("FilterDjxh", values.djxh);
      macros->SetMacro("FilterZsxmdm", "10111");
      text = kStampReliefsSql;
      break;
    case CodeQuery::kUnitTax: {
      // The whole calendar year of today, for example year Y gives the bounds "Y-01-01" and
      // "Y-12-31".
      const std::string year = std::to_string(values.today.year);
      macros->SetMacro("FilterSjq", year + "-01-01");
      macros->SetMacro("FilterSjz", year + "-12-31");
      text = kUnitTaxSql;
      break;
    }
  }
  // Whatever Expand reports is the result; a failure leaves its message in `error`.
  return macros->Expand(text, out, error);
}

}  // namespace mbtq::workbook
