/*
 * Builds and runs the insert of one ledger row into kLedgerTable, and copies a found database row
 * into the grid's table. The insert's fixed columns come from the origin (uuid when given, djxh,
 * shxydm, now, czlx); the other columns come from the row's cells. FromCells drops the cells the
 * origin supplies and those that exist only in the grid.
 */
#include "core/ledger/ledger_row.h"

#include <array>

#include "core/base/text_utils.h"
#include "core/db/operations.h"

namespace mbtq::ledger {
namespace {

// Columns the origin gives and fields that exist only in the grid.
constexpr std::array<std::string_view, 7> kNotFromCells{"uuid", "nsrdzdah", "nsrsbh", "tbrq",
                                                        "czlx", "bz",       "bzhave"};

// Compared case-insensitively. A uuid cell is used only when the origin gives no uuid, as in
// SaveImportedRows.
bool FromCells(std::string_view column, bool origin_has_uuid) {
  const std::string lower = base::ToLowerAscii(column);
  if (lower == "uuid") return !origin_has_uuid;
  for (std::string_view skipped : kNotFromCells)
    if (lower == skipped) return false;
  return true;
}

}  // namespace

base::ExpandedSql LedgerRowInsertSql(const LedgerRowOrigin& origin,
                                     const std::vector<LedgerCell>& cells) {
  const bool own_uuid = !origin.uuid.empty();
  // Columns and parameters are added in the same order, so each "?" binds its own value.
  std::string columns = own_uuid ? "UUID," : "";
  std::string marks = own_uuid ? "?," : "";
  base::ExpandedSql out;
  if (own_uuid) out.params.emplace_back(origin.uuid);
  columns += "NSRDZDAH,NSRSBH,TBRQ,CZLX";
  marks += "?,?,?,?";
  for (const std::string* value : {&origin.djxh, &origin.shxydm, &origin.now, &origin.czlx})
    out.params.emplace_back(*value);
  for (const LedgerCell& cell : cells) {
    if (!FromCells(cell.column, own_uuid)) continue;
    columns += "," + cell.column;
    marks += ",?";
    // Cell values go in as text, as CellText produced them.
    out.params.emplace_back(cell.value);
  }
  out.sql =
      "insert into " + std::string(kLedgerTable) + " (" + columns + ") values (" + marks + ")";
  return out;
}

bool InsertLedgerRow(db::Dataset* dataset, const LedgerRowOrigin& origin,
                     const std::vector<LedgerCell>& cells, std::string* error) {
  const base::ExpandedSql insert = LedgerRowInsertSql(origin, cells);
  return db::ExecSql(dataset, insert.sql, insert.params, error);
}

// NULL fields are left out, so their columns are absent from the insert.
std::vector<LedgerCell> LedgerCellsOf(const db::MemTable& table, int record) {
  std::vector<LedgerCell> cells;
  const db::Row& values = table.RecordAt(record);
  for (size_t f = 0; f < table.Fields().size(); ++f) {
    if (db::IsNull(values[f])) continue;
    const db::FieldDef& def = table.Fields()[f];
    cells.push_back({def.name, db::MemTable::CellText(def, values[f])});
  }
  return cells;
}

// Columns are matched by name; NULL values and columns the table lacks are skipped. `field` is set
// before each Set so the caller can name a failing column, and the first failure stops the copy.
bool CopyFoundRow(const db::Dataset& found, const db::Row& row, db::MemTable* table,
                  std::string* field, std::string* error) {
  const auto& columns = found.Fields();
  for (size_t c = 0; c < columns.size(); ++c) {
    if (db::IsNull(row[c])) continue;
    const int target = table->FieldIndex(columns[c].name);
    if (target < 0) continue;
    *field = table->Fields()[target].name;
    if (!table->Set(target, row[c], error)) return false;
  }
  return true;
}

}  // namespace mbtq::ledger
