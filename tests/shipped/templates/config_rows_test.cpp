// The configuration rows of each configured function, read as the workbook window reads them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <variant>

#include "core/sheet/cell_address.h"
#include "core/workbook/address/code_queries.h"
#include "template_table.h"

namespace {

// One configuration row: the sheet caption, the column letters, the member name (DYZB) and the XH
// row number.
struct ConfigRow {
  std::string sheet, lc, dyzb;
  int xh = 0;
};

// An XH equal to this value marks a list field, even in cases where XH otherwise gives a fixed
// cell's row.
constexpr int kListRow = 999999;

// Opens the database read-only through raw sqlite3 and runs the workbook's own ConfigRowsSql, so
// the test reads the same rows the window does. If the open or the prepare fails, no rows are
// returned, and the test then reports them as not found.
std::vector<ConfigRow> QueryConfig(const std::string& sbxmdm, const std::string& sbbddm) {
  std::vector<ConfigRow> rows;
  sqlite3* db = nullptr;
  const std::string path = (test::DistDir() / "tax_sb.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  const mbtq::base::ExpandedSql query = mbtq::workbook::ConfigRowsSql(sbxmdm, sbbddm);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    for (size_t i = 0; i < query.params.size(); ++i) {
      // std::get throws std::bad_variant_access for any parameter that is not a string.
      const auto& value = std::get<std::string>(query.params[i]);
      // Parameter positions are 1-based, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the text
      // before the bind returns.
      sqlite3_bind_text(st, static_cast<int>(i) + 1, value.c_str(), -1, SQLITE_TRANSIENT);
    }
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      // A NULL column reads as an empty string.
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.push_back({text(10), text(2), text(3), sqlite3_column_int(st, 4)});
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

struct Case {
  std::string sbxmdm, sbbddm, file;
  std::vector<std::string> required;  // request members the code relies on
  bool fixed_cells;                   // XH holds the row of fixed cells
};

class ConfigRows : public ::testing::TestWithParam<Case> {};

TEST_P(ConfigRows, FoundAndInTemplate) {
  const Case& k = GetParam();
  const auto rows = QueryConfig(k.sbxmdm, k.sbbddm);
  ASSERT_FALSE(rows.empty()) << k.sbxmdm << "/" << k.sbbddm;
  std::set<std::string> members;
  for (const auto& r : rows) members.insert(r.dyzb);
  // Every member the code relies on must appear among the rows' DYZB values.
  for (const auto& m : k.required) EXPECT_TRUE(members.count(m)) << m;

  auto book = test::LoadTemplate(k.file);
  ASSERT_TRUE(book) << k.file;
  std::map<std::string, int> heading_rows;
  for (const auto& t : test::TemplateSheets())
    if (t.file == k.file) heading_rows[t.sheet] = t.head_row - 1;
  // The related-party list sheets (0-based heading rows).
  for (const char* sheet :
       {"企业年度关联业务往来报告表填报表单", "G107000融通资金表融入资金",
        "G107000融通资金表融出资金", "G109000权益性投资表", "G110000成本分摊协议表-100",
        "G110000成本分摊协议表-200", "G112000境外关联方信息表"})
    heading_rows[sheet] = 2;
  heading_rows["G114010营业收入、税收和经营活动国别分布表"] = 4;
  heading_rows["G114011营业收入、税收和经营活动国别分布表（英文表）"] = 4;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sheet + " " + r.lc + " " + r.dyzb);
    const auto* sheet = book->FindSheet(r.sheet);
    ASSERT_NE(sheet, nullptr);
    const int col = mbtq::sheet::ColumnIndex(r.lc);
    ASSERT_GE(col, 0);
    // In a case with fixed cells, only rows whose XH is kListRow are checked as list fields.
    if (k.fixed_cells && r.xh != kListRow) {
      // A fixed cell: it exists and is either the clerk's or a total.
      const auto* cell = sheet->Find(r.xh - 1, col);
      ASSERT_NE(cell, nullptr);
      // The cell must be either open for entry or locked because it holds a formula.
      EXPECT_TRUE(!sheet->IsLocked(r.xh - 1, col) || cell->HasFormula());
      continue;
    }
    // A list field: a headed column of the sheet (the heading may be merged over rows).
    auto heading = [&](int row) {
      // Reading the top-left cell of the merge finds the heading even when it is merged over
      // several rows or columns.
      const auto top = sheet->MergeTopLeft(row, col);
      return sheet->DisplayText(top.row, top.col);
    };
    // A sheet with no known heading row fails here instead of reading some arbitrary row.
    ASSERT_TRUE(heading_rows.count(r.sheet));
    const int head = heading_rows[r.sheet];
    EXPECT_FALSE(heading(head).empty());
  }
}

const Case kCases[] = {
    {"cztdsysfcs",
     "cztdsys_syxxcj",
     "城镇土地使用税模板.xlsx",
     {"tdmc", "zytdmj", "tddjDm", "dwse", "yxqq"},
     false},
    {"cztdsysfcs", "fcs_syxxcj", "房产税模板.xlsx", {"fcmc", "fcyz", "jzmj", "sbzjsr"}, false},
    {"ccssyxxcj",
     "ccssyxxcj_clxxcj",
     "车辆税源信息采集.xlsx",
     {"pql", "hdzkrs", "zbzl", "clsbdm"},
     false},
    {"ccssyxxcj", "ccssyxxcj_cbxxcj", "船舶税源信息采集.xlsx", {"cbjdw", "cbdjh"}, false},
    {"jypfyfxs",
     "sb_jypfyfxs",
     "卷烟消费税纳税申报表（批发）.xlsx",
     {"jylb", "jylx", "xssl", "xse"},
     false},
    {"yhslfsycj",
     "",
     "印花税税源信息采集.xlsx",
     {"uuid", "zspm_dm", "zszm_dm", "sjjsrq", "sjjsje", "ssjmxz_dm", "sbqxlx", "syuuid", "dfslrmc",
      "dfslrnsrsbh", "dfslrsjje", "jsjehjs", "ynse", "jmse"},
     true},
    {"ndywwl",
     "",
     "企业年度关联业务往来报告表.xlsx",
     {"fglfsr", "glfsr", "sszbhj", "sfjtzzkgqy", "sfbzdwgbbgbsqy"},
     true},
};

// Joins sbxmdm and sbbddm with an underscore, or uses sbxmdm alone when sbbddm is empty. For
// example, "yhslfsycj" with an empty sbbddm gives just "yhslfsycj", and every case gets a
// different name.
std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return info.param.sbxmdm + (info.param.sbbddm.empty() ? "" : "_" + info.param.sbbddm);
}

INSTANTIATE_TEST_SUITE_P(All, ConfigRows, ::testing::ValuesIn(kCases), Name);

}  // namespace
