/*
 * Builds the syntax tree from the lexer's tokens by precedence climbing. ParseFormula strips "=",
 * checks the length, tokenizes and runs a Parser. Within it, Expression handles binary operators
 * by level, Unary handles signs and postfix "%", and Primary handles operands, parentheses and
 * calls. Sheet indexes are filled in, and function names looked up, as each token is consumed.
 * Only the first error is kept, and depth_ counts nesting across the recursive calls.
 */
#include "core/sheet/formula/formula_parser.h"

#include <utility>
#include <vector>

#include "core/base/text_utils.h"
#include "core/sheet/formula/formula_functions.h"
#include "core/sheet/formula/formula_lexer.h"

namespace mbtq::sheet {
namespace {

using T = FormulaToken::Type;

// Evaluating a tree recurses once per level of parentheses, signs and function calls: deeper
// nesting is refused rather than risking the stack (Excel itself allows 64 levels). Chains
// such as "A1+A2+...+A2000" don't count; the evaluator walks them in a loop.
constexpr int kMaxDepth = 1024;
// Excel's own limit on formula length, in characters.
constexpr size_t kMaxLength = 8192;

// Pairs an operator's binding level with the node operator it produces.
struct BinaryLevel {
  int level;
  Op op;
};

// Binding strength of a binary operator: comparison 1, "&" 2, "+ -" 3, "* /" 4, "^" 5.
bool BinaryOperator(const FormulaToken& t, BinaryLevel* out) {
  if (t.type != T::kOperator) return false;
  // "%" is not in the table because it is postfix; Unary handles it.
  static const std::pair<std::string_view, BinaryLevel> kTable[] = {
      {"=", {1, Op::kEq}},  {"<>", {1, Op::kNe}}, {"<", {1, Op::kLt}},     {"<=", {1, Op::kLe}},
      {">", {1, Op::kGt}},  {">=", {1, Op::kGe}}, {"&", {2, Op::kConcat}}, {"+", {3, Op::kAdd}},
      {"-", {3, Op::kSub}}, {"*", {4, Op::kMul}}, {"/", {4, Op::kDiv}},    {"^", {5, Op::kPow}},
  };
  for (const auto& [text, level] : kTable) {
    if (t.text == text) {
      *out = level;
      return true;
    }
  }
  return false;
}

class Parser {
 public:
  // resolve_ is held by reference, so the resolver must outlive the parser; ParseFormula uses the
  // parser only within the call.
  Parser(std::vector<FormulaToken> tokens, int own_sheet, const SheetResolver& resolve)
      : tokens_(std::move(tokens)), own_sheet_(own_sheet), resolve_(resolve) {}

  // All tokens must form one expression; anything left before kEnd, as in "1 2", is an error.
  bool Run(FormulaNode* root, std::string* error) {
    if (!Expression(1, root)) {
      *error = error_;
      return false;
    }
    if (Peek().type != T::kEnd) {
      Fail("unexpected text");
      *error = error_;
      return false;
    }
    return true;
  }

 private:
  // Valid as long as pos_ never passes the final kEnd token. Primary never takes kEnd, and Call
  // takes only the "(" that the lexer always puts after a function name.
  const FormulaToken& Peek() const { return tokens_[pos_]; }
  FormulaToken& Take() { return tokens_[pos_++]; }
  bool IsOperator(std::string_view op) const {
    return Peek().type == T::kOperator && Peek().text == op;
  }

  // Keeps only the first message, since callers unwind with false after it and later calls would
  // report other positions.
  bool Fail(std::string_view what) {
    if (error_.empty()) {
      error_ = std::string(what) + " at position " + std::to_string(Peek().position + 1);
    }
    return false;
  }

  // Binary operators of `min_level` and above, all left-associative (2^3^2 is 64 in Excel).
  bool Expression(int min_level, FormulaNode* out) {
    // depth_ is decremented only on success; a failure abandons the whole parse.
    if (++depth_ > kMaxDepth) return Fail("formula nested too deeply");
    FormulaNode left;
    if (!Unary(&left)) return false;
    BinaryLevel op;
    // Example "1-2-3": the right operand of the first "-" is parsed at level 4 and stops before
    // the second "-", so the loop builds (1-2)-3.
    while (BinaryOperator(Peek(), &op) && op.level >= min_level) {
      Take();
      FormulaNode right;
      if (!Expression(op.level + 1, &right)) return false;
      FormulaNode node;
      node.kind = NodeKind::kBinary;
      node.op = op.op;
      node.args.reserve(2);
      node.args.push_back(std::move(left));
      node.args.push_back(std::move(right));
      left = std::move(node);
    }
    *out = std::move(left);
    --depth_;
    return true;
  }

