// Which records a data grid shows under its column filters and its search text: both match
// the text a cell shows (pick texts, formatted numbers and days), not the stored value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/db/cell_text.h"
#include "core/db/mem_table.h"

namespace mbtq::db {

// One grid column as the filters see it; `filter` is the text typed above the column.
struct GridFilterColumn {
  int field = -1;  // index in the table; below 0 the column takes no part
  CellFormat format;
  std::string filter;
};

// Whether `text` contains `needle`, letters compared in any case (ASCII, Latin-1, Greek,
// Cyrillic and full-width letters).
bool ContainsNoCase(std::string_view text, std::string_view needle);

// A record passes when each column's cell contains that column's filter and, with a search
// text, at least one cell contains the search text. Filters and the search text are trimmed;
// when nothing filters the result is an empty function (the table shows every record).
MemTable::RowFilter GridRowFilter(const std::vector<GridFilterColumn>& columns,
                                  std::string_view search);

}  // namespace mbtq::db
