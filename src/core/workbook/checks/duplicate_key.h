// The duplicate check of a row key made of some columns ("1;3": one-based column numbers).
// The key of a row is "#" + the text of each key column; keys compare case-insensitively.
// Only the stored cells of the key columns are read, so the check costs the used rows of
// those columns, never the sheet's row limit; the index answers repeated checks of one
// change (a pasted column) without reading the column again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::workbook {

// 0-based columns of a ";"-separated list of one-based numbers; other parts are skipped.
std::vector<int> KeyColumns(std::string_view columns_text);

// "#" + text for each key column; a missing cell gives "#" when `missing_as_empty`, else
// nothing.
std::string RowKey(const sheet::Sheet& sheet, int row, const std::vector<int>& columns,
                   bool missing_as_empty);

class DuplicateKeyIndex {
 public:
  // Rows from `first_row` (0-based) to the last stored row of the key columns.
  DuplicateKeyIndex(const sheet::Sheet& sheet, std::vector<int> columns, int first_row);

  // Another row whose key equals `row`'s current key; -1 when none, or when the key holds
  // nothing but "#".
  int FindOther(int row) const;
  // Reads the row's key again after a write.
  void Refresh(int row);

 private:
  void Put(int row, const std::string& folded);
  void Drop(int row);

  const sheet::Sheet& sheet_;
  std::vector<int> columns_;
  int first_row_;
  std::map<std::string, std::set<int>> rows_by_key_;
  std::map<int, std::string> key_of_row_;
};

}  // namespace mbtq::workbook