  // Negation binds tighter than "^": -2^2 is 4.
  bool Unary(FormulaNode* out) {
    // Signs recurse into Unary rather than Expression, so "-2^2" negates 2 before the power is
    // taken. Each sign counts one level of depth.
    if (IsOperator("-") || IsOperator("+")) {
      if (++depth_ > kMaxDepth) return Fail("formula nested too deeply");
      const Op op = Take().text == "-" ? Op::kNeg : Op::kPlus;
      FormulaNode operand;
      if (!Unary(&operand)) return false;
      out->kind = NodeKind::kUnary;
      out->op = op;
      out->args.push_back(std::move(operand));
      --depth_;
      return true;
    }
    if (!Primary(out)) return false;
    // Postfix "%" applies to the primary before any sign: "-50%" is the negation of 50%, and
    // "50%%" wraps twice.
    while (IsOperator("%")) {
      Take();
      FormulaNode node;
      node.kind = NodeKind::kPercent;
      node.args.push_back(std::move(*out));
      *out = std::move(node);
    }
    return true;
  }

  bool Primary(FormulaNode* out) {
    // Never steps past kEnd, so a missing operand reports the end position.
    FormulaToken& t = Peek().type == T::kEnd ? tokens_[pos_] : Take();
    switch (t.type) {
      case T::kNumber:
        out->kind = NodeKind::kNumber;
        out->number = t.number;
        out->text = std::move(t.text);
        return true;
      case T::kText:
        out->kind = NodeKind::kText;
        out->text = std::move(t.text);
        return true;
      case T::kBoolean:
        out->kind = NodeKind::kBoolean;
        out->boolean = t.boolean;
        return true;
      case T::kError:
        out->kind = NodeKind::kError;
        out->text = std::move(t.text);
        return true;
      case T::kName:
        out->kind = NodeKind::kName;
        out->text = std::move(t.text);
        return true;
      case T::kRef:
        out->kind = NodeKind::kRef;
        out->ref = t.ref;
        out->text = std::move(t.text);
        // References without a sheet belong to own_sheet_. Named sheets go through the resolver
        // and get -1 when it is empty.
        if (!out->ref.has_sheet) {
          out->ref.sheet = own_sheet_;
        } else {
          out->ref.sheet = resolve_ ? resolve_(out->text) : -1;
        }
        return true;
      case T::kOpen: {
        // Parentheses stay as a node so that the printer can write them back.
        out->kind = NodeKind::kParen;
        out->args.emplace_back();
        if (!Expression(1, &out->args.back())) return false;
        if (Peek().type != T::kClose) return Fail("\")\" expected");
        Take();
        return true;
      }
      case T::kFunction:
        return Call(t, out);
      case T::kEnd:
        return Fail("operand expected");
      default:
        // Steps back so the error points at the stray token, such as ")" or ",".
        --pos_;
        return Fail("operand expected");
    }
  }

  bool Call(FormulaToken& name, FormulaNode* out) {
    out->kind = NodeKind::kCall;
    out->text = std::move(name.text);
    out->function = FindFunction(out->text);
    Take();  // "("
    // An empty list "F()" gives a call with no arguments.
    if (Peek().type == T::kClose) {
      Take();
      return true;
    }
    while (true) {
      FormulaNode arg;
      // An argument left out, as in "IF(A1,,2)" or "F(1,)", becomes a kMissing node.
      if (Peek().type == T::kComma || Peek().type == T::kClose) {
        arg.kind = NodeKind::kMissing;
      } else if (!Expression(1, &arg)) {
        return false;
      }
      out->args.push_back(std::move(arg));
      if (Peek().type == T::kComma) {
        Take();
        continue;
      }
      if (Peek().type == T::kClose) {
        Take();
        return true;
      }
      return Fail("\",\" or \")\" expected");
    }
  }

  std::vector<FormulaToken> tokens_;
  size_t pos_ = 0;
  int own_sheet_;
  const SheetResolver& resolve_;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

bool ParseFormula(std::string_view text, int own_sheet, const SheetResolver& resolve,
                  FormulaNode* root, std::string* error) {
  if (text.starts_with('=')) text.remove_prefix(1);
  // The byte count is never below the UTF-8 character count, so characters are counted only when
  // the bytes exceed the limit.
  if (text.size() > kMaxLength && base::Utf8Length(text) > kMaxLength) {
    *error = "formula longer than " + std::to_string(kMaxLength) + " characters";
    return false;
  }
  std::vector<FormulaToken> tokens;
  if (!TokenizeFormula(text, &tokens, error)) return false;
  *root = FormulaNode();
  return Parser(std::move(tokens), own_sheet, resolve).Run(root, error);
}

}  // namespace mbtq::sheet
