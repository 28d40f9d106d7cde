// The footer row of a data grid: a sum or a count over the shown records, or a fixed text.
#pragma once

#include <string>
#include <string_view>

#include "core/db/grid_schema.h"
#include "core/db/mem_table.h"

namespace mbtq::db {

// One column's footer. A sum adds the numbers of `field` in the shown records (pending edits
// included; NULL and non-numbers count nothing) in `format` ("#,##0.00" when empty); a count
// gives the number of shown records in `format` ("#,##0" when empty); kText gives `text`. No
// table, or an inactive one, sums and counts nothing.
std::string FooterText(const MemTable* table, int field, FooterKind kind, std::string_view format,
                       std::string_view text);

}  // namespace mbtq::db
