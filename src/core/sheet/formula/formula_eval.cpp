/*
 * Evaluates one formula tree for a given cell against the workbook's current values. Eval returns
 * an Operand that is either a value or a reference rectangle, so functions can take whole ranges.
 * Dereference turns a reference into one value using the position that Evaluate stores before each
 * walk. Each sheet's stored range is cached in stored_, and nothing here clears it.
 */
#include "core/sheet/formula/formula_eval.h"

#include <algorithm>
#include <cmath>

#include "core/base/text_utils.h"
#include "core/sheet/formula/formula_functions.h"

namespace mbtq::sheet {

Evaluator::Evaluator(const Workbook& book, base::Clock clock)
    : book_(book), clock_(std::move(clock)) {}

CellValue Evaluator::Evaluate(const FormulaNode& root, int sheet, int row, int col) {
  sheet_ = sheet;
  row_ = row;
  col_ = col;
  // A blank final result shows as 0: "=A1" with A1 empty gives 0.
  CellValue v = Dereference(Eval(root));
  if (v.type == CellType::kEmpty) return CellValue::Number(0);
  return v;
}

const Sheet* Evaluator::SheetAt(int sheet) const {
  if (sheet < 0 || sheet >= book_.SheetCount()) return nullptr;
  return &book_.GetSheet(sheet);
}

CellValue Evaluator::ValueAt(int sheet, int row, int col) const {
  const Sheet* s = SheetAt(sheet);
  if (!s) return ErrorValue(kErrorRef);
  const Cell* c = s->Find(row, col);
  return c ? c->value() : CellValue();
}

RefRange Evaluator::UsedPart(const RefRange& r) const {
  RefRange out = r;
  const Sheet* s = SheetAt(r.sheet);
  if (!s) {
    // An empty result is marked by a bottom one row above the top, so it spans no rows.
    out.bottom = out.top - 1;
    return out;
  }
  if (stored_.size() < static_cast<size_t>(book_.SheetCount())) stored_.resize(book_.SheetCount());
  std::optional<Range>& cached = stored_[r.sheet];
  if (!cached) cached = s->StoredRange();
  const Range stored = *cached;
  if (!stored.IsValid()) {
    out.bottom = out.top - 1;
    return out;
  }
  // Only the far sides move, so cells keep their offsets from the top-left corner.
  out.bottom = std::min(out.bottom, stored.bottom);
  out.right = std::min(out.right, stored.right);
  return out;
}

base::CivilDate Evaluator::Today() const { return base::Today(clock_); }

CellValue Evaluator::Dereference(const Operand& operand) const {
  if (!operand.is_ref) return operand.value;
  const RefRange& r = operand.ref;
  if (!SheetAt(r.sheet)) return ErrorValue(kErrorRef);
  // A one-column range gives the cell in the formula's own row, and a one-row range gives the cell
  // in its own column. Example: =A1:A10 in C5 reads A5, while in C20 it gives #VALUE!.
  if (r.rows() == 1 && r.cols() == 1) return ValueAt(r.sheet, r.top, r.left);
  if (r.cols() == 1 && row_ >= r.top && row_ <= r.bottom) return ValueAt(r.sheet, row_, r.left);
  if (r.rows() == 1 && col_ >= r.left && col_ <= r.right) return ValueAt(r.sheet, r.top, col_);
  return ErrorValue(kErrorValue);
}

Operand Evaluator::Eval(const FormulaNode& node) {
  switch (node.kind) {
    case NodeKind::kNumber:
      return CellValue::Number(node.number);
    case NodeKind::kText:
      return CellValue::Text(node.text);
    case NodeKind::kBoolean:
      return CellValue::Boolean(node.boolean);
    case NodeKind::kError:
      return CellValue::Error(node.text);
    case NodeKind::kRef:
      return EvalRef(node);
    case NodeKind::kName:
      return ErrorValue(kErrorName);
    case NodeKind::kMissing:
      return CellValue();
    case NodeKind::kParen:
      return Eval(node.args[0]);
    case NodeKind::kUnary:
    case NodeKind::kPercent: {
      // Minus, plus and percent all go through ToNumber first, so an operand that fails to convert
      // yields that error; 50% gives 0.5.
      const CellValue v = Scalar(node.args[0]);
      double x = 0;
      CellValue error;
      if (!ToNumber(v, &x, &error)) return error;
      if (node.kind == NodeKind::kPercent) return NumberResult(x / 100);
      return NumberResult(node.op == Op::kNeg ? -x : x);
    }
    case NodeKind::kBinary:
      return EvalBinary(node);
    case NodeKind::kCall:
      return EvalCall(node);
  }
  return ErrorValue(kErrorValue);
}

Operand Evaluator::EvalRef(const FormulaNode& node) const {
  const FormulaRef& ref = node.ref;
  if (ref.deleted || !SheetAt(ref.sheet)) return ErrorValue(kErrorRef);
  RefRange r;
  r.sheet = ref.sheet;
  r.top = ref.first.row;
  r.left = ref.first.col;
  r.bottom = ref.last.row;
  r.right = ref.last.col;
  // Whole columns and rows become full-height or full-width rectangles that UsedPart can clip to
  // the stored cells.
  if (ref.kind == FormulaRef::Kind::kColumns) r.top = 0, r.bottom = kMaxRows - 1;
  if (ref.kind == FormulaRef::Kind::kRows) r.left = 0, r.right = kMaxColumns - 1;
  return Operand::Reference(r);
}

Operand Evaluator::EvalBinary(const FormulaNode& node) {
  // "A1+A2+...+A2000" nests to the left: its spine is walked in a loop, not by recursion.
  constexpr size_t kInline = 16;
  const FormulaNode* inline_spine[kInline];
  std::vector<const FormulaNode*> long_spine;
  size_t n = 0;
  const FormulaNode* leaf = &node;
  // The spine follows args[0] only; right operands are still evaluated by recursion through
  // Scalar.
  for (; leaf->kind == NodeKind::kBinary; leaf = &leaf->args[0], ++n) {
    if (n < kInline) {
      inline_spine[n] = leaf;
      continue;
    }
    // Past 16 levels the whole spine moves to the vector, which is why long_spine is read whenever
    // n exceeds kInline.
    if (long_spine.empty()) long_spine.assign(inline_spine, inline_spine + kInline);
    long_spine.push_back(leaf);
  }
  CellValue value = Scalar(*leaf);
  // Applied from the innermost node outward, which keeps left-to-right order: for A1+A2+A3 the
  // leaf is A1, then +A2, then +A3.
  for (size_t i = n; i-- > 0;) {
    const FormulaNode& b = *(n <= kInline ? inline_spine[i] : long_spine[i]);
    value = Apply(b.op, value, Scalar(b.args[1]));
  }
  return value;
}

CellValue Evaluator::Apply(Op op, const CellValue& a, const CellValue& b) const {
  if (IsError(a)) return a;
  if (IsError(b)) return b;
  switch (op) {
    case Op::kConcat: {
      std::string text = ToText(a) + ToText(b);
      // UTF-8 never has fewer bytes than characters, so characters are counted only when the byte
      // size is over the limit.
      if (text.size() > kMaxTextLength && base::Utf8Length(text) > kMaxTextLength) {
        return ErrorValue(kErrorValue);
      }
      return CellValue::Text(std::move(text));
    }
    case Op::kEq:
    case Op::kNe:
    case Op::kLt:
    case Op::kLe:
    case Op::kGt:
    case Op::kGe: {
      // Comparisons take the values as they are, with no conversion to numbers.
      const int c = CompareValues(a, b);
      const bool result = op == Op::kEq   ? c == 0
                          : op == Op::kNe ? c != 0
                          : op == Op::kLt ? c < 0
                          : op == Op::kLe ? c <= 0
                          : op == Op::kGt ? c > 0
                                          : c >= 0;
      return CellValue::Boolean(result);
    }
    default:
      break;
  }
  double x = 0;
  double y = 0;
  CellValue error;
  if (!ToNumber(a, &x, &error) || !ToNumber(b, &y, &error)) return error;
  switch (op) {
    case Op::kAdd:
      return NumberResult(x + y);
    case Op::kSub:
      return NumberResult(x - y);
    case Op::kMul:
      return NumberResult(x * y);
    case Op::kDiv:
      if (y == 0) return ErrorValue(kErrorDiv0);
      return NumberResult(x / y);
    case Op::kPow:
      // 0^0 gives #NUM! and 0 to a negative power gives #DIV/0!, where std::pow would return 1 or
      // infinity.
      if (x == 0 && y == 0) return ErrorValue(kErrorNum);
      if (x == 0 && y < 0) return ErrorValue(kErrorDiv0);
      return NumberResult(std::pow(x, y));
    default:
      return ErrorValue(kErrorValue);
  }
}

Operand Evaluator::EvalCall(const FormulaNode& node) {
  const FunctionInfo* f = node.function;
  if (!f) return ErrorValue(kErrorName);
  const int n = static_cast<int>(node.args.size());
  // A negative max_args means no upper limit; a call with a wrong argument count gives #VALUE!
  // without evaluating any argument.
  if (n < f->min_args || (f->max_args >= 0 && n > f->max_args)) return ErrorValue(kErrorValue);
  CallArgs args(*this, node.args);
  return f->impl(args);
}

}  // namespace mbtq::sheet
