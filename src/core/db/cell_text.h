// The text a grid cell shows for its value: a pick list's text for a stored key, numbers and
// days in the column's picture, everything else in the table's text form.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/db/mem_table.h"

namespace mbtq::db {

// What a cell's text needs besides its value; copied into row filters so they stand alone.
struct CellFormat {
  FieldDef def;
  std::string display_format;  // number or date picture; "" shows the plain text
  std::unordered_map<std::string, std::string> picks;  // stored key -> shown text
};

// The pick map of a drop-down column: key i shows pick i; keys without a pick are left out,
// and a key listed twice shows its last pick.
std::unordered_map<std::string, std::string> PickMap(const std::vector<std::string>& keys,
                                                     const std::vector<std::string>& picks);

// NULL and binary cells show ""; a column with a pick map shows the pick of the cell's text
// (the text itself when the map lacks it); with a picture, currency is formatted as a number
// and dates and date-times as days; else, and when that fails, the cell's text form.
std::string FormatCell(const CellFormat& format, const Value& value);

}  // namespace mbtq::db
