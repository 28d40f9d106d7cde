// The JSON picture of a workbook that `xlsx-tool dump` prints.
#pragma once

#include <ostream>

#include "core/sheet/workbook.h"

namespace mbtq::tools {

// {"activeSheet", "sheets": [{caption, state, protected, protection, frozenRows,
// frozenColumns, merges, hiddenRows, hiddenColumns, columnWidths, rowHeights, cells:
// [{address, type, value, formula, text, locked, fill}]}]}, written cell by cell.
void WriteWorkbookJson(const sheet::Workbook& book, std::ostream& out);

}  // namespace mbtq::tools
