// The ledger grid: the schema document DS/SchemaManager.json, the grid's fields and columns
// built from its entry DS.YHSTZ with the ledger's own rules, and the table's set-up from them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"
#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// Reads the schema document; UTF-8 (with or without BOM) or the ANSI code page. False with
// the error text when the file is missing or no JSON object.
bool LoadLedgerSchema(const std::filesystem::path& file, base::Json* document, std::string* error);

// The entry DS.YHSTZ of the document, or null.
const base::Json* LedgerSchemaEntry(const base::Json& document);

// A grid column of the ledger with its display format ("" for plain text).
struct LedgerColumn {
  db::ColumnSchema schema;
  std::string display_format;
};

struct LedgerGrid {
  std::vector<db::FieldDef> fields;
  std::vector<LedgerColumn> columns;  // bz first
  std::vector<std::string> key_fields;
  int frozen_columns = 1;

  const LedgerColumn* Column(std::string_view field) const;
  // The text the grid shows for a code of a column with a key list; the code itself when the
  // list lacks it.
  std::string ShownText(std::string_view field, const std::string& code) const;
  bool HasKeyList(std::string_view field) const;
  bool InKeyList(std::string_view field, const std::string& code) const;
};

// Builds the grid from the entry (null: no fields). MUST defaults to false; zspm_dm takes the
// 税目 list, zszm_dm the 子目 of stamp items from query B run again (`reload_sub_items`),
// ssjmxz_dm the reliefs. When B fails the message for query 2 is shown and the grid keeps
// the columns built so far; the result is then false.
bool BuildLedgerGrid(const base::Json* entry, const LedgerState& state,
                     const std::function<bool(std::vector<SubItem>*)>& reload_sub_items,
                     LedgerGrid* grid, std::string* error);

// The table of the grid: fields replaced, opened empty, and the required-field check as its
// before-post hook.
void ApplyLedgerGrid(const LedgerGrid& grid, db::MemTable* table);

// The before-post check: the first required field that is empty stops the post with
// "请输入 %s".
bool LedgerBeforePost(db::MemTable& table);

}  // namespace mbtq::ledger
