// A ledger row of SB_CXS_YHSLFSYXX and its SQL columns, mapped in one place: the columns every
// written row carries, the one INSERT that writes a row (entry page and import alike), and a
// found row copied into the grid's table by column name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/text_macro.h"
#include "core/db/dataset.h"
#include "core/db/mem_table.h"

namespace mbtq::ledger {

inline constexpr std::string_view kLedgerTable = "SB_CXS_YHSLFSYXX";

// Who wrote a row and how.
struct LedgerRowOrigin {
  std::string uuid;    // UUID; "" when the row's cells carry it
  std::string djxh;    // NSRDZDAH
  std::string shxydm;  // NSRSBH
  std::string now;     // TBRQ, "yyyy-mm-dd hh:nn:ss"
  std::string czlx;    // CZLX
};

inline constexpr char kEnteredRow[] = "1";
inline constexpr char kImportedRow[] = "2";

// One column of a row with its value as text.
struct LedgerCell {
  std::string column;
  std::string value;
};

// The INSERT of one row: the origin's columns, then the cells in order; a cell naming an origin
// column or a field of the grid only (bz, bzhave) is left out. Every value is bound.
base::ExpandedSql LedgerRowInsertSql(const LedgerRowOrigin& origin,
                                     const std::vector<LedgerCell>& cells);

// Runs that INSERT through `dataset`.
bool InsertLedgerRow(db::Dataset* dataset, const LedgerRowOrigin& origin,
                     const std::vector<LedgerCell>& cells, std::string* error);

// The non-null cells of a table record as text, in field order.
std::vector<LedgerCell> LedgerCellsOf(const db::MemTable& table, int record);

// Copies a found row into the table's record being edited: every non-null column that the
// table has a field for. False with the error; `field` names the field being set.
bool CopyFoundRow(const db::Dataset& found, const db::Row& row, db::MemTable* table,
                  std::string* field, std::string* error);

}  // namespace mbtq::ledger
