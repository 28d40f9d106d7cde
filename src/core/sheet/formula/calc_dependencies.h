// Which formula cells depend on which cells, kept in libixion's dirty_cell_tracker: formula
// cells listen to the ranges they refer to; a set of edited cells gives every formula cell
// that may have to be recalculated.
//
// Registrations are only ever added: libixion 0.17's tracker aborts (an assertion in its
// R-tree) when registrations are removed and added again over time. A formula that changed
// leaves its old registrations behind, so the answer can hold more cells than depend on an
// edit now; the engine filters them and rebuilds the tracker when too many are stale.
#pragma once

#include <memory>
#include <vector>

#include "core/sheet/cell_address.h"
#include "core/sheet/formula/formula_eval.h"

namespace ixion {
class dirty_cell_tracker;
}

namespace mbtq::sheet {

class DependencyTracker {
 public:
  DependencyTracker();
  ~DependencyTracker();
  DependencyTracker(const DependencyTracker&) = delete;
  DependencyTracker& operator=(const DependencyTracker&) = delete;

  // The formula in `cell` refers to `refs`; a volatile one (TODAY) is recalculated always.
  void Add(const CellRef& cell, const std::vector<RefRange>& refs, bool is_volatile);
  // Formula cells that depend (or depended) on any of `changed`, directly or through other
  // formulas, and every volatile formula cell.
  std::vector<CellRef> Dependents(const std::vector<CellRef>& changed) const;

 private:
  std::unique_ptr<ixion::dirty_cell_tracker> tracker_;
};

}  // namespace mbtq::sheet
