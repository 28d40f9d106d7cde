// The cell-change rules of the environmental-tax sheets: the clearing chain of the
// basic-information sheet and the pollution, tax and relief computations of the four
// computation sheets. The cell-change frame calls EnvCellChanged inside its batch with the
// data-changed handler detached, and shows the pending message after the batch.
#pragma once

#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_rule_context.h"

namespace mbtq::workbook {

// The rule of the cell at (row, col), 0-based, on the book's active sheet. False when the
// active sheet is none of the five environmental sheets (another template's rules apply);
// true otherwise, also when the cell has no rule. Exceptions of a rule reach the caller.
bool EnvCellChanged(ReportBook& book, int row, int col, EnvRuleOutcome* outcome);

}  // namespace mbtq::workbook
