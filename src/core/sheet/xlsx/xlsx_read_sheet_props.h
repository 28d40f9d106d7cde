// Reading the sheet-level elements of a worksheet part: columns, merged ranges, the sheet
// view with its frozen pane, default sizes, and sheet protection.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::sheet::xlsx {

// False when a column run lies beyond the sheet limits.
bool ReadColumns(const pugi::xml_node& cols, const std::vector<uint32_t>& xf_map, Sheet& sheet);
// False with the bad reference when a merge is not a valid range.
bool ReadMerges(const pugi::xml_node& merges, Sheet& sheet, std::string* bad_ref);
void ReadSheetView(const pugi::xml_node& views, Sheet& sheet);
// <sheetFormatPr>: a size that is missing or no positive number keeps its default.
void ReadSheetFormat(const pugi::xml_node& format, Sheet& sheet);
void ReadSheetProtection(const pugi::xml_node& protection, Sheet& sheet);

}  // namespace mbtq::sheet::xlsx
