// Evaluates formula trees against a workbook with Excel's semantics: references and ranges,
// implicit intersection, conversions, error propagation, operators and function calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/date_text.h"
#include "core/sheet/formula/formula_ast.h"
#include "core/sheet/formula/formula_value.h"
#include "core/sheet/workbook.h"

namespace mbtq::sheet {

// A reference resolved to a rectangle of one sheet (both corners included).
struct RefRange {
  int sheet = -1;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  int rows() const { return bottom - top + 1; }
  int cols() const { return right - left + 1; }
};

// What an expression gives: a value, or a reference that functions such as SUM take whole.
struct Operand {
  Operand() = default;
  // Implicit, so functions can return a CellValue where an Operand is expected.
  Operand(CellValue v) : value(std::move(v)) {}
  static Operand Reference(const RefRange& r) {
    Operand o;
    o.is_ref = true;
    o.ref = r;
    return o;
  }
  CellValue value;
  bool is_ref = false;
  RefRange ref;
};

class Evaluator {
 public:
  // `clock` gives TODAY's date; empty means the system clock.
  Evaluator(const Workbook& book, base::Clock clock);

  // The value of a formula in the cell (sheet, row, col): a reference gives the cell's value
  // (implicit intersection for ranges), an empty result 0.
  CellValue Evaluate(const FormulaNode& root, int sheet, int row, int col);

  // --- for functions ---
  Operand Eval(const FormulaNode& node);
  // A reference becomes one value: a single cell, or the cell of a one-column (one-row)
  // range on the formula's row (column); otherwise #VALUE!.
  CellValue Dereference(const Operand& operand) const;
  CellValue Scalar(const FormulaNode& node) { return Dereference(Eval(node)); }
  // The cell's value (a formula cell's current result); empty outside the sheet.
  CellValue ValueAt(int sheet, int row, int col) const;
  const Sheet* SheetAt(int sheet) const;
  // Every stored cell with a value in the range, row-major: f(row, col, const Cell&).
  template <class F>
  void ForEachValue(const RefRange& r, F&& f) const {
    const Sheet* s = SheetAt(r.sheet);
    if (!s) return;
    s->ForEachCellIn(Range{r.top, r.left, r.bottom, r.right}, [&](int row, int col, const Cell& c) {
      if (c.type != CellType::kEmpty) f(row, col, c);
    });
  }
  // The range cut at the last stored row and column of its sheet (its top-left corner stays),
  // so walks over every cell of "A:A" stay bounded; rows() <= 0 when nothing is left. The
  // sheet's extent is taken once per evaluator: use one evaluator per recalculation.
  RefRange UsedPart(const RefRange& r) const;
  base::CivilDate Today() const;

 private:
  Operand EvalRef(const FormulaNode& node) const;
  Operand EvalBinary(const FormulaNode& node);
  CellValue Apply(Op op, const CellValue& a, const CellValue& b) const;
  Operand EvalCall(const FormulaNode& node);

  const Workbook& book_;
  base::Clock clock_;
  mutable std::vector<std::optional<Range>> stored_;  // per sheet, filled on demand
  int sheet_ = 0;
  int row_ = 0;
  int col_ = 0;
};

// The arguments of one function call; evaluated when asked for, so IF and IFERROR evaluate
// only the branch they return.
class CallArgs {
 public:
  CallArgs(Evaluator& evaluator, const std::vector<FormulaNode>& args)
      : evaluator_(evaluator), args_(args) {}
  size_t size() const { return args_.size(); }
  bool IsMissing(size_t i) const {
    return i >= args_.size() || args_[i].kind == NodeKind::kMissing;
  }
  Operand Get(size_t i) { return evaluator_.Eval(args_[i]); }
  // The argument as one value; a missing one is empty.
  CellValue Scalar(size_t i) { return IsMissing(i) ? CellValue() : evaluator_.Scalar(args_[i]); }
  Evaluator& evaluator() { return evaluator_; }

 private:
  Evaluator& evaluator_;
  const std::vector<FormulaNode>& args_;
};

}  // namespace mbtq::sheet
