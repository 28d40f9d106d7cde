/*
 * Writes a formula tree back as text through a recursive walk in Print. AppendRef and its helpers
 * spell references, and OpText gives operator symbols. Rows are stored zero-based and written
 * 1-based. Number nodes reuse their written text when they have one. SheetPrefix decides quoting
 * through IsPlainName, which asks the lexer's ReadReference whether a name would read back as a
 * reference.
 */
#include "core/sheet/formula/formula_printer.h"

#include "core/sheet/cell_address.h"
#include "core/sheet/formula/formula_lexer.h"
#include "core/sheet/formula/formula_value.h"

namespace mbtq::sheet {
namespace {

void AppendCol(const RefCorner& c, std::string* out) {
  if (c.col_abs) out->push_back('$');
  *out += ColumnName(c.col);
}

void AppendRow(const RefCorner& c, std::string* out) {
  if (c.row_abs) out->push_back('$');
  *out += std::to_string(c.row + 1);
}

void AppendRef(const FormulaNode& node, std::string* out) {
  const FormulaRef& ref = node.ref;
  // The sheet prefix is written even for a deleted reference, giving for example Sheet2!#REF!.
  if (ref.has_sheet) *out += SheetPrefix(node.text, ref.quoted);
  if (ref.deleted) {
    *out += kErrorRef;
    return;
  }
  switch (ref.kind) {
    case FormulaRef::Kind::kCell:
      AppendCol(ref.first, out);
      AppendRow(ref.first, out);
      break;
    case FormulaRef::Kind::kArea:
      AppendCol(ref.first, out);
      AppendRow(ref.first, out);
      out->push_back(':');
      AppendCol(ref.last, out);
      AppendRow(ref.last, out);
      break;
    case FormulaRef::Kind::kColumns:
      AppendCol(ref.first, out);
      out->push_back(':');
      AppendCol(ref.last, out);
      break;
    case FormulaRef::Kind::kRows:
      AppendRow(ref.first, out);
      out->push_back(':');
      AppendRow(ref.last, out);
      break;
  }
}

// The unary and binary forms share one symbol; kNone gives empty text.
std::string_view OpText(Op op) {
  switch (op) {
    case Op::kNeg:
    case Op::kSub:
      return "-";
    case Op::kPlus:
    case Op::kAdd:
      return "+";
    case Op::kMul:
      return "*";
    case Op::kDiv:
      return "/";
    case Op::kPow:
      return "^";
    case Op::kConcat:
      return "&";
    case Op::kEq:
      return "=";
    case Op::kNe:
      return "<>";
    case Op::kLt:
      return "<";
    case Op::kLe:
      return "<=";
    case Op::kGt:
      return ">";
    case Op::kGe:
      return ">=";
    case Op::kNone:
      break;
  }
  return "";
}

void Print(const FormulaNode& node, std::string* out) {
  switch (node.kind) {
    case NodeKind::kNumber:
      *out += node.text.empty() ? NumberToText(node.number) : node.text;
      break;
    case NodeKind::kText:
      out->push_back('"');
      for (char c : node.text) {
        // Quotes are doubled, reversing the lexer's unescaping.
        if (c == '"') out->push_back('"');
        out->push_back(c);
      }
      out->push_back('"');
      break;
    case NodeKind::kBoolean:
      *out += node.boolean ? "TRUE" : "FALSE";
      break;
    case NodeKind::kError:
    case NodeKind::kName:
      *out += node.text;
      break;
    case NodeKind::kRef:
      AppendRef(node, out);
      break;
    case NodeKind::kMissing:
      // A left-out argument prints nothing, so "IF(A1,,2)" comes back unchanged.
      break;
    case NodeKind::kParen:
      out->push_back('(');
      Print(node.args[0], out);
      out->push_back(')');
      break;
    case NodeKind::kUnary:
      *out += OpText(node.op);
      Print(node.args[0], out);
      break;
    case NodeKind::kPercent:
      Print(node.args[0], out);
      out->push_back('%');
      break;
    case NodeKind::kBinary:
      // No parentheses are added here; grouping survives only through explicit kParen nodes.
      Print(node.args[0], out);
      *out += OpText(node.op);
      Print(node.args[1], out);
      break;
    case NodeKind::kCall:
      *out += node.text;
      out->push_back('(');
      for (size_t i = 0; i < node.args.size(); ++i) {
        if (i > 0) out->push_back(',');
        Print(node.args[i], out);
      }
      out->push_back(')');
      break;
  }
}

// Names that read back as themselves without quotes: letters, digits, "_" and "." (not
// first a digit or "."), nothing that reads as a reference or a Boolean.
bool IsPlainName(std::string_view name) {
  // Example: "Sheet1" is plain, because "SHEE" followed by another letter is no corner. "AB1" and
  // "A1x" begin with a reference and so get quotes.
  if (name.empty()) return false;
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if ((first >= '0' && first <= '9') || first == '.') return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c >= 0x80;
    if (!ok) return false;
  }
  FormulaRef ref;
  if (ReadReference(name, 0, &ref) > 0) return false;
  return !EqualsTextNoCase(name, "TRUE") && !EqualsTextNoCase(name, "FALSE");
}

}  // namespace

std::string SheetPrefix(std::string_view name, bool force_quotes) {
  // force_quotes keeps the quotes on a name that was quoted when read. Example: it's becomes
  // 'it''s'!.
  if (!force_quotes && IsPlainName(name)) return std::string(name) + "!";
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out += "'!";
  return out;
}

std::string PrintFormula(const FormulaNode& root) {
  std::string out;
  Print(root, &out);
  return out;
}

}  // namespace mbtq::sheet
