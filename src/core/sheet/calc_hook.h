// The workbook's hook into formula recalculation: the model reports value edits and row
// structure edits; the formula engine implements it.
#pragma once

#include <vector>

#include "core/sheet/cell_address.h"

namespace mbtq::sheet {

class Calculator {
 public:
  virtual ~Calculator();
  // Values or formulas of these cells were set (after a batch: all of them at once).
  virtual void CellsChanged(const std::vector<CellRef>& changed) = 0;
  // Rows were inserted/deleted in `sheet`; cells, merges and row properties are already
  // shifted. The engine rewrites formula texts of every sheet and recalculates.
  virtual void RowsInserted(int sheet, int at, int count) = 0;
  virtual void RowsDeleted(int sheet, int at, int count) = 0;
  virtual void RecalculateAll() = 0;
};

}  // namespace mbtq::sheet
