// The JSON picture of a workbook that `xlsx-tool dump` prints.
#pragma once

#include <nlohmann/json.hpp>

#include "core/sheet/workbook.h"

namespace mbtq::tools {

// {"sheets": [{caption, state, protected, protection, frozenRows, frozenColumns, merges,
// hiddenRows, hiddenColumns, columnWidths, rowHeights, cells: [{address, type, value,
// formula, text, locked, fill}]}]}
nlohmann::ordered_json DumpWorkbook(const sheet::Workbook& book);

}  // namespace mbtq::tools
