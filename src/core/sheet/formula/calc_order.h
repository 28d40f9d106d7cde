// The order in which formula cells are evaluated: every cell after the cells among them that
// it refers to; cells on a reference cycle are found and reported instead.
#pragma once

#include <vector>

#include "core/sheet/cell_address.h"
#include "core/sheet/formula/formula_eval.h"

namespace mbtq::sheet {

struct CalcNode {
  int sheet = 0;
  int row = 0;
  int col = 0;
  const std::vector<RefRange>* refs = nullptr;  // what its formula refers to
  bool seed = false;  // affected whatever it refers to (an edited or volatile formula)
};

struct CalcStep {
  int node = 0;           // index into the nodes given
  bool circular = false;  // on a cycle: gets an error instead of a value
};

// Every node once, precedents before dependents. Only references among `nodes` count: cells
// outside the set are taken as already calculated.
std::vector<CalcStep> OrderForEvaluation(const std::vector<CalcNode>& nodes);

// The same for only the nodes an edit of the `changed` cells affects: seeds, nodes that refer
// to a changed cell, and nodes that refer to an affected node. `nodes` may hold more than
// that (candidates from a coarser search); the rest are left out.
std::vector<CalcStep> OrderAffected(const std::vector<CalcNode>& nodes,
                                    const std::vector<CellRef>& changed);

}  // namespace mbtq::sheet
