// The check of a filled report workbook before it is submitted: data rows, required cells,
// comparisons and the templates' own rules, sheet by sheet, up to the first failure.
#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/filing_context.h"

namespace mbtq::workbook {

struct CheckResult {
  bool ok = false;
  std::string message;  // the failure, or the summary when ok
  std::string summary;  // "<caption> 共 <n> 行数据\r\n" ... of the checked sheets
  int sheet = -1;       // the failing sheet and cell (0-based); -1 when none
  int row = -1;
  int col = -1;
};

// Runs the checks of the context's template entry in one batch update. The workbook is left
// unchanged except for the related-party report's correction of G000000.
CheckResult CheckWorkbook(sheet::Workbook& book, const FilingContext& context);

// Whether the checks and the request builders take the sheet (the related-party report's
// choice; every sheet of other templates).
bool SheetChosen(const sheet::Workbook& book, const FilingContext& context,
                 const sheet::Sheet& sheet);

// Whether a check entry's `checkcol` makes the 0-based row a data row: `all` cells filled
// (checks) or any (requests). Column numbers below 1 are skipped; no column, no data row.
bool IsDataRow(const sheet::Sheet& sheet, int row, const std::vector<int>& columns, bool all);

// The 1-based column numbers of a number or an array member; false when it has another shape.
bool ColumnList(const base::Json* value, std::vector<int>* columns);

}  // namespace mbtq::workbook
