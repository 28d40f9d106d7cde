/*
 * Converts between 0-based row and column indices and A1 names, and merges ranges. Names join the
 * base column letters to the 1-based row, with a colon between two corners. Parsing accepts an
 * optional '$' before the letters and before the digits. It rejects row 0, leading zeros and
 * anything past kMaxRows or kMaxColumns, and it puts the corners of a parsed range in order.
 */
#include "core/sheet/cell_address.h"

#include <algorithm>

#include "core/base/text_utils.h"

namespace mbtq::sheet {

Range Range::Union(const Range& o) const {
  // A default Range has bottom and right at -1 and is invalid, so it can start a fold of unions as
  // the empty range.
  if (!IsValid()) return o;
  if (!o.IsValid()) return *this;
  return {std::min(top, o.top), std::min(left, o.left), std::max(bottom, o.bottom),
          std::max(right, o.right)};
}

std::string ColumnName(int col) {
  if (col < 0 || col >= kMaxColumns) return {};
  return base::ColumnLetters(col + 1);
}

int ColumnIndex(std::string_view letters) {
  // The column limit fits in three letters, so longer runs fail before they are converted.
  if (letters.empty() || letters.size() > 3) return -1;
  int n = base::ColumnNumber(letters);
  if (n <= 0 || n > kMaxColumns) return -1;
  return n - 1;
}

std::string CellName(int row, int col) { return ColumnName(col) + std::to_string(row + 1); }

bool ParseCellName(std::string_view text, int* row, int* col) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  size_t letters_start = i;
  while (i < text.size() &&
         ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z')))
    ++i;
  int c = ColumnIndex(text.substr(letters_start, i - letters_start));
  if (c < 0) return false;
  if (i < text.size() && text[i] == '$') ++i;
  // The row needs at least one digit and no leading zero, so "A", "A0" and "A01" all fail.
  if (i >= text.size() || text[i] == '0') return false;
  long long r = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    r = r * 10 + (text[i] - '0');
    // Checking inside the loop keeps r bounded on long digit runs; "A1048577" fails at its last
    // digit.
    if (r > kMaxRows) return false;
  }
  *row = static_cast<int>(r - 1);
  *col = c;
  return true;
}

std::string RangeName(const Range& range) {
  std::string a = CellName(range.top, range.left);
  if (range.top == range.bottom && range.left == range.right) return a;
  return a + ":" + CellName(range.bottom, range.right);
}

bool ParseRangeName(std::string_view text, Range* range) {
  size_t colon = text.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string_view::npos) {
    if (!ParseCellName(text, &r1, &c1)) return false;
    *range = {r1, c1, r1, c1};
    return true;
  }
  if (!ParseCellName(text.substr(0, colon), &r1, &c1) ||
      !ParseCellName(text.substr(colon + 1), &r2, &c2))
    return false;
  *range = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

}  // namespace mbtq::sheet
