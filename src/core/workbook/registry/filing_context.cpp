/*
 * Builds a FilingContext for a filing function. It looks up the function's entry, copies its
 * title, kind, codes and split column map, reads the template's JSON entry, then loads its
 * configuration rows. LoadConfigRows runs ConfigRowsSql on the main connection, and ConfigRowsOf
 * turns each record into a ConfigRow by field name.
 */
#include "core/workbook/registry/filing_context.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/db/database.h"
#include "core/db/dataset.h"
#include "core/db/operations.h"
#include "core/workbook/address/code_queries.h"
#include "core/workbook/registry/filing_functions.h"
#include "core/workbook/registry/template_config.h"

namespace mbtq::workbook {

int FilingContext::Column(std::string_view title) const {
  return bureau::ColumnOfMap(column_map, title, -1);
}

std::vector<ConfigRow> ConfigRowsOf(db::Dataset& dataset) {
  std::vector<ConfigRow> rows;
  if (!dataset.Active()) return rows;
  const auto text = [&](const db::Row& row, std::string_view name) {
    const int index = dataset.FieldIndex(name);
    // A field the dataset lacks yields empty text, so a missing column does not stop the rows from
    // loading.
    return index < 0 ? std::string() : db::ValueText(row.at(static_cast<size_t>(index)));
  };
  for (size_t i = 0; i < dataset.RecordCount(); ++i) {
    const db::Row& row = dataset.Record(i);
    rows.push_back({text(row, "SBXMDM"), text(row, "SBBDDM"), text(row, "SHEET"), text(row, "XH"),
                    text(row, "LC"), text(row, "DYZB"), text(row, "QZGZ"), text(row, "SJGS")});
  }
  return rows;
}

bool LoadConfigRows(std::string_view sbxmdm, std::string_view sbbddm, std::vector<ConfigRow>* rows,
                    std::string* error) {
  rows->clear();
  // A function with no configuration codes succeeds with the cleared, empty list.
  if (sbxmdm.empty()) return true;
  db::Dataset dataset("qryPzConfig", db::MainConnection());
  const base::ExpandedSql sql = ConfigRowsSql(sbxmdm, sbbddm);
  if (!db::ReopenQuery(&dataset, sql.sql, sql.params)) {
    *error = "无法读取配置行：" + std::string(sbxmdm);
    return false;
  }
  *rows = ConfigRowsOf(dataset);
  return true;
}

bool LoadFilingContext(const std::filesystem::path& appdir, std::string_view sbxmdm,
                       std::string_view sbbddm, FilingContext* context, std::string* error) {
  const FilingFunction* function = FindFilingFunction(sbxmdm, sbbddm);
  // An entry of kind kNone counts as unknown, just like a missing entry.
  if (function == nullptr || function->kind == TemplateKind::kNone) {
    *error = "未知的功能：" + std::string(sbxmdm) + "/" + std::string(sbbddm);
    return false;
  }
  context->title = std::string(function->title());
  context->kind = function->kind;
  context->sbxmdm = std::string(sbxmdm);
  context->sbbddm = std::string(sbbddm);
  context->column_map.clear();
  if (*function->column_map()) context->column_map = base::SplitText(function->column_map(), ";");
  const char* file =
      function->extra == FunctionExtra::kRelatedParty ? "关联业务往来.json" : "ExcelSet.json";
  base::Json set;
  // Only a broken file fails. Any other outcome goes on, and a title absent from the set leaves
  // entry an empty object.
  if (LoadConfigJson(appdir / file, &set, error) == ConfigLoad::kBroken) return false;
  const base::Json* entry = base::MemberOf(set, context->title);
  context->entry = entry && entry->is_object() ? *entry : base::Json::object();
  // When this fails, the fields set above stay filled in.
  return LoadConfigRows(function->cfg_sbxmdm, function->cfg_sbbddm, &context->config, error);
}

}  // namespace mbtq::workbook
