// The rows of the grid input dialog: the starting rows it takes from the detail cache (the
// kind marked as being edited) and the JSON array of texts it answers with.
#pragma once

#include <string>

#include "core/base/json_fwd.h"
#include "core/db/mem_table.h"

namespace mbtq::ledger {

// The cached rows of the first cache member whose `now` is "1": the JSON array its `row`'s
// "val" entry holds; an empty array when there is none or it does not parse (logged).
base::Json EditedDetailRows(const base::Json& cache);

// Appends one record per cached row to the open table, each member into the field of its name
// (dates read as dates; a date that does not read stays empty). The rows were checked when
// they were first entered, so the table's record checks do not run here.
void LoadStartingRows(db::MemTable& table, const base::Json& cache);

// Posts the record being edited or inserted; a new record nothing was typed into is dropped.
// False when the record checks refuse the post (they have told the clerk why).
bool PostPendingRow(db::MemTable& table);

// One object per record in table order, every non-null field as text: amounts "0.######",
// dates "yyyy-mm-dd", date-times "yyyy-mm-dd hh:mm:ss". Compact JSON.
std::string RowsAnswer(const db::MemTable& table);

}  // namespace mbtq::ledger
