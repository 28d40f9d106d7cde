// The stamp-duty workbook's detail rows that hang on a main row's 序号: settlement details in
// "实际结算信息" and counterparties in "对方书立人信息", mirrored in the detail cache as
// sjjsxx.val<序号> / slrxx.val<序号>. Removing a main row or its amount removes them here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/templates.h"  // the stamp-duty sheet captions

namespace mbtq::workbook {

// The trimmed, non-empty 序号 of the main rows top..bottom (0-based), in row order.
std::vector<std::string> DetailNumbers(const sheet::Sheet& main, int top, int bottom);

// Deletes every row from `first_row` (1-based) down whose trimmed column A is one of the
// numbers, wherever its block lies; the sheet's protection is lifted for the deletion and put
// back. Returns the number of rows deleted.
int RemoveDetailRows(sheet::Sheet& sheet, int first_row, const std::vector<std::string>& numbers);

}  // namespace mbtq::workbook
