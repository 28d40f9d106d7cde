// A text as the clerk typed it into a cell (or pasted it), as the value the cell gets.
#pragma once

#include <string>

#include "core/sheet/style.h"
#include "core/sheet/workbook.h"

namespace mbtq::sheet {

// TRUE/FALSE, numbers (also "1,234.5", "12%", "1e3"), everything else text; "" is empty.
// Text-formatted cells ("@") keep text; digits that a number would change (leading zeros,
// more than 15 digits) stay text too.
CellValue ValueFromTypedText(const std::string& typed, const Style& style);

}  // namespace mbtq::sheet
