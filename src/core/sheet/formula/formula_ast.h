// The syntax tree of an A1 formula: what the parser builds, the evaluator walks, the printer
// writes back and row insertions/deletions rewrite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mbtq::sheet {

struct FunctionInfo;

// One corner of a reference (0-based) and whether it was written with "$".
struct RefCorner {
  int row = 0;
  int col = 0;
  bool row_abs = false;
  bool col_abs = false;
  friend bool operator==(const RefCorner&, const RefCorner&) = default;
};

struct FormulaRef {
  enum class Kind : uint8_t {
    kCell,     // A1
    kArea,     // A1:B2
    kColumns,  // A:B, every row
    kRows,     // 1:2, every column
  };
  Kind kind = Kind::kCell;
  bool has_sheet = false;  // written with a sheet name ("Sheet2!A1")
  bool quoted = false;     // the sheet name was in quotes
  bool deleted = false;    // points into deleted rows: written "#REF!", evaluates to #REF!
  // The sheet it points into: its own sheet without a name; -1 for an unknown sheet name.
  int sheet = -1;
  // kCell uses `first` only; kColumns leaves the rows 0, kRows the columns 0.
  RefCorner first;
  RefCorner last;
  friend bool operator==(const FormulaRef&, const FormulaRef&) = default;
};

enum class NodeKind : uint8_t {
  kNumber,   // number: value; text: as written
  kText,     // text: the string without quotes
  kBoolean,  // boolean
  kError,    // text: the canonical error code
  kRef,      // ref; text: the sheet name as written (without quotes)
  kName,     // text: a name we don't define; evaluates to #NAME?
  kMissing,  // an argument left empty: F(1,,2)
  kParen,    // args[0] in parentheses, kept so the printer writes what was read
  kUnary,    // op (kNeg or kPlus) applied to args[0]
  kPercent,  // args[0] followed by "%"
  kBinary,   // args[0] op args[1]
  kCall,     // text: name as written; function: nullptr when unknown; args
};

enum class Op : uint8_t {
  kNone,
  kNeg,
  kPlus,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kPow,
  kConcat,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
};

struct FormulaNode {
  NodeKind kind = NodeKind::kMissing;
  Op op = Op::kNone;
  bool boolean = false;
  double number = 0;
  std::string text;
  FormulaRef ref;
  const FunctionInfo* function = nullptr;
  std::vector<FormulaNode> args;
};

}  // namespace mbtq::sheet
