// Row structure edits of a sheet: insert, delete and copy rows.
#include <algorithm>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {

bool Sheet::InsertRows(int at, int count) {
  if (at < 0 || at >= kMaxRows || count < 1 || count > kMaxRows) return false;
  int last = rows_.empty() ? -1 : rows_.back().index;
  // Fails when shifting would push the last stored row past the sheet; rows above at do not move,
  // so they do not block.
  if (last >= at && last + count >= kMaxRows) return false;
  // Held for the whole edit, until the calculator has been told.
  Batch batch(*book_);
  // Every stored row from at down moves by count, so rows_ keeps its order.
  for (auto it = rows_.begin() + (LowerRow(at) - rows_.cbegin()); it != rows_.end(); ++it)
    it->index += count;
  std::vector<Range> merges;
  for (Range m : merges_) {
    if (m.top >= at) {
      m.top += count;
      m.bottom += count;
    } else if (m.bottom >= at) {
      m.bottom += count;  // the insertion lies inside the merge: it grows
    }
    // A merge pushed past the last row is dropped.
    if (m.bottom < kMaxRows) merges.push_back(m);
  }
  merges_ = std::move(merges);
  // Reports from at down to whichever ends lower, the moved last row or the inserted block.
  Notify(at, 0, std::max(last + count, at + count - 1), kMaxColumns - 1, ChangeRect::kStructure);
  if (Calculator* calc = book_->calculator()) {
    try {
      calc->RowsInserted(index(), at, count);
    } catch (...) {
      // The engine reports its own failures; the structure edit itself is done.
    }
  }
  return true;
}

bool Sheet::DeleteRows(int at, int count) {
  if (at < 0 || at >= kMaxRows || count < 1) return false;
  // count is cut at the sheet's end, so deleting more rows than remain removes the rest.
  count = std::min(count, kMaxRows - at);
  int end = at + count;  // first row kept below the deletion
  Batch batch(*book_);
  int last = rows_.empty() ? -1 : rows_.back().index;
  auto first = rows_.begin() + (LowerRow(at) - rows_.cbegin());
  // Rows in [at, end) are erased and those below move up by count.
  auto past = rows_.begin() + (LowerRow(end) - rows_.cbegin());
  for (auto it = past; it != rows_.end(); ++it) it->index -= count;
  rows_.erase(first, past);
  std::vector<Range> merges;
  for (Range m : merges_) {
    if (m.bottom < at) {
      merges.push_back(m);
      continue;
    }
    if (m.top >= at && m.bottom < end) continue;  // wholly deleted
    // Example with at 4, count 3 (end 7): a merge over rows 2-9 becomes 2-6, one over 5-9 becomes
    // 4-6, one over 2-5 becomes 2-3; a merge left on one cell is dropped.
    int top = m.top < at ? m.top : (m.top >= end ? m.top - count : at);
    int bottom = m.bottom >= end ? m.bottom - count : at - 1;
    m.top = top;
    m.bottom = bottom;
    if (m.IsValid() && !(m.top == m.bottom && m.left == m.right)) merges.push_back(m);
  }
  merges_ = std::move(merges);
  Notify(at, 0, std::max(last, at), kMaxColumns - 1, ChangeRect::kStructure);
  if (Calculator* calc = book_->calculator()) {
    try {
      calc->RowsDeleted(index(), at, count);
    } catch (...) {
    }
  }
  return true;
}

void Sheet::CopyRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= kMaxRows || to >= kMaxRows) return;
  // Nothing happens when the source row is not stored.
  const Row* src = FindRow(from);
  if (!src) return;
  // Copy first: creating cells of `to` may move the row vector.
  std::vector<std::pair<int, Cell>> cells;
  for (size_t i = 0; i < src->cols.size(); ++i)
    if (!src->cells[i].IsBlank()) cells.emplace_back(src->cols[i], src->cells[i]);
  Batch batch(*book_);
  // Only the value of each non-blank cell is copied, never its formula; its locked flag and fill
  // are laid over the style the target already has, and target cells the source lacks are left as
  // they are.
  for (auto& [col, cell] : cells) {
    const Style& from_style = book_->styles().Get(cell.style);
    bool locked = from_style.locked;
    Fill fill = from_style.fill;
    uint32_t style = book_->styles().Derive(StyleAt(to, col), [&](Style& s) {
      s.locked = locked;
      s.fill = fill;
    });
    Cell& dst = At(to, col);
    dst.SetValue(cell.value());
    dst.formula.clear();
    dst.style = style;
    ValuesChanged(to, col);
    Notify(to, col, to, col, ChangeRect::kStyles);
  }
}

}  // namespace mbtq::sheet
