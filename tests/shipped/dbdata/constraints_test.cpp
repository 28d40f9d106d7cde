// The rules the system's queries put on the shipped code tables, checked on the built file:
// each check is a query that lists the offending rows, so a failure names them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shipped_db.h"

namespace mbtq::test {
namespace {

// Renders at most the first 20 rows, each on its own indented line with its columns joined by " |
// " and NULL shown as <NULL>; for example, a row ('13301000000', NULL) becomes "\n  13301000000 |
// <NULL>". An empty result yields an empty string.
std::string Describe(const db::ResultSet& result) {
  std::string text;
  for (size_t r = 0; r < result.rows.size() && r < 20; ++r) {
    text += "\n  ";
    for (size_t c = 0; c < result.rows[r].size(); ++c) {
      if (c > 0) text += " | ";
      text += db::IsNull(result.rows[r][c]) ? "<NULL>" : db::ValueText(result.rows[r][c]);
    }
  }
  return text;
}

// A rule holds when its offenders query returns no rows; any rows it returns are the ones that
// break it.
struct Check {
  const char* what;
  const char* offenders;  // query listing the rows that break the rule
};

// Recursive walks carry a depth limit so that a broken seed fails instead of hanging.
const Check kChecks[] = {
    {"authority chain with a cycle (or an authority that is its own superior)",
     "WITH RECURSIVE walk(start, dm, path, depth) AS ("
     " SELECT SWJG_DM, SJSWJG_DM, '/' || SWJG_DM || '/', 1 FROM DM_GY_SWJG"
     " UNION ALL"
     " SELECT w.start, s.SJSWJG_DM, w.path || s.SWJG_DM || '/', w.depth + 1"
     " FROM walk w JOIN DM_GY_SWJG s ON s.SWJG_DM = w.dm"
     " WHERE instr(w.path, '/' || s.SWJG_DM || '/') = 0 AND w.depth < 64)"
     " SELECT start, path FROM walk WHERE instr(path, '/' || dm || '/') > 0"},
    {"authority whose superior does not exist",
     "SELECT SWJG_DM, SJSWJG_DM FROM DM_GY_SWJG a WHERE SJSWJG_DM IS NOT NULL"
     " AND NOT EXISTS (SELECT 1 FROM DM_GY_SWJG b WHERE b.SWJG_DM = a.SJSWJG_DM)"},
    {"authority that does not walk up to the national root 00000000000",
     "WITH RECURSIVE up(start, dm, sj, depth) AS ("
     " SELECT SWJG_DM, SWJG_DM, SJSWJG_DM, 1 FROM DM_GY_SWJG"
     " UNION ALL"
     " SELECT up.start, s.SWJG_DM, s.SJSWJG_DM, up.depth + 1 FROM up"
     " JOIN DM_GY_SWJG s ON s.SWJG_DM = up.sj WHERE up.depth < 64)"
     " SELECT start, dm FROM up WHERE sj IS NULL AND dm <> '00000000000'"},
    {"national root missing, or with a superior",
     "SELECT 'missing' WHERE NOT EXISTS (SELECT 1 FROM DM_GY_SWJG"
     " WHERE SWJG_DM = '00000000000' AND SJSWJG_DM IS NULL AND XYBZ = 'Y' AND YXBZ = 'Y')"},
    {"top row below the national root other than the provincial 13300000000 (the picker "
     "takes the first top row as its root)",
     "SELECT SWJG_DM FROM DM_GY_SWJG WHERE SJSWJG_DM = '00000000000'"
     " AND SWJG_DM <> '13300000000'"
     " UNION ALL SELECT 'no provincial row' WHERE NOT EXISTS (SELECT 1 FROM DM_GY_SWJG"
     " WHERE SWJG_DM = '13300000000' AND SJSWJG_DM = '00000000000')"},
    {"authority code that is not 11 digits, or a provincial code outside 133",
     "SELECT SWJG_DM FROM DM_GY_SWJG WHERE length(SWJG_DM) <> 11"
     " OR SWJG_DM GLOB '*[^0-9]*' OR (SWJG_DM <> '00000000000' AND SWJG_DM NOT LIKE '133%')"},
    {"valid authority below an invalid one (its chain would stop early)",
     "SELECT a.SWJG_DM FROM DM_GY_SWJG a JOIN DM_GY_SWJG b ON b.SWJG_DM = a.SJSWJG_DM"
     " WHERE a.XYBZ = 'Y' AND a.YXBZ = 'Y' AND NOT (b.XYBZ = 'Y' AND b.YXBZ = 'Y')"},

    {"division whose superior does not exist",
     "SELECT XZQHSZ_DM FROM DM_GY_XZQH a WHERE SJXZQHSZ_DM IS NOT NULL"
     " AND NOT EXISTS (SELECT 1 FROM DM_GY_XZQH b WHERE b.XZQHSZ_DM = a.SJXZQHSZ_DM)"},
    {"division code not 6 digits, or not inside its superior's code",
     "SELECT XZQHSZ_DM FROM DM_GY_XZQH WHERE length(XZQHSZ_DM) <> 6"
     " OR XZQHSZ_DM GLOB '*[^0-9]*' OR XZQHSZ_DM <= SJXZQHSZ_DM"
     " OR substr(XZQHSZ_DM, 1, 2) <> substr(SJXZQHSZ_DM, 1, 2)"},
    {"Zhejiang division other than the province without a superior",
     "SELECT XZQHSZ_DM FROM DM_GY_XZQH WHERE XZQHSZ_DM LIKE '33%' AND SJXZQHSZ_DM IS NULL"
     " AND XZQHSZ_DM <> '330000'"},
    {"street whose division does not exist, or whose code does not begin with it",
     "SELECT JDXZ_DM, XZQHSZ_DM FROM DM_GY_JDXZ j WHERE substr(JDXZ_DM, 1, 6) <> XZQHSZ_DM"
     " OR length(JDXZ_DM) <> 9"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_XZQH x WHERE x.XZQHSZ_DM = j.XZQHSZ_DM)"},

    {"industry section with a superior, or a numeric industry without one",
     "SELECT HY_DM FROM DM_GY_HY WHERE (HY_DM GLOB '[A-Z]' AND SJHY_DM IS NOT NULL)"
     " OR (HY_DM GLOB '[0-9]*' AND SJHY_DM IS NULL) OR NOT (HY_DM GLOB '[A-Z]'"
     " OR HY_DM GLOB '[0-9][0-9]' OR HY_DM GLOB '[0-9][0-9][0-9]'"
     " OR HY_DM GLOB '[0-9][0-9][0-9][0-9]')"},
    {"industry whose superior does not exist or is not one level up",
     "SELECT HY_DM, SJHY_DM FROM DM_GY_HY a WHERE SJHY_DM IS NOT NULL AND ("
     " NOT EXISTS (SELECT 1 FROM DM_GY_HY b WHERE b.HY_DM = a.SJHY_DM)"
     " OR (length(HY_DM) = 2 AND NOT SJHY_DM GLOB '[A-Z]')"
     " OR (length(HY_DM) > 2 AND (length(SJHY_DM) <> length(HY_DM) - 1"
     " OR substr(HY_DM, 1, length(SJHY_DM)) <> SJHY_DM)))"},

    {"sub-item of an unknown tax item, unit or parent sub-item",
     "SELECT ZSPM_DM FROM DM_GY_ZSPM p WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_ZSXM x WHERE x.ZSXM_DM = p.ZSXM_DM)"
     " OR (JLDW_DM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DM_GY_JLDW u"
     " WHERE u.JLDW_DM = p.JLDW_DM))"
     " OR (SJZSPM_DM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DM_GY_ZSPM s"
     " WHERE s.ZSPM_DM = p.SJZSPM_DM))"
     " OR substr(ZSPM_DM, 1, 5) <> ZSXM_DM"},
    {"sub-item detail of an unknown sub-item or authority",
     "SELECT ZSZM_DM FROM DM_GY_ZSZM z WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_ZSPM p WHERE p.ZSPM_DM = z.ZSPM_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_SWJG s WHERE s.SWJG_DM = z.SWJG_DM)"},
    {"sub-item rate of an unknown sub-item or authority",
     "SELECT ZSPM_DM, SWJG_DM FROM CS_GY_GLB_ZSPM g WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_ZSPM p WHERE p.ZSPM_DM = g.ZSPM_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_SWJG s WHERE s.SWJG_DM = g.SWJG_DM)"
     " OR (SL_1 IS NULL AND ZSL IS NULL)"},
    {"sub-item detail rate of an unknown detail or authority",
     "SELECT ZSPM_DM, ZSZM_DM, SWJG_DM FROM CS_GY_GLB_ZSZM g WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_ZSZM z WHERE z.ZSZM_DM = g.ZSZM_DM"
     " AND z.ZSPM_DM = g.ZSPM_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_SWJG s WHERE s.SWJG_DM = g.SWJG_DM) OR SL IS NULL"},
    {"environmental sub-item with more than one valid rate (the computation sheets take the "
     "first rate of a sub-item, whatever its authority)",
     "SELECT ZSPM_DM, COUNT(*) FROM CS_GY_GLB_ZSPM WHERE XYBZ = 'Y' AND YXBZ = 'Y'"
     " AND ZSPM_DM LIKE '10121%' GROUP BY ZSPM_DM HAVING COUNT(*) > 1"},
    {"environmental pollutant (a sub-item with a unit) without a unit tax",
     "SELECT ZSPM_DM FROM DM_GY_ZSPM p WHERE ZSXM_DM = '10121' AND JLDW_DM IS NOT NULL"
     " AND NOT EXISTS (SELECT 1 FROM CS_GY_GLB_ZSPM g WHERE g.ZSPM_DM = p.ZSPM_DM"
     " AND g.XYBZ = 'Y' AND g.YXBZ = 'Y')"},

    {"land rate of an unknown division, grade or street",
     "SELECT XZQHSZ_DM, TDDJ_DM, JDXZ_DM FROM CS_DJ_TDDWSESZB t WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_XZQH x WHERE x.XZQHSZ_DM = t.XZQHSZ_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_DJ_TDDJ g WHERE g.TDDJ_DM = t.TDDJ_DM)"
     " OR (JDXZ_DM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DM_GY_JDXZ j"
     " WHERE j.JDXZ_DM = t.JDXZ_DM AND j.XZQHSZ_DM = t.XZQHSZ_DM))"
     " OR XZQHSZ_DM NOT LIKE '33%'"},
    {"division with two valid land rates for one grade (the grade rule looks up by division "
     "and grade only and would log TDDJ 多条)",
     "SELECT XZQHSZ_DM, TDDJ_DM, COUNT(*) FROM CS_DJ_TDDWSESZB WHERE XYBZ = 'Y'"
     " AND YXBZ = 'Y' GROUP BY XZQHSZ_DM, TDDJ_DM HAVING COUNT(*) > 1"},

    {"relief mapping to an unknown relief, tax matter or tax item",
     "SELECT SSJMXZ_DM, SWSX_DM, ZSXM_DM FROM CS_YH_SWSXJMXZDZB a WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_SSJMXZ b WHERE b.SSJMXZ_DM = a.SSJMXZ_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_SWSX c WHERE c.SWSX_DM = a.SWSX_DM)"
     " OR NOT EXISTS (SELECT 1 FROM DM_GY_ZSXM x WHERE x.ZSXM_DM = a.ZSXM_DM)"},
    {"relief kind, share or local relief of an unknown relief or authority",
     "SELECT SSJMXZ_DM FROM cs_gy_ssjmxzyjmzlxdzb d WHERE NOT EXISTS (SELECT 1"
     " FROM DM_GY_SSJMXZ b WHERE b.SSJMXZ_DM = d.SSJMXZ_DM)"
     " UNION ALL SELECT SSJMXZ_DM FROM Cs_Gy_Ssjmxzjmfdedslgx e WHERE NOT EXISTS (SELECT 1"
     " FROM DM_GY_SSJMXZ b WHERE b.SSJMXZ_DM = e.SSJMXZ_DM)"
     " UNION ALL SELECT SSJMXZ_DM FROM CS_SB_CCSDFJMPZB l WHERE NOT EXISTS (SELECT 1"
     " FROM DM_GY_SSJMXZ b WHERE b.SSJMXZ_DM = l.SSJMXZ_DM) OR NOT EXISTS (SELECT 1"
     " FROM DM_GY_SWJG s WHERE s.SWJG_DM = l.SWJG_DM)"},

    {"pollution equivalent of an unknown pollutant, detail, unit or a non-provincial authority",
     "SELECT ZSPM_DM, ZSZM_DM FROM CS_SB_HBSWRDLZTZZPZ t WHERE"
     " NOT EXISTS (SELECT 1 FROM DM_GY_ZSPM p WHERE p.ZSPM_DM = t.ZSPM_DM"
     " AND p.ZSXM_DM = '10121')"
     " OR (ZSZM_DM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DM_GY_ZSZM z"
     " WHERE z.ZSZM_DM = t.ZSZM_DM AND z.ZSPM_DM = t.ZSPM_DM))"
     " OR (JLDW_DM IS NOT NULL AND NOT EXISTS (SELECT 1 FROM DM_GY_JLDW u"
     " WHERE u.JLDW_DM = t.JLDW_DM))"
     " OR SWJG_DM NOT LIKE '133%'"},
    {"two valid pollution equivalents for one pollutant and period (the sheets would log "
     "WRDLZ 多条)",
     "SELECT a.ZSPM_DM, a.ZSZM_DM, a.SFCYCSBZ FROM CS_SB_HBSWRDLZTZZPZ a"
     " JOIN CS_SB_HBSWRDLZTZZPZ b ON a.rowid < b.rowid AND a.ZSPM_DM = b.ZSPM_DM"
     " AND a.ZSZM_DM IS b.ZSZM_DM AND a.SFCYCSBZ = b.SFCYCSBZ"
     " AND a.YXQQ <= b.YXQZ AND b.YXQQ <= a.YXQZ"
     " WHERE a.YXBZ = 'Y' AND b.YXBZ = 'Y'"},
};

// EXPECT rather than ASSERT inside the loop, so one run reports every broken rule, each with up to
// 20 offending rows.
TEST(ShippedDbConstraintsTest, EveryRuleHolds) {
  ASSERT_NE(ShippedDb(), nullptr);
  for (const Check& check : kChecks) {
    // In the cycle check, the walk keeps the codes it has passed in a slash-delimited path and
    // stops extending when the next code is already on it; for example, A above B and B above A
    // gives path "/A/B/" with dm A, which is reported, and a self-superior A is caught at once by
    // "/A/" with dm A.
    db::ResultSet offenders = QueryDb(check.offenders);
    EXPECT_TRUE(offenders.rows.empty()) << check.what << ":" << Describe(offenders);
  }
}

// Names of the tables of the schema (sqlite's own excluded), as declared.
std::vector<std::string> TableNames() {
  // Names come back as declared, ordered without regard to case, so callers compare them through
  // SameName or by uppercasing.
  return Texts(QueryDb("SELECT name FROM sqlite_master WHERE type = 'table'"
                       " AND name NOT LIKE 'sqlite_%' ORDER BY name COLLATE NOCASE"),
               "name");
}

struct Column {
  std::string table;
  std::string name;
  bool not_null;
  std::string default_value;
};

std::vector<Column> AllColumns() {
  db::ResultSet result = QueryDb(
      "SELECT m.name AS tbl, p.name AS col, p.\"notnull\" AS nn, p.dflt_value AS dflt"
      " FROM sqlite_master m, pragma_table_info(m.name) p"
      " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, p.cid");
  std::vector<Column> columns;
  std::vector<std::string> tables = Texts(result, "tbl");
  std::vector<std::string> names = Texts(result, "col");
  std::vector<std::string> not_null = Texts(result, "nn");
  std::vector<std::string> defaults = TextsOrNull(result, "dflt");
  // The four vectors come from the same result set, so index i names the same column in each.
  for (size_t i = 0; i < tables.size(); ++i) {
    columns.push_back({tables[i], names[i], not_null[i] == "1", defaults[i]});
  }
  return columns;
}

bool SameName(const std::string& a, const std::string& b) {
  // Lengths are compared first, then the bytes after ASCII uppercasing; the unsigned char cast
  // keeps toupper defined for bytes above 127. For example, "qyHistory" and "QYHISTORY" match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Identifiers below come from the schema itself, never from outside.
std::string Quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

TEST(ShippedDbConstraintsTest, HoldsExactlyTheTablesTheSystemUses) {
  const std::set<std::string> expected = {"CS_DJ_TDDWSESZB",
                                          "CS_GY_GLB_ZSPM",
                                          "CS_GY_GLB_ZSZM",
                                          "CS_GY_SSJMXZJMFDEDSLGX",
                                          "CS_GY_SSJMXZYJMZLXDZB",
                                          "CS_SB_CCSDFJMPZB",
                                          "CS_SB_HBSWRDLZTZZPZ",
                                          "CS_YH_SWSXJMXZDZB",
                                          "DJ_QYXX",
                                          "DM_DJ_TDDJ",
                                          "DM_GY_GJHDQ",
                                          "DM_GY_HB",
                                          "DM_GY_HY",
                                          "DM_GY_JDXZ",
                                          "DM_GY_JLDW",
                                          "DM_GY_SFZJLX",
                                          "DM_GY_SSJMXZ",
                                          "DM_GY_SWJG",
                                          "DM_GY_SWSX",
                                          "DM_GY_XZQH",
                                          "DM_GY_ZSPM",
                                          "DM_GY_ZSXM",
                                          "DM_GY_ZSZM",
                                          "DM_SB_GLJYNR",
                                          "DM_SB_WJDRPZ_PFS",
                                          "QYHISTORY",
                                          "SB_CXS_YHSLFSYXX"};
  std::set<std::string> actual;
  // Names are uppercased before insertion so declared case does not matter; comparing sets catches
  // both extra and missing tables.
  for (std::string name : TableNames()) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    actual.insert(name);
  }
  EXPECT_EQ(actual, expected);
}

// The three tables that must ship without rows; on the empty history, max(qyid) is NULL, ifnull
// turns it into 0, and the next id is 0 + 1 = 1.
TEST(ShippedDbConstraintsTest, EnterpriseHistoryAndLedgerTablesShipEmpty) {
  for (const char* table : {"dj_qyxx", "qyHistory", "SB_CXS_YHSLFSYXX"}) {
    EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  // The login takes the first id from the empty history.
  EXPECT_EQ(Scalar("select ifnull(max(qyid),0)+1 from qyHistory"), "1");
}

TEST(ShippedDbConstraintsTest, CodeTablesAreFilled) {
  for (const std::string& table : TableNames()) {
    // The three tables that ship empty, plus DM_SB_WJDRPZ_PFS, which this test does not require to
    // have rows.
    if (SameName(table, "dj_qyxx") || SameName(table, "qyHistory") ||
        SameName(table, "SB_CXS_YHSLFSYXX") || SameName(table, "DM_SB_WJDRPZ_PFS")) {
      continue;
    }
    // The name is quoted because it is taken from the schema as declared.
    EXPECT_NE(Scalar("SELECT COUNT(*) FROM " + Quoted(table)), "0") << table << " is empty";
  }
}

// The ledger grid copies every non-NULL column of "select *" into the field of the same name,
// so the table holds exactly the ledger's columns.
TEST(ShippedDbConstraintsTest, LedgerTableHasTheLedgerColumns) {
  // Binds a key under which no row is expected, so only the column list in result.fields is
  // examined, and since the vectors are compared element by element, column order counts too.
  db::ResultSet result = QueryDb("select * from SB_CXS_YHSLFSYXX where nsrdzdah = ?",
                                 {std::string("10113301000012345678")});
  std::vector<std::string> names;
  for (const db::Field& field : result.fields) names.push_back(field.name);
  const std::vector<std::string> expected = {
      "uuid",        "nsrdzdah",  "nsrsbh",      "tbrq",    "czlx",   "ynspzbh", "yspzmc",
      "zspm_dm",     "zszm_dm",   "ynspzsllsrq", "jsjehjs", "sjjsrq", "sjjsje",  "dfslrmc",
      "dfslrnsrsbh", "dfslrsjje", "ssjmxz_dm",   "jmse",    "sbrq",   "sssq_q",  "sssq_z"};
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(result.rows.empty());
}

// The flags the queries compare with 'Y' are never NULL and hold only 'Y' or 'N'; every code
// table carries XYBZ and YXBZ, declared NOT NULL with the default 'Y'.
TEST(ShippedDbConstraintsTest, FlagsAreNeverNull) {
  // The columns this test treats as Y/N flags; a column counts as a flag when its name matches one
  // of these regardless of case.
  const std::vector<std::string> flags = {"XYBZ", "YXBZ", "GHBZ", "SFCZXJ", "TZZBZ_1", "SFCYCSBZ"};
  std::vector<Column> columns = AllColumns();
  ASSERT_FALSE(columns.empty());
  std::set<std::string> tables_with_both;
  int flag_columns = 0;
  for (const Column& column : columns) {
    bool is_flag = false;
    for (const std::string& flag : flags) is_flag = is_flag || SameName(column.name, flag);
    if (!is_flag) continue;
    ++flag_columns;
    EXPECT_TRUE(column.not_null) << column.table << "." << column.name;
    // A declared default must exist, so an insert that omits the flag cannot store NULL.
    EXPECT_NE(column.default_value, "<NULL>") << column.table << "." << column.name;
    // The explicit IS NULL is needed because `NULL NOT IN ('Y', 'N')` evaluates to NULL rather
    // than true, so a NULL flag would otherwise go uncounted.
    std::string sql = "SELECT COUNT(*) FROM " + Quoted(column.table) + " WHERE " +
                      Quoted(column.name) + " IS NULL OR " + Quoted(column.name) +
                      " NOT IN ('Y', 'N')";
    EXPECT_EQ(Scalar(sql), "0") << column.table << "." << column.name;
    if (SameName(column.name, "XYBZ") || SameName(column.name, "YXBZ")) {
      // dflt_value keeps the default's SQL text, quotes included, so the expected text is "'Y'".
      EXPECT_EQ(column.default_value, "'Y'") << column.table << "." << column.name;
    }
    // The set records the tables that have an XYBZ column; the loop below requires one for every
    // table except the four skipped ones.
    if (SameName(column.name, "XYBZ")) tables_with_both.insert(column.table);
  }
  // Guards against finding no flag columns at all, in which case every check above would pass
  // vacuously.
  EXPECT_GT(flag_columns, 0);
  for (const std::string& table : TableNames()) {
    if (SameName(table, "dj_qyxx") || SameName(table, "qyHistory") ||
        SameName(table, "SB_CXS_YHSLFSYXX") || SameName(table, "DM_SB_WJDRPZ_PFS")) {
      continue;
    }
    // Both names are read from the schema as declared, so their case matches in the set lookup.
    EXPECT_EQ(tables_with_both.count(table), 1u) << table << " has no XYBZ";
  }
}

// Validity and revision dates are real calendar days written "yyyy-mm-dd" (the queries compare
// them as text), and every validity window ends on or after its start.
TEST(ShippedDbConstraintsTest, DatesAreWellFormed) {
  // Dates are found by column name only, in any table.
  const std::vector<std::string> dates = {"YXQQ", "YXQZ", "XGRQ"};
  int date_columns = 0;
  std::set<std::string> with_window;
  for (const Column& column : AllColumns()) {
    bool is_date = false;
    for (const std::string& date : dates) is_date = is_date || SameName(column.name, date);
    if (!is_date) continue;
    ++date_columns;
    std::string col = Quoted(column.name);
    // `date(x) IS NOT x` catches any text that is not a bare yyyy-mm-dd day; for example,
    // '2024-01-01 08:00:00' gives date() '2024-01-01', which differs, and IS NOT also treats a
    // NULL result as a difference.
    db::ResultSet bad =
        QueryDb("SELECT " + col + " FROM " + Quoted(column.table) + " WHERE " + col +
                " IS NULL OR typeof(" + col + ") <> 'text' OR date(" + col + ") IS NOT " + col);
    EXPECT_TRUE(bad.rows.empty()) << column.table << "." << column.name << ":" << Describe(bad);
    // YXQQ marks a table with a validity window; the expected set below pins exactly which tables
    // have one.
    if (SameName(column.name, "YXQQ")) with_window.insert(column.table);
  }
  // The tables whose validity windows the queries compare, plus XGRQ of the revisions.
  EXPECT_EQ(with_window,
            (std::set<std::string>{"CS_DJ_TDDWSESZB", "CS_GY_GLB_ZSPM", "CS_GY_GLB_ZSZM",
                                   "CS_SB_CCSDFJMPZB", "CS_SB_HBSWRDLZTZZPZ", "DM_GY_SSJMXZ",
                                   "DM_GY_ZSPM"}));
  // Every window table contributes YXQQ and YXQZ, plus one XGRQ column in total, so seven tables
  // give 2 × 7 + 1 = 15; a missing YXQZ or an extra XGRQ changes the count.
  EXPECT_EQ(date_columns, 2 * static_cast<int>(with_window.size()) + 1);
  for (const std::string& table : with_window) {
    // Well-formed yyyy-mm-dd text sorts in date order, so a text comparison finds every window
    // that ends before it starts.
    db::ResultSet bad = QueryDb("SELECT YXQQ, YXQZ FROM " + Quoted(table) + " WHERE YXQQ > YXQZ");
    EXPECT_TRUE(bad.rows.empty()) << table << ":" << Describe(bad);
  }
}

// Amounts and rates read back as numbers.
TEST(ShippedDbConstraintsTest, AmountsAreNumbers) {
  // Table and column pairs whose stored values must be numeric.
  const struct {
    const char* table;
    const char* column;
  } kAmounts[] = {{"DM_GY_ZSPM", "SL_1"},
                  {"DM_GY_ZSPM", "ZSL"},
                  {"CS_GY_GLB_ZSPM", "SL_1"},
                  {"CS_GY_GLB_ZSPM", "ZSL"},
                  {"CS_GY_GLB_ZSZM", "SL"},
                  {"CS_DJ_TDDWSESZB", "DWSE"},
                  {"CS_SB_HBSWRDLZTZZPZ", "WRDLZ"},
                  {"CS_SB_HBSWRDLZTZZPZ", "TZCWXS"},
                  {"Cs_Gy_Ssjmxzjmfdedslgx", "JMFD"},
                  {"CS_SB_CCSDFJMPZB", "JZBL"}};
  for (const auto& amount : kAmounts) {
    // typeof reports the storage class, so a number stored as text, such as '0.03', fails while
    // NULL is allowed.
    std::string sql = std::string("SELECT COUNT(*) FROM ") + amount.table + " WHERE typeof(" +
                      amount.column + ") NOT IN ('integer', 'real', 'null')";
    EXPECT_EQ(Scalar(sql), "0") << amount.table << "." << amount.column;
  }
}

// The tests open the shipped file without the right to change it.
TEST(ShippedDbConstraintsTest, IsOpenedReadOnly) {
  db::Connection* c = ShippedDb();
  ASSERT_NE(c, nullptr);
  // Deletion must throw db::DbError; the count that follows shows the rows are still there after
  // the failed attempt.
  EXPECT_THROW(c->Execute("DELETE FROM DM_GY_ZSXM"), db::DbError);
  EXPECT_NE(Scalar("SELECT COUNT(*) FROM DM_GY_ZSXM"), "0");
}

}  // namespace
}  // namespace mbtq::test
