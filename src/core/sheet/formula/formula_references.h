// The references of a formula: listing them for dependency tracking, and moving them when
// rows are inserted or deleted (references into deleted rows become #REF!).
#pragma once

#include <functional>

#include "core/sheet/formula/formula_ast.h"
#include "core/sheet/formula/formula_eval.h"

namespace mbtq::sheet {

// Calls f for every reference of the formula that points into an existing sheet and was not
// deleted, as a rectangle (whole columns and rows span the sheet).
void ForEachReference(const FormulaNode& root, const std::function<void(const RefRange&)>& f);

// `count` rows were inserted before row `at` of sheet `sheet`: references at or below move
// down, areas that span the row grow. True when anything changed.
bool InsertRowsInFormula(FormulaNode* root, int sheet, int at, int count);
// Rows at .. at+count-1 of sheet `sheet` were deleted: references below move up, areas lose
// the deleted rows, references that lay wholly in them become #REF!. True when anything
// changed.
bool DeleteRowsInFormula(FormulaNode* root, int sheet, int at, int count);

}  // namespace mbtq::sheet
