// The workbook's formula engine: keeps each formula cell's parsed tree, tracks dependencies,
// recalculates what an edit affects in dependency order, and rewrites references when rows
// are inserted or deleted.
//
// The dependency tracker is filled when an edit first needs it (and again after rows were
// inserted or deleted), so loading and recalculating everything never pays for it.
//
// Results: a formula's value is stored as the cell's cached value. Cells on a reference cycle
// get #VALUE! (a code every file format can store); cells that refer to them pass it on like
// any error. A function we don't have, or formula text we can't read, gives #NAME? in that
// cell only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/base/date_text.h"
#include "core/sheet/calc_hook.h"
#include "core/sheet/workbook.h"

namespace mbtq::sheet {

class CalcEngine : public Calculator {
 public:
  // Attaches itself to `book` as its Calculator (and detaches when destroyed). Values read
  // from the file stay until the first recalculation. `clock` gives TODAY; empty: the system.
  explicit CalcEngine(Workbook& book, base::Clock clock = {});
  ~CalcEngine() override;
  CalcEngine(const CalcEngine&) = delete;
  CalcEngine& operator=(const CalcEngine&) = delete;

  void CellsChanged(const std::vector<CellRef>& changed) override;
  void RowsInserted(int sheet, int at, int count) override;
  void RowsDeleted(int sheet, int at, int count) override;
  void RecalculateAll() override;

  // Formula evaluations done so far; tells tests and benchmarks how much an edit cost.
  size_t evaluation_count() const;

  // Results for the formula cells in `cells`, which have none yet (files written by scripts
  // carry no cached results), as a spreadsheet program computes them on opening: in
  // dependency order, while every other formula cell keeps its cached value. Needs no
  // Calculator attached. Returns the evaluations done.
  static size_t CalculateUncached(Workbook& book, const std::vector<CellRef>& cells,
                                  base::Clock clock = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A CalcEngine for `book`, attached to it.
std::unique_ptr<Calculator> MakeCalculator(Workbook& book);

}  // namespace mbtq::sheet
