/*
 * Collects the 序号 values of a range of main rows and deletes the detail rows carrying any of them.
 * DetailNumbers reads the 序号 column of the main sheet and keeps each value once, in row order.
 * RemoveDetailRows finds the matching rows of a detail sheet, groups them into contiguous runs and
 * deletes the runs bottom-up while the sheet's protection is lifted.
 */
#include "core/workbook/book/detail_removal.h"

#include <algorithm>

#include "core/base/text_utils.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

bool Listed(const std::vector<std::string>& numbers, const std::string& text) {
  return std::find(numbers.begin(), numbers.end(), text) != numbers.end();
}

}  // namespace

std::vector<std::string> DetailNumbers(const sheet::Sheet& main, int top, int bottom) {
  // The stamp template keeps 序号 in its first column; the column map says so when loaded.
  const int mapped = ColumnIndexOf(kColNo);
  // A column map without the 序号 title falls back to column A.
  const int col = mapped >= 0 ? mapped : 0;
  std::vector<std::string> numbers;
  // A negative top is clamped to row 0; a bottom above top yields an empty list.
  for (int row = std::max(top, 0); row <= bottom; ++row) {
    std::string number = base::Trim(main.DisplayText(row, col));
    // Rows "1", "1", " 2 " give {"1", "2"}: trimmed, blanks dropped, repeats kept once.
    if (!number.empty() && !Listed(numbers, number)) numbers.push_back(std::move(number));
  }
  return numbers;
}

int RemoveDetailRows(sheet::Sheet& sheet, int first_row, const std::vector<std::string>& numbers) {
  if (numbers.empty()) return 0;
  const sheet::Range used = sheet.UsedRange();
  if (!used.IsValid()) return 0;
  // Converts the 1-based first row to 0-based; zero or negative values are treated as row 1.
  const int first = std::max(first_row, 1) - 1;
  // Whole runs of matching rows, bottom first, so the rows above keep their places.
  std::vector<std::pair<int, int>> runs;
  for (int row = first; row <= used.bottom; ++row) {
    if (!Listed(numbers, base::Trim(sheet.DisplayText(row, 0)))) continue;
    // A matching row directly after the current run extends it. Matches at rows 3, 4 and 7 give
    // runs (3,2) and (7,1); row 7 goes first, then rows 3–4, and 3 is returned.
    if (!runs.empty() && runs.back().first + runs.back().second == row) {
      ++runs.back().second;
    } else {
      runs.emplace_back(row, 1);
    }
  }
  if (runs.empty()) return 0;
  // The protection settings are copied so exactly the same state is restored after the deletions.
  const sheet::SheetProtection kept = sheet.protection();
  sheet::SheetProtection open = kept;
  open.enabled = false;
  sheet.SetProtection(open);
  int deleted = 0;
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    sheet.DeleteRows(it->first, it->second);
    deleted += it->second;
  }
  sheet.SetProtection(kept);
  return deleted;
}

}  // namespace mbtq::workbook
