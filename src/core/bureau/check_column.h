// Setting, clearing or inverting a Boolean column of a grid's in-memory table in one pass.
#pragma once

#include <string_view>

#include "core/db/mem_table.h"

namespace mbtq::bureau {

// Mode "1" checks every row, "2" unchecks it, anything else inverts it; the current row is
// kept and the grid redraws once.
void SetCheckColumn(db::MemTable* table, std::string_view mode, std::string_view field);

}  // namespace mbtq::bureau
