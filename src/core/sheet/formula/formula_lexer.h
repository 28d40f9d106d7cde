// Splits A1 formula text into tokens: numbers, strings, Booleans, error literals, cell and
// range references (with "$" and sheet names, quoted or not), names, operators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sheet/formula/formula_ast.h"

namespace mbtq::sheet {

struct FormulaToken {
  enum class Type : uint8_t {
    kNumber,    // number; text as written
    kText,      // text without the quotes, doubled quotes made single
    kBoolean,   // boolean
    kError,     // text: canonical error code
    kRef,       // ref (sheet not resolved); text: sheet name as written
    kName,      // text
    kFunction,  // text: a name directly followed by "(" (the "(" is the next token)
    kOperator,  // text: + - * / ^ & = <> < <= > >= %
    kOpen,
    kClose,
    kComma,
    kEnd,
  };
  Type type = Type::kEnd;
  std::string text;
  double number = 0;
  bool boolean = false;
  FormulaRef ref;
  size_t position = 0;  // byte offset in the formula text
};

// Tokens of `text` (without the leading "="), ending with kEnd. False with `error` for text
// no formula can hold (unterminated string, unknown character, array constants).
bool TokenizeFormula(std::string_view text, std::vector<FormulaToken>* tokens, std::string* error);

// Reads a reference at `pos` of `text`: A1, $A$1, A1:B2, A:B, 1:2. Returns the length read, 0
// when there is none. Corners come out in order (top-left first).
size_t ReadReference(std::string_view text, size_t pos, FormulaRef* ref);

}  // namespace mbtq::sheet
