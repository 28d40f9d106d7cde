/*
 * Builds one grid column's footer text from a table: a sum of a field's numeric cells or a record
 * count, both passed through base::FormatNumber, or a fixed text.
 */
#include "core/db/grid_footer.h"

#include "core/base/decimal_text.h"

namespace mbtq::db {

std::string FooterText(const MemTable* table, int field, FooterKind kind, std::string_view format,
                       std::string_view text) {
  // No table, or an inactive one, counts 0 rows, so a sum shows 0 and a count 0.
  const int rows = table && table->Active() ? table->RecordCount() : 0;
  switch (kind) {
    case FooterKind::kSum: {
      double sum = 0;
      // An out-of-range field leaves the sum at 0 instead of indexing a row.
      const bool known = rows > 0 && field >= 0 && field < static_cast<int>(table->Fields().size());
      for (int r = 0; known && r < rows; ++r) {
        if (auto n = ValueNumber(table->RecordAt(r)[field])) sum += *n;
      }
      return base::FormatNumber(sum, format.empty() ? "#,##0.00" : format);
    }
    case FooterKind::kCount:
      return base::FormatNumber(rows, format.empty() ? "#,##0" : format);
    case FooterKind::kText:
      return std::string(text);
    case FooterKind::kNone:
      break;
  }
  return {};
}

}  // namespace mbtq::db
