/*
 * Keeps the fixed code-table SQL and the single options in small name tables searched in order,
 * and builds the SQL of the item, rate, land-grade, pollutant and sub-item lists. Values from the
 * row or the enterprise are bound as parameters. Placeholders and AddParams keep the count of "?"
 * in step with the parameters in the same order. The item lists share a head limited to items
 * valid at the local current time. The stamp lists also share a fixed exclusion of item codes.
 */
#include "core/workbook/address/option_lists.h"

#include <array>
#include <utility>

namespace mbtq::workbook {
namespace {

struct NamedText {
  std::string_view name;
  const char* text;
};

// The related-party contents differ only in their code prefix.
#define MBTQ_GLJYNR_LIST(prefix)                                                             \
  "SELECT GLJYNR_DM,GLJYNRMC FROM DM_SB_GLJYNR  WHERE XYBZ='Y' AND YXBZ='Y'  AND GLJYNR_DM " \
  "LIKE '" prefix "%'  ORDER BY GLJYNR_DM"

// The declared size must equal the number of entries: extra entries fail to compile. In the three
// ORDER BY CASE lists, the row with code '156' sorts first because its sort key becomes '0'.
constexpr std::array<NamedText, 14> kFixedLists = {{
    {"sfzjlx",
     "SELECT SFZJLX_DM,SFZJLXMC FROM DM_GY_SFZJLX  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY "
     "SFZJLX_DM"},
    {"guoji",
     "SELECT GJHDQSZ_DM,GJHDQMC FROM DM_GY_GJHDQ  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE "
     "WHEN GJHDQSZ_DM='156' THEN '0' ELSE GJHDQSZ_DM END"},
    {"guoji_en",
     "SELECT GJHDQSZ_DM,GJHDQYWMC FROM DM_GY_GJHDQ  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE "
     "WHEN GJHDQSZ_DM='156' THEN '0' ELSE GJHDQSZ_DM END"},
    {"bizhong",
     "SELECT HBSZ_DM,HBMC FROM DM_GY_HB  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE WHEN "
     "HBSZ_DM='156' THEN '0' ELSE HBSZ_DM END"},
    {"bizhong_en",
     "SELECT HBSZ_DM,HBYWMC FROM DM_GY_HB  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE WHEN "
     "HBSZ_DM='156' THEN '0' ELSE HBSZ_DM END"},
    {"zsxm",
     "SELECT ZSXM_DM,ZSXMMC FROM DM_GY_ZSXM  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY ZSXM_DM"},
    {"jldw",
     "SELECT JLDW_DM,JLDWMC FROM DM_GY_JLDW  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY JLDW_DM"},
    {"gljynr_yxzc_suoyq", MBTQ_GLJYNR_LIST("01")},
    {"gljynr_yxzc_shiyq", MBTQ_GLJYNR_LIST("02")},
    {"gljynr_wxzc_suoyq", MBTQ_GLJYNR_LIST("03")},
    {"gljynr_wxzc_shiyq", MBTQ_GLJYNR_LIST("03")},
    {"gljynr_jrzc", MBTQ_GLJYNR_LIST("04")},
    {"gljynr_rtzj", MBTQ_GLJYNR_LIST("05")},
    {"gljynr_lw", MBTQ_GLJYNR_LIST("06")},
}};

#undef MBTQ_GLJYNR_LIST

// Each of these codes has exactly one option, already written as "code=name".
constexpr std::array<NamedText, 3> kSingleOptions = {{
    {"sbqx", "04=期满之日起15日内"},
    {"jkqx", "04=税款所属时期后15天"},
    {"nsqx", "10=年"},
}};

// A linear search where the first entry with the name wins; nullptr when the name is absent.
template <size_t N>
const char* Find(const std::array<NamedText, N>& table, std::string_view name) {
  for (const NamedText& entry : table)
    if (entry.name == name) return entry.text;
  return nullptr;
}

// The workbook's item lists and the ledger's 税目 combo share their head and exclusion.
#define MBTQ_ZSPM_LIST_HEAD                                                         \
  "SELECT ZSPM_DM,ZSPMMC,JLDW_DM FROM DM_GY_ZSPM WHERE XYBZ='Y' AND YXBZ='Y'  AND " \
  "datetime('now', 'localtime') BETWEEN YXQQ AND YXQZ"
// The leading space lets this be appended straight after another condition.
#define MBTQ_STAMP_EXCLUSION                                                         \
  " and zspm_dm not in('101110301','101110302','101110303','101110304','101110305'," \
  "'101110306','101110307','101119800','101119901','101119902','101119903')"

// One "?" per value, separated by commas, so 3 gives "?,?,?".
std::string Placeholders(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += i == 0 ? "?" : ",?";
  return text;
}

// The values are added in their given order, which must match the order of the placeholders they
// fill.
void AddParams(const std::vector<std::string>& values, base::ExpandedSql* out) {
  for (const std::string& value : values) out->params.emplace_back(value);
}

}  // namespace

const char* FixedListSql(std::string_view pzdm) { return Find(kFixedLists, pzdm); }

const char* SingleOption(std::string_view pzdm) { return Find(kSingleOptions, pzdm); }

const char kStampExclusion[] = MBTQ_STAMP_EXCLUSION;

// ZSXM_DM is always the first parameter, and the stamp items follow it in order. So two recognised
// items give "... AND ZSXM_DM=? and zspm_dm in (?,?) and zspm_dm not in(...) ORDER BY ZSPM_DM"
// with parameters [zsxm, item1, item2].
base::ExpandedSql ZspmListSql(std::string_view zsxm, ZspmScope scope,
                              const std::vector<std::string>& stamp_items) {
  base::ExpandedSql out;
  out.sql = MBTQ_ZSPM_LIST_HEAD " AND ZSXM_DM=?";
  out.params.emplace_back(std::string(zsxm));
  switch (scope) {
    case ZspmScope::kItem:
      break;
    case ZspmScope::kVehicles:
      out.sql +=
          " AND (ZSPM_DM LIKE '1011401%' OR ZSPM_DM LIKE '1011402%' OR ZSPM_DM LIKE "
          "'1011403%' OR ZSPM_DM LIKE '1011404%' OR ZSPM_DM LIKE '1011405%')";
      break;
    case ZspmScope::kVessels:
      out.sql += " AND (ZSPM_DM LIKE '1011406%' OR ZSPM_DM LIKE '1011409%')";
      break;
    case ZspmScope::kStampItems:
      out.sql += kStampExclusion;
      break;
    case ZspmScope::kStampRecognised:
    case ZspmScope::kStampUnrecognised:
      out.sql +=
          scope == ZspmScope::kStampRecognised ? " and zspm_dm in (" : " and zspm_dm not in (";
      out.sql += Placeholders(stamp_items.size()) + ")" + kStampExclusion;
      AddParams(stamp_items, &out);
      break;
  }
  out.sql += " ORDER BY ZSPM_DM";
  return out;
}

// Every condition is written into the text, so this list needs no parameters.
const char kLedgerStampItemsSql[] =
    MBTQ_ZSPM_LIST_HEAD MBTQ_STAMP_EXCLUSION " AND ZSXM_DM='10111' ORDER BY ZSPM_DM";

// The two rate columns of one item; RunSql reads them with two_per_row, so each becomes its own
// option.
base::ExpandedSql ZspmRateListSql(std::string_view zspm) {
  return {"SELECT A.SL_1,A.ZSL FROM DM_GY_ZSPM A  WHERE XYBZ='Y' AND YXBZ='Y'  AND ZSPM_DM=?",
          {std::string(zspm)}};
}

// A grade row with a NULL street matches any street. The row's date must fall within the grade's
// validity.
base::ExpandedSql LandGradeListSql(std::string_view xzqh, std::string_view jdxz,
                                   std::string_view yxqq) {
  return {
      "SELECT A.TDDJ_DM,B.TDDJMC  FROM CS_DJ_TDDWSESZB A,DM_DJ_TDDJ B WHERE A.XYBZ='Y' AND "
      "A.YXBZ='Y'  AND A.TDDJ_DM = B.TDDJ_DM AND A.XZQHSZ_DM = ? AND (A.JDXZ_DM = ? OR "
      "A.JDXZ_DM IS NULL) AND ? BETWEEN A.YXQQ AND A.YXQZ",
      {std::string(xzqh), std::string(jdxz), std::string(yxqq)}};
}

const char kWaterKindListSql[] =
    "SELECT ZSPM_DM \"FZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM WHERE ZSXM_DM='10121' AND "
    "SJZSPM_DM='101212000'  AND YXBZ='Y' ";

// "W" binds the chosen water kind as the parent item. "A" and "S" select items by code prefix. Any
// other category gives nullopt, which ListOf reports as no list.
std::optional<base::ExpandedSql> PollutantListSql(std::string_view category,
                                                  std::string_view water_kind) {
  if (category == "W") {
    return base::ExpandedSql{
        "SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM DM_GY_ZSPM  WHERE ZSXM_DM='10121'  "
        "AND SJZSPM_DM=? AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM ",
        {std::string(water_kind)}};
  }
  const char* pattern = category == "A" ? "'101211%'" : category == "S" ? "'101213%'" : nullptr;
  if (pattern == nullptr) return std::nullopt;
  return base::ExpandedSql{std::string("SELECT ZSPM_DM \"ZSPM_DM\",ZSPMMC \"ZSPMMC\" FROM "
                                       "DM_GY_ZSPM  WHERE ZSPM_DM LIKE ") +
                               pattern + " AND YXBZ='Y' AND XYBZ='Y' ORDER BY ZSPM_DM",
                           {}};
}

// An empty zspm drops the item condition, so every valid sub-item of the authorities is listed.
// The authority parameters follow the item code in the order of their placeholders.
base::ExpandedSql SubItemDetailListSql(std::string_view zspm,
                                       const std::vector<std::string>& authorities) {
  base::ExpandedSql out;
  out.sql = "SELECT ZSZM_DM \"ZSZM_DM\",ZSZMMC \"ZSZMMC\"  FROM DM_GY_ZSZM  WHERE ";
  if (!zspm.empty()) {
    out.sql += "ZSPM_DM=? AND YXBZ='Y' AND XYBZ='Y'";
    out.params.emplace_back(std::string(zspm));
  } else {
    out.sql += " YXBZ='Y' AND XYBZ='Y'";
  }
  out.sql += " and swjg_dm in (" + Placeholders(authorities.size()) + ") ORDER BY ZSZM_DM ";
  AddParams(authorities, &out);
  return out;
}

}  // namespace mbtq::workbook
