// Sheet layout: column runs (widths, hidden columns) and merged ranges.
#include <algorithm>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {
namespace {

// A run equal to an unset column; SetColumns and ModifyColumns drop such runs.
bool IsDefaultRun(const ColumnRun& r) {
  return r.width == 0 && !r.hidden && r.style == 0 && r.outline == 0 && !r.collapsed;
}

bool SameProps(const ColumnRun& a, const ColumnRun& b) {
  return a.width == b.width && a.hidden == b.hidden && a.style == b.style &&
         a.outline == b.outline && a.collapsed == b.collapsed;
}

}  // namespace

ColumnRun Sheet::Column(int col) const {
  // columns_ is sorted by first with runs that do not overlap, so the first run whose last reaches
  // col either covers it or lies beyond it.
  auto it = std::lower_bound(columns_.begin(), columns_.end(), col,
                             [](const ColumnRun& r, int c) { return r.last < c; });
  if (it != columns_.end() && it->first <= col) return *it;
  // An uncovered column reports a default run spanning just that column.
  ColumnRun def;
  def.first = def.last = col;
  return def;
}

void Sheet::SetColumns(std::vector<ColumnRun> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const ColumnRun& a, const ColumnRun& b) { return a.first < b.first; });
  columns_.clear();
  for (ColumnRun& r : runs) {
    r.first = std::clamp(r.first, 0, kMaxColumns - 1);
    r.last = std::clamp(r.last, 0, kMaxColumns - 1);
    // Overlaps are cut from the later run: [2,5] then [4,8] keeps [2,5] and [6,8]; a run swallowed
    // whole ends with first > last and is dropped.
    if (!columns_.empty()) r.first = std::max(r.first, columns_.back().last + 1);
    if (r.first > r.last || IsDefaultRun(r)) continue;
    columns_.push_back(r);
  }
}

void Sheet::ModifyColumns(int first, int last, const std::function<void(ColumnRun&)>& change) {
  first = std::max(first, 0);
  last = std::min(last, kMaxColumns - 1);
  if (first > last) return;
  // Split the runs at the edges, fill the gaps, change the covered part, merge equal
  // neighbours again.
  std::vector<ColumnRun> out;
  // next is the first column of [first, last] not yet emitted; columns between runs are added as
  // default runs and changed too, so the whole span is changed.
  int next = first;
  auto add_changed = [&](ColumnRun r) {
    change(r);
    out.push_back(r);
  };
  auto add_gap = [&](int a, int b) {
    ColumnRun gap;
    gap.first = a;
    gap.last = b;
    add_changed(gap);
  };
  // Example: one run [0,9] of width 10, hiding [3,4] gives [0,2], [3,4] hidden and [5,9]; runs
  // outside the span pass unchanged.
  for (const ColumnRun& r : columns_) {
    if (r.last < first || r.first > last) {
      out.push_back(r);
      continue;
    }
    if (r.first < first) {
      ColumnRun left = r;
      left.last = first - 1;
      out.push_back(left);
    }
    int a = std::max(r.first, first), b = std::min(r.last, last);
    if (next < a) add_gap(next, a - 1);
    ColumnRun mid = r;
    mid.first = a;
    mid.last = b;
    add_changed(mid);
    next = b + 1;
    if (r.last > last) {
      ColumnRun right = r;
      right.first = last + 1;
      out.push_back(right);
    }
  }
  if (next <= last) add_gap(next, last);
  std::sort(out.begin(), out.end(),
            [](const ColumnRun& a, const ColumnRun& b) { return a.first < b.first; });
  columns_.clear();
  // Default runs are dropped and touching runs with equal properties merge, so showing [3,4] again
  // restores the single run [0,9].
  for (const ColumnRun& r : out) {
    if (IsDefaultRun(r)) continue;
    if (!columns_.empty() && columns_.back().last + 1 == r.first && SameProps(columns_.back(), r))
      columns_.back().last = r.last;
    else
      columns_.push_back(r);
  }
  Notify(0, first, kMaxRows - 1, last, ChangeRect::kStyles);
}

void Sheet::SetColumnHidden(int first, int last, bool hidden) {
  ModifyColumns(first, last, [hidden](ColumnRun& r) { r.hidden = hidden; });
}

void Sheet::SetColumnWidth(int first, int last, double width) {
  ModifyColumns(first, last, [width](ColumnRun& r) { r.width = width; });
}

bool Sheet::AddMerge(const Range& range) {
  if (!range.IsValid() || range.bottom >= kMaxRows || range.right >= kMaxColumns) return false;
  // A single cell is not a merge, and a range overlapping any existing merge is refused.
  if (range.top == range.bottom && range.left == range.right) return false;
  for (const Range& m : merges_)
    if (m.Intersects(range)) return false;
  merges_.push_back(range);
  Notify(range.top, range.left, range.bottom, range.right, ChangeRect::kStructure);
  return true;
}

bool Sheet::RemoveMerge(const Range& range) {
  // Only an exact match of a stored merge is removed.
  auto it = std::find(merges_.begin(), merges_.end(), range);
  if (it == merges_.end()) return false;
  merges_.erase(it);
  Notify(range.top, range.left, range.bottom, range.right, ChangeRect::kStructure);
  return true;
}

const Range* Sheet::MergeAt(int row, int col) const {
  // Linear scan; AddMerge keeps merges disjoint, so at most one can contain the cell.
  for (const Range& m : merges_)
    if (m.Contains(row, col)) return &m;
  return nullptr;
}

CellRef Sheet::MergeTopLeft(int row, int col) const {
  const Range* m = MergeAt(row, col);
  return m ? CellRef{index(), m->top, m->left} : CellRef{index(), row, col};
}

}  // namespace mbtq::sheet
