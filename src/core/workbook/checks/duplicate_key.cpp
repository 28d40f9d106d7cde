/*
 * Keeps an index from row keys to rows, so a duplicate is found by a map lookup instead of a
 * column scan. The constructor collects each row at or below the first row that stores a cell in
 * any key column, and refreshes it. After a write, Refresh on the changed row drops the row's old
 * key before it stores the new one. Keys are case-folded when stored and when looked up.
 */
#include "core/workbook/checks/duplicate_key.h"

#include <algorithm>

#include "core/base/case_fold.h"
#include "core/base/text_utils.h"

namespace mbtq::workbook {
namespace {

bool OnlyMarks(std::string_view key) {
  return std::all_of(key.begin(), key.end(), [](char c) { return c == '#'; });
}

}  // namespace

std::vector<int> KeyColumns(std::string_view columns_text) {
  std::vector<int> columns;
  for (const std::string& part : base::SplitText(columns_text, ";")) {
    const std::string number = base::Trim(part);
    // A part holding any non-digit, a sign included, is skipped, and numbers outside
    // 1..kMaxColumns are dropped, so "1;x;3" gives {0, 2}.
    if (number.empty() || !std::all_of(number.begin(), number.end(), ::isdigit)) continue;
    const int column = std::stoi(number);
    if (column >= 1 && column <= sheet::kMaxColumns) columns.push_back(column - 1);
  }
  return columns;
}

std::string RowKey(const sheet::Sheet& sheet, int row, const std::vector<int>& columns,
                   bool missing_as_empty) {
  std::string key;
  for (int col : columns) {
    if (sheet.Find(row, col) == nullptr) {
      if (missing_as_empty) key += '#';
      continue;
    }
    key += '#';
    key += sheet.DisplayText(row, col);
  }
  return key;
}

DuplicateKeyIndex::DuplicateKeyIndex(const sheet::Sheet& sheet, std::vector<int> columns,
                                     int first_row)
    : sheet_(sheet), columns_(std::move(columns)), first_row_(std::max(0, first_row)) {
  std::set<int> rows;
  for (int col : columns_)
    sheet_.ForEachCellIn(sheet::Range{first_row_, col, sheet::kMaxRows - 1, col},
                         [&](int row, int, const sheet::Cell&) { rows.insert(row); });
  for (int row : rows) Refresh(row);
}

void DuplicateKeyIndex::Put(int row, const std::string& folded) {
  key_of_row_[row] = folded;
  rows_by_key_[folded].insert(row);
}

void DuplicateKeyIndex::Drop(int row) {
  const auto it = key_of_row_.find(row);
  if (it == key_of_row_.end()) return;
  const auto rows = rows_by_key_.find(it->second);
  if (rows != rows_by_key_.end()) {
    rows->second.erase(row);
    if (rows->second.empty()) rows_by_key_.erase(rows);
  }
  key_of_row_.erase(it);
}

void DuplicateKeyIndex::Refresh(int row) {
  Drop(row);
  if (row < first_row_) return;
  const std::string key = RowKey(sheet_, row, columns_, false);
  // When no key column has a stored cell, the key is empty, and all_of accepts it as marks only. A
  // key whose stored cells all show empty text is just "#" marks. Neither kind of row is indexed.
  if (!OnlyMarks(key)) Put(row, base::FoldCase(key));
}

int DuplicateKeyIndex::FindOther(int row) const {
  // Here a missing cell adds a bare "#", while the stored keys leave it out. A key of marks only
  // means that every key column is missing or shows empty text.
  const std::string key = RowKey(sheet_, row, columns_, true);
  if (OnlyMarks(key)) return -1;
  const auto it = rows_by_key_.find(base::FoldCase(key));
  if (it == rows_by_key_.end()) return -1;
  // The set is ordered, so the lowest row other than `row` that shares the key is returned.
  for (int other : it->second)
    if (other != row) return other;
  return -1;
}

}  // namespace mbtq::workbook
