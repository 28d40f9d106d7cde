// Moving the relative A1 references of a formula by a row and column offset, as a shared
// formula of the file format reads in each of the cells it covers.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::sheet {

// "A1*2" moved by (1, 0) is "A2*2"; "$A$1", texts, sheet names and function names stay;
// a reference moved off the sheet becomes "#REF!".
std::string OffsetFormula(std::string_view formula, int row_offset, int col_offset);

}  // namespace mbtq::sheet
