// IF, IFERROR, AND, OR, NOT, ISBLANK, ISNUMBER, TRUE(), FALSE().
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

// Only the branch taken is evaluated; it may be a reference (SUM(IF(x,A1:A3,B1:B3))).
Operand If(CallArgs& args) {
  bool condition = false;
  CellValue error;
  if (!ToBoolean(args.Scalar(0), &condition, &error)) return error;
  const size_t branch = condition ? 1 : 2;
  if (branch >= args.size()) return CellValue::Boolean(false);
  if (args.IsMissing(branch)) return CellValue::Number(0);
  return args.Get(branch);
}

Operand IfError(CallArgs& args) {
  Operand value = args.Get(0);
  if (IsError(args.evaluator().Dereference(value))) {
    if (args.IsMissing(1)) return CellValue::Number(0);
    return args.Get(1);
  }
  return value;
}

// AND/OR: Booleans and numbers count, text and blanks in ranges are skipped; direct text must
// read "TRUE"/"FALSE". No value at all is #VALUE!.
template <bool kAnd>
Operand Logical(CallArgs& args) {
  bool result = kAnd;
  bool any = false;
  for (size_t i = 0; i < args.size(); ++i) {
    Operand arg = args.Get(i);
    if (arg.is_ref) {
      CellValue error;
      args.evaluator().ForEachValue(arg.ref, [&](int, int, const Cell& c) {
        if (IsError(error)) return;
        if (c.type == CellType::kError) {
          error = c.value();
        } else if (c.type == CellType::kNumber || c.type == CellType::kBoolean) {
          result = kAnd ? (result && c.number != 0) : (result || c.number != 0);
          any = true;
        }
      });
      if (IsError(error)) return error;
      continue;
    }
    bool b = false;
    CellValue error;
    if (!ToBoolean(arg.value, &b, &error)) return error;
    result = kAnd ? (result && b) : (result || b);
    any = true;
  }
  if (!any) return ErrorValue(kErrorValue);
  return CellValue::Boolean(result);
}

Operand Not(CallArgs& args) {
  bool b = false;
  CellValue error;
  if (!ToBoolean(args.Scalar(0), &b, &error)) return error;
  return CellValue::Boolean(!b);
}

// True only for a reference to an empty cell; a formula giving "" is not blank.
Operand IsBlankFn(CallArgs& args) {
  Operand arg = args.Get(0);
  if (!arg.is_ref) return CellValue::Boolean(false);
  return CellValue::Boolean(args.evaluator().Dereference(arg).type == CellType::kEmpty);
}

// Numbers only: numeric text is not a number here.
Operand IsNumber(CallArgs& args) {
  return CellValue::Boolean(args.Scalar(0).type == CellType::kNumber);
}

Operand True(CallArgs&) { return CellValue::Boolean(true); }
Operand False(CallArgs&) { return CellValue::Boolean(false); }

const FunctionInfo kFunctions[] = {
    {"IF", 2, 3, If},
    {"IFERROR", 2, 2, IfError},
    {"AND", 1, -1, Logical<true>},
    {"OR", 1, -1, Logical<false>},
    {"NOT", 1, 1, Not},
    {"ISBLANK", 1, 1, IsBlankFn},
    {"ISNUMBER", 1, 1, IsNumber},
    {"TRUE", 0, 0, True},
    {"FALSE", 0, 0, False},
};

}  // namespace

std::span<const FunctionInfo> LogicFunctions() { return kFunctions; }

}  // namespace mbtq::sheet
