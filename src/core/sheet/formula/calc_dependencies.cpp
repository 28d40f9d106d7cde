/*
 * Wraps ixion::dirty_cell_tracker. Each formula cell is registered as a 1x1 abs_range_t listening
 * to the rectangles it refers to. A query turns the changed cells into 1x1 ranges, asks the
 * tracker for dirty ranges, and expands each range back into single cells.
 */
#include "core/sheet/formula/calc_dependencies.h"

#include <ixion/address.hpp>
#include <ixion/dirty_cell_tracker.hpp>

namespace mbtq::sheet {
namespace {

ixion::abs_range_t CellRange(const CellRef& c) {
  return ixion::abs_range_t(c.sheet, c.row, c.col, 1, 1);
}

// The tracker takes a start corner plus row and column counts, not an end corner.
ixion::abs_range_t Rectangle(const RefRange& r) {
  return ixion::abs_range_t(r.sheet, r.top, r.left, r.rows(), r.cols());
}

}  // namespace

DependencyTracker::DependencyTracker() : tracker_(std::make_unique<ixion::dirty_cell_tracker>()) {}

DependencyTracker::~DependencyTracker() = default;

void DependencyTracker::Add(const CellRef& cell, const std::vector<RefRange>& refs,
                            bool is_volatile) {
  const ixion::abs_range_t src = CellRange(cell);
  for (const RefRange& r : refs) tracker_->add(src, Rectangle(r));
  if (is_volatile) tracker_->add_volatile(src);
}

std::vector<CellRef> DependencyTracker::Dependents(const std::vector<CellRef>& changed) const {
  ixion::abs_range_set_t modified;
  modified.reserve(changed.size());
  for (const CellRef& c : changed) modified.insert(CellRange(c));
  // The result is the tracker's answer for the modified set, including its volatile cells.
  const ixion::abs_range_set_t dirty = tracker_->query_dirty_cells(modified);
  std::vector<CellRef> out;
  out.reserve(dirty.size());
  for (const ixion::abs_range_t& r : dirty) {
    // Listeners are single cells; a range would be walked cell by cell.
    for (int row = r.first.row; row <= r.last.row; ++row) {
      for (int col = r.first.column; col <= r.last.column; ++col) {
        out.push_back({r.first.sheet, row, col});
      }
    }
  }
  return out;
}

}  // namespace mbtq::sheet
