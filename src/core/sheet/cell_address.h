// Cell and range addresses: 0-based row/column inside the code, A1 names ("B7", "$AA$3",
// "A1:C4") in configuration and in the file format.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::sheet {

// The sheet limits of the file format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// One cell of a workbook: sheet index (tab order), 0-based row and column.
struct CellRef {
  int sheet = 0;
  int row = 0;
  int col = 0;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// A rectangle of cells, both corners included (0-based).
struct Range {
  int top = 0;
  int left = 0;
  int bottom = -1;
  int right = -1;

  bool IsValid() const { return top >= 0 && left >= 0 && top <= bottom && left <= right; }
  bool Contains(int row, int col) const {
    return row >= top && row <= bottom && col >= left && col <= right;
  }
  bool Intersects(const Range& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
  // The smallest range holding both; an invalid side is ignored.
  Range Union(const Range& o) const;
  friend bool operator==(const Range&, const Range&) = default;
};

// 0 "A", 25 "Z", 26 "AA"; out of limits gives "".
std::string ColumnName(int col);
// "A" 0, "aa" 26 (case-insensitive); anything else or beyond the limit gives -1.
int ColumnIndex(std::string_view letters);

// (0, 0) "A1".
std::string CellName(int row, int col);
// "A1", "$B$7", "b7" (case-insensitive, '$' allowed); false for anything else or beyond the
// sheet limits.
bool ParseCellName(std::string_view text, int* row, int* col);

// "A1:C4", or "A1" for a single cell.
std::string RangeName(const Range& range);
// "A1:C4" or "A1" (also with '$'); corners are put in order ("C4:A1" is A1:C4).
bool ParseRangeName(std::string_view text, Range* range);

}  // namespace mbtq::sheet
