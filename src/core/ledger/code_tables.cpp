/*
 * Loads the stamp-duty code tables into the shared datasets and turns their rows into the entry
 * lists kept in LedgerState. A is a fixed query, B is built by SubItemsSql, and C and D are
 * macro-expanded with the enterprise and year. All four run in order and stop at the first
 * failure. Only A, B and C are read back through the per-table mappers; D's result stays in
 * qryCodeC. The remaining functions filter or format those lists for the combos.
 */
#include "core/ledger/code_tables.h"

#include <exception>

#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/workbook/address/code_queries.h"
#include "core/workbook/address/option_lists.h"

namespace mbtq::ledger {
namespace {

// A column missing from the result gives "" instead of failing, so every mapper works on any
// result shape.
std::string Text(const db::Dataset& set, size_t row, std::string_view field) {
  const int at = set.FieldIndex(field);
  if (at < 0) return {};
  return db::ValueText(set.Record(row)[at]);
}

// A null dataset counts as a failed query.
bool Run(db::Dataset* dataset, const base::ExpandedSql& sql) {
  return dataset != nullptr && db::ReopenQuery(dataset, sql.sql, sql.params);
}

// One mapper per code table: a result row of A, B or C to its entry-list item.
CodeOption StampItemOf(const db::Dataset& set, size_t row) {
  return {Text(set, row, "ZSPM_DM"), Text(set, row, "ZSPMMC")};
}
SubItem SubItemOf(const db::Dataset& set, size_t row) {
  return {Text(set, row, "ZSZM_DM"), Text(set, row, "ZSZMMC"), Text(set, row, "ZSPM_DM")};
}
Relief ReliefOf(const db::Dataset& set, size_t row) {
  return {Text(set, row, "jmxzdm"), Text(set, row, "jmxzmc"), Text(set, row, "swsxmc")};
}

template <class Item>
std::vector<Item> ReadAll(const db::Dataset& set, Item (*of)(const db::Dataset&, size_t)) {
  std::vector<Item> items;
  for (size_t i = 0; i < set.RecordCount(); ++i) items.push_back(of(set, i));
  return items;
}

}  // namespace

base::ExpandedSql SubItemsSql(const std::vector<std::string>& authorities) {
  base::ExpandedSql out;
  out.sql =
      "SELECT ZSZM_DM \"ZSZM_DM\",ZSZMMC \"ZSZMMC\",ZSPM_DM FROM DM_GY_ZSZM WHERE YXBZ='Y' AND "
      "XYBZ='Y' AND swjg_dm in (";
  // One placeholder and one bound value per code: {"x","y"} gives "in (?,?)" with two params in
  // that order.
  for (size_t i = 0; i < authorities.size(); ++i) {
    out.sql += i == 0 ? "?" : ",?";
    out.params.emplace_back(authorities[i]);
  }
  // An empty chain must match nothing, and "in ()" is no valid SQL.
  if (authorities.empty()) out.sql += "NULL";
  out.sql += ") ORDER BY ZSZM_DM";
  return out;
}

std::string CodeTableError(int query) {
  return "印花税数据初始出错" + std::to_string(query) + "，系统内部异常，请联系客服热线" +
         std::string(base::kHotline) + "！\n";
}

bool LoadCodeTables(const CodeTableInput& input, LedgerState* state) {
  base::MacroEngine macros;
  std::string error;
  base::ExpandedSql c;
  macros.SetMacro("FilterDjxh", input.djxh);
  macros.SetMacro("FilterZsxmdm", "10111");
  // A failed expansion is only recorded here; it surfaces as error 3 when the loop reaches C.
  const bool c_ok = macros.Expand(workbook::kStampReliefsSql, &c, &error);
  base::ExpandedSql d;
  const std::string year = std::to_string(input.year);
  // The rate query covers the whole input year: 2024 gives 2024-01-01 to 2024-12-31.
  macros.SetMacro("FilterSjq", year + "-01-01");
  macros.SetMacro("FilterSjz", year + "-12-31");
  const bool d_ok = macros.Expand(workbook::kUnitTaxSql, &d, &error);

  const base::ExpandedSql a{workbook::kLedgerStampItemsSql, {}};
  const base::ExpandedSql b = SubItemsSql(input.authorities);
  struct Step {
    db::Dataset* dataset;
    const base::ExpandedSql* sql;
    bool expanded;
  };
  // The step order fixes the error number (A 1 … D 4). A later failure leaves the earlier datasets
  // already reopened.
  const Step steps[] = {{db::qryMain(), &a, true},
                        {db::qryCodeA(), &b, true},
                        {db::qryCodeB(), &c, c_ok},
                        {db::qryCodeC(), &d, d_ok}};
  for (int i = 0; i < 4; ++i) {
    if (!steps[i].expanded || !Run(steps[i].dataset, *steps[i].sql)) {
      base::ShowMsg(nullptr, CodeTableError(i + 1));
      return false;
    }
  }
  // Reached only after all four queries succeed, so a failure leaves the state's lists untouched.
  state->StampItems = ReadAll(*db::qryMain(), &StampItemOf);
  state->SubItems = ReadAll(*db::qryCodeA(), &SubItemOf);
  state->Reliefs = ReadAll(*db::qryCodeB(), &ReliefOf);
  return true;
}

bool ReloadSubItems(const std::vector<std::string>& authorities, std::vector<SubItem>* items) {
  if (!Run(db::qryCodeA(), SubItemsSql(authorities))) return false;
  *items = ReadAll(*db::qryCodeA(), &SubItemOf);
  return true;
}

// Keeps B's order; the match is exact, with no trimming.
std::vector<CodeOption> SubItemsOf(const std::vector<SubItem>& items, std::string_view zspm_dm) {
  std::vector<CodeOption> out;
  for (const SubItem& item : items)
    if (item.zspm_dm == zspm_dm) out.push_back({item.zszm_dm, item.zszmmc});
  return out;
}

std::vector<std::string> TransferSubItemList(const std::vector<SubItem>& items) {
  std::vector<std::string> out;
  for (const SubItem& item : items)
    if (item.zspm_dm == kTransferItem) out.push_back(item.zszm_dm + "|" + item.zszmmc);
  return out;
}

std::vector<CodeOption> ReliefOptions(const std::vector<Relief>& reliefs) {
  // The leading empty item lets no relief be chosen; each later item has the code as its value and
  // the code and both names as its text.
  std::vector<CodeOption> out{{"", ""}};
  for (const Relief& r : reliefs)
    out.push_back({r.jmxzdm, r.jmxzdm + "|[" + r.jmxzmc + "][" + r.swsxmc + "]"});
  return out;
}

}  // namespace mbtq::ledger
