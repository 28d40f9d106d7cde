// The "SHEET!A1=value" assignments of `xlsx-tool set`.
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::tools {

// "Sheet1!B2=12.5", "'My sheet'!A1=text", "S!C3==SUM(A1:A2)" (a formula), "S!D4='0012"
// (text as typed), "S!E5=TRUE". False with an error text when the assignment is malformed
// or names a sheet the workbook doesn't have.
bool ApplyAssignment(sheet::Workbook& book, std::string_view assignment, std::string* error);

}  // namespace mbtq::tools
