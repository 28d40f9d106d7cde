// The invoice grid of a collected report: its column schema (required unless MUST says
// otherwise, currency shown with "￥") and the checks every invoice row passes before it is
// posted.
#pragma once

#include <string>
#include <string_view>

#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"

namespace mbtq::collect {

// Reads a report type's column schema: MUST defaults to true; DATATYPE "CURRENCY", "DATE",
// "DateTime" and "Memo" (case ignored) give their kinds, anything else text of DATASIZE
// characters; sum footers show "￥#,##0.00" on currency and "#,##0.00" elsewhere, counts
// "#,##0.00".
bool ParseInvoiceSchema(std::string_view text, db::GridSchema* schema, std::string* error);

// Display format of invoice cells: currency "￥#,##0.00", dates "yyyy-mm-dd", date-times
// "yyyy-mm-dd HH:MM:SS", "" for the others.
std::string InvoiceDisplayFormat(db::FieldKind kind);

// Why a row may not be posted.
struct RowFault {
  std::string message;  // "" when the row is fine
  std::string focus;    // field the grid moves to, or ""
  bool ok() const { return message.empty(); }
};

// The current record of `table` against the report period "YYYYMM": required fields
// ("请输入 %s"), the invoice month of KPRQ not after the period, and FPDM + FPHM not repeating
// another stored row.
RowFault CheckInvoiceRow(const db::MemTable& table, std::string_view period);

}  // namespace mbtq::collect
