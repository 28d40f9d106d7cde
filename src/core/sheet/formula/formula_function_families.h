// The worksheet function families (each in its own file) and the argument helpers they
// share; FindFunction searches the families.
#pragma once

#include <span>
#include <string>

#include "core/sheet/formula/formula_eval.h"
#include "core/sheet/formula/formula_functions.h"

namespace mbtq::sheet {

std::span<const FunctionInfo> MathFunctions();  // SUM COUNT COUNTA MAX MIN AVERAGE ROUND ...
std::span<const FunctionInfo>
LogicFunctions();                               // IF IFERROR AND OR NOT ISBLANK ISNUMBER TRUE FALSE
std::span<const FunctionInfo> TextFunctions();  // LEFT RIGHT MID LEN CONCATENATE TEXT VALUE
std::span<const FunctionInfo> LookupFunctions();  // SUMIF SUMIFS COUNTIF VLOOKUP
std::span<const FunctionInfo> DateFunctions();    // DATE YEAR MONTH DAY TODAY

// Argument i as a number (numeric text, Booleans and blanks convert); false with the error
// value to return.
inline bool NumberArg(CallArgs& args, size_t i, double* x, Operand* error) {
  CellValue e;
  if (ToNumber(args.Scalar(i), x, &e)) return true;
  *error = std::move(e);
  return false;
}

// Argument i as text; false with the error value to return.
inline bool TextArg(CallArgs& args, size_t i, std::string* text, Operand* error) {
  CellValue v = args.Scalar(i);
  if (IsError(v)) {
    *error = std::move(v);
    return false;
  }
  *text = ToText(v);
  return true;
}

}  // namespace mbtq::sheet
