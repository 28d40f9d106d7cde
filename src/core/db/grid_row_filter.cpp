/*
 * Builds the row predicate of a data grid. Each column filter and the search text are turned once
 * into Check entries holding an already folded needle; the returned lambda then folds each cell's
 * formatted text and searches it.
 */
#include "core/db/grid_row_filter.h"

#include <utility>

#include "core/base/case_fold.h"
#include "core/base/text_utils.h"

namespace mbtq::db {
namespace {

struct Check {
  int field;
  CellFormat format;
  // Folded here once, so each row only has to fold the cell.
  std::string needle;  // folded
};

bool CellContains(const Check& check, const Row& row) {
  return base::FoldCase(FormatCell(check.format, row[check.field])).find(check.needle) !=
         std::string::npos;
}

}  // namespace

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return base::FoldCase(text).find(base::FoldCase(needle)) != std::string::npos;
}

MemTable::RowFilter GridRowFilter(const std::vector<GridFilterColumn>& columns,
                                  std::string_view search) {
  std::vector<Check> column_checks;
  std::vector<Check> search_checks;
  const std::string needle = base::FoldCase(base::Trim(search));
  for (const GridFilterColumn& column : columns) {
    if (column.field < 0) continue;
    const std::string filter = base::Trim(column.filter);
    if (!filter.empty())
      column_checks.push_back({column.field, column.format, base::FoldCase(filter)});
    // The search text is applied only to columns that name a field.
    if (!needle.empty()) search_checks.push_back({column.field, column.format, needle});
  }
  // An empty function means the table does not filter at all.
  if (column_checks.empty() && search_checks.empty()) return {};
  return [column_checks = std::move(column_checks), search_checks = std::move(search_checks)](
             const MemTable&, const Row& row) {
    for (const Check& check : column_checks) {
      // Column filters are ANDed; a field beyond the row's size fails the row.
      if (check.field >= static_cast<int>(row.size()) || !CellContains(check, row)) return false;
    }
    if (search_checks.empty()) return true;
    for (const Check& check : search_checks) {
      // The search is ORed over the columns; fields beyond the row are skipped rather than
      // failing.
      if (check.field < static_cast<int>(row.size()) && CellContains(check, row)) return true;
    }
    return false;
  };
}

}  // namespace mbtq::db
