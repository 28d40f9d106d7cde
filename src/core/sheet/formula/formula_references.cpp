/*
 * Walks formula trees to list their references and to shift them when rows are inserted or
 * deleted. Rewrite applies a row-shifting lambda to each matching reference and reports whether
 * any changed; InsertRowsInFormula and DeleteRowsInFormula supply the lambdas. A reference marked
 * deleted is skipped from then on by both Rewrite and ForEachReference.
 */
#include "core/sheet/formula/formula_references.h"

#include <algorithm>

#include "core/sheet/cell_address.h"

namespace mbtq::sheet {
namespace {

// Rewrites every live reference into `sheet` with `move`; true when one changed.
template <class Move>
bool Rewrite(FormulaNode* node, int sheet, Move&& move) {
  bool changed = false;
  // Whole-column references do not depend on rows, so they are left alone.
  if (node->kind == NodeKind::kRef && !node->ref.deleted && node->ref.sheet == sheet &&
      node->ref.kind != FormulaRef::Kind::kColumns) {
    const FormulaRef before = node->ref;
    move(&node->ref);
    changed = !(before == node->ref);
  }
  // The recursive call stands before "||" so that every child is visited even after a change.
  for (FormulaNode& arg : node->args) changed = Rewrite(&arg, sheet, move) || changed;
  return changed;
}

}  // namespace

void ForEachReference(const FormulaNode& root, const std::function<void(const RefRange&)>& f) {
  // References to unknown sheets, whose index is below 0, are skipped.
  if (root.kind == NodeKind::kRef && !root.ref.deleted && root.ref.sheet >= 0) {
    const FormulaRef& ref = root.ref;
    RefRange r{ref.sheet, ref.first.row, ref.first.col, ref.last.row, ref.last.col};
    if (ref.kind == FormulaRef::Kind::kColumns) r.top = 0, r.bottom = kMaxRows - 1;
    if (ref.kind == FormulaRef::Kind::kRows) r.left = 0, r.right = kMaxColumns - 1;
    f(r);
  }
  for (const FormulaNode& arg : root.args) ForEachReference(arg, f);
}

bool InsertRowsInFormula(FormulaNode* root, int sheet, int at, int count) {
  if (count <= 0) return false;
  return Rewrite(root, sheet, [&](FormulaRef* ref) {
    const bool single = ref->kind == FormulaRef::Kind::kCell;
    int first = ref->first.row;
    // A cell uses its first row for both ends, and only that row is written back.
    int last = single ? first : ref->last.row;
    if (first >= at) {
      first += count;
      last += count;
    } else if (last >= at) {
      last += count;
    } else {
      return;
    }
    if (first >= kMaxRows) {
      ref->deleted = true;  // pushed off the sheet
      return;
    }
    // The bottom is clamped to the last row of the sheet.
    last = std::min(last, kMaxRows - 1);
    ref->first.row = first;
    ref->last.row = single ? first : last;
  });
}

bool DeleteRowsInFormula(FormulaNode* root, int sheet, int at, int count) {
  if (count <= 0) return false;
  const int end = at + count - 1;
  return Rewrite(root, sheet, [&](FormulaRef* ref) {
    const bool single = ref->kind == FormulaRef::Kind::kCell;
    const int first = ref->first.row;
    const int last = single ? first : ref->last.row;
    if (first >= at && last <= end) {
      ref->deleted = true;
      return;
    }
    // A start inside the deleted rows moves to at, and an end inside them moves to at-1. Example
    // with rows 4..6 deleted: 2..5 becomes 2..3, 5..9 becomes 4..6, 2..9 becomes 2..6, and cell 8
    // becomes 5.
    ref->first.row = first < at ? first : first > end ? first - count : at;
    ref->last.row = single ? ref->first.row : last < at ? last : last > end ? last - count : at - 1;
  });
}

}  // namespace mbtq::sheet
