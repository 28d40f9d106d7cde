/*
 * Rewrites one integer flag column on every row of a MemTable in a single pass, with the grid's
 * controls disabled for the whole pass.
 */
#include "core/bureau/check_column.h"

#include <exception>
#include <string>

#include "core/base/log.h"

namespace mbtq::bureau {

void SetCheckColumn(db::MemTable* table, std::string_view mode, std::string_view field) {
  if (table == nullptr || !table->Active()) return;
  const int current = table->RecNo();
  table->DisableControls();
  try {
    std::string error;
    for (bool more = table->First(); more && !table->Eof(); more = table->Next()) {
      const db::Value& value = table->Get(field);
      // Only an int64 value other than 0 counts as checked; null or text counts as unchecked, so
      // inverting it writes 1.
      const bool checked = std::holds_alternative<int64_t>(value) && std::get<int64_t>(value) != 0;
      const bool wanted = mode == "1" ? true : mode == "2" ? false : !checked;
      if (!table->Edit() || !table->Set(field, db::Value(int64_t{wanted ? 1 : 0}), &error) ||
          !table->Post(&error))
        throw std::runtime_error(error.empty() ? "post failed" : error);
    }
    // A failed edit or post throws out of the loop and skips this restore; controls are re-enabled
    // either way.
    if (current >= 0) table->MoveTo(current);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
  }
  table->EnableControls();
}

}  // namespace mbtq::bureau
