// Rows of the environmental-tax computation sheets written from tax-source records: the row
// filled from a record (names, codes, locks, unit tax, pollution equivalent, hidden records),
// a row copied for a later month and a saved row laid over a filled one.
#pragma once

#include <string_view>

#include "core/base/json_fwd.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

// Fills the book's active row (iActiveRow) of the active sheet from a tax-source record
// (JSON text); nothing happens when the text is no JSON object or the sheet is none of the
// four computation sheets.
void FillSourceRow(ReportBook& book, std::string_view record_text);

// Gives every non-empty cell of row `from` (0-based) its text, lock and fill to row `to`.
void CopyRow(ReportBook& book, int from, int to);

// Writes an element's saved cells ("Data": one-based column number -> text) into `row`
// (0-based) except into locked cells, then reruns the rules of the quantities entered.
// A rule that throws is logged with its row and column and the next one still runs.
void ApplySavedRow(ReportBook& book, const base::Json& element, int row);

}  // namespace mbtq::workbook
