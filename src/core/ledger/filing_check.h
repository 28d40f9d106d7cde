// The check of the ticked ledger rows before a filing sheet is generated: per-occurrence
// filings take one signing date and no recognized 税目; rows outside the quarter are unticked.
#pragma once

#include "core/db/mem_table.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// The earliest signing date the filing takes (the new stamp-duty law).
inline constexpr char kFilingLawDate[] = "2022-07-01";

// Walks the ticked rows of `table`: a refusal shows its message and gives false; rows signed
// outside QuarterStart..QuarterEnd or before the law date are unticked (one message for all);
// none left gives "无符合要求的申报数据。". The current row is kept.
bool CheckFilingSelection(const LedgerState& state, bool by_period, db::MemTable* table);

// Whether a grid row is ticked (bz).
bool RowTicked(const db::MemTable& table, int row);

}  // namespace mbtq::ledger
