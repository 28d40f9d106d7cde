/*
 * Tests TokenizeFormula and ReadReference by printing each token as short tagged text and joining
 * the tokens, so one string covers a whole token stream. A reference prints its sheet (quoted if
 * it was quoted in the source), its kind, and 0-based corners with $ marks. A deleted reference
 * prints #REF!. Tokenizer errors show the message with a 1-based position.
 */
#include "core/sheet/formula/formula_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mbtq::sheet {
namespace {

// One line per token: "kind:text" with references as "ref:sheet|r1c1:r2c2|flags".
std::string Describe(const FormulaToken& t) {
  using T = FormulaToken::Type;
  switch (t.type) {
    case T::kNumber:
      return "num:" + t.text;
    case T::kText:
      return "str:" + t.text;
    case T::kBoolean:
      return t.boolean ? "bool:TRUE" : "bool:FALSE";
    case T::kError:
      return "err:" + t.text;
    case T::kName:
      return "name:" + t.text;
    case T::kFunction:
      return "fn:" + t.text;
    case T::kOperator:
      return "op:" + t.text;
    case T::kOpen:
      return "(";
    case T::kClose:
      return ")";
    case T::kComma:
      return ",";
    case T::kEnd:
      return "end";
    case T::kRef: {
      const FormulaRef& r = t.ref;
      std::string out = "ref:";
      // For a reference, t.text is the sheet caption with doubled apostrophes already undone, so
      // 'it''s' prints as 'it's'.
      if (r.has_sheet) out += (r.quoted ? "'" : "") + t.text + (r.quoted ? "'" : "") + "!";
      if (r.deleted) return out + "#REF!";
      const char* kinds[] = {"cell", "area", "cols", "rows"};
      // The cast indexes this table, so the table must follow the order of FormulaRef::Kind.
      out += kinds[static_cast<int>(r.kind)];
      auto corner = [](const RefCorner& c) {
        return std::string(c.col_abs ? "$" : "") + "c" + std::to_string(c.col) +
               (c.row_abs ? "$" : "") + "r" + std::to_string(c.row);
      };
      out += " " + corner(r.first);
      // A single cell prints only its first corner.
      if (r.kind != FormulaRef::Kind::kCell) out += ":" + corner(r.last);
      return out;
    }
  }
  // Reached only for a type value outside the listed enumerators.
  return "?";
}

std::string Tokens(const std::string& text) {
  std::vector<FormulaToken> tokens;
  std::string error;
  if (!TokenizeFormula(text, &tokens, &error)) return "error: " + error;
  std::string out;
  for (const FormulaToken& t : tokens) {
    // The end marker is dropped so the expected strings list only real tokens.
    if (t.type == FormulaToken::Type::kEnd) break;
    if (!out.empty()) out += " | ";
    out += Describe(t);
  }
  return out;
}

TEST(FormulaLexerTest, SplitsFormulaText) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Corners are put in order, so C4:A1 reads as c0r0:c2r3. XFD1048576 is the last cell; one column
  // or one row past it lexes as a name. Whole columns or rows print 0 for the unused part.
  const Case cases[] = {
      {"50%", "num:50 | op:%"},
      {"1E3", "num:1E3"},
      {"1.5e-3+.5", "num:1.5e-3 | op:+ | num:.5"},
      {"\"say \"\"hi\"\"\"", "str:say \"hi\""},
      {"\"城镇\"&A1", "str:城镇 | op:& | ref:cell c0r0"},
      {"TRUE<>false", "bool:TRUE | op:<> | bool:FALSE"},
      {"#DIV/0!+#N/A&#NAME?", "err:#DIV/0! | op:+ | err:#N/A | op:& | err:#NAME?"},
      {"$A$1:b$20", "ref:area $c0$r0:c1$r19"},
      {"C4:A1", "ref:area c0r0:c2r3"},
      {"A:C", "ref:cols c0r0:c2r0"},
      {"$2:3", "ref:rows c0$r1:c0r2"},
      {"XFD1048576", "ref:cell c16383r1048575"},
      {"XFE1", "name:XFE1"},
      {"A1048577", "name:A1048577"},
      {"SUM(A1:A3, B1)", "fn:SUM | ( | ref:area c0r0:c0r2 | , | ref:cell c1r0 | )"},
      {"LOG10(1)", "fn:LOG10 | ( | num:1 | )"},
      {"'城镇土地使用税'!A1", "ref:'城镇土地使用税'!cell c0r0"},
      {"城镇土地使用税!B2:C3", "ref:城镇土地使用税!area c1r1:c2r2"},
      {"'it''s'!B2", "ref:'it's'!cell c1r1"},
      {"Sheet1!$A:$A", "ref:Sheet1!cols $c0r0:$c0r0"},
      {"Sheet2!#REF!+1", "ref:Sheet2!#REF! | op:+ | num:1"},
      {"_xlfn.IFERROR(1,2)", "fn:_xlfn.IFERROR | ( | num:1 | , | num:2 | )"},
      {"a<=b>=c", "name:a | op:<= | name:b | op:>= | name:c"},
      {"F(,)", "fn:F | ( | , | )"},
      {"\"abc", "error: unterminated text at position 1"},
      {"'abc'A1", "error: \"!\" expected after sheet name at position 1"},
      {"{1,2}", "error: array constants are not supported at position 1"},
      {"1;2", "error: unexpected character at position 2"},
      {"#FOO!", "error: unknown error value at position 1"},
      {"Sheet1!", "error: reference expected after sheet name at position 8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.expected) << c.text;
}

// The return value is the number of bytes read from the start offset, and 0 means no reference.
// From offset 1 of "x$B$7:C9)" it reads the 7 bytes "$B$7:C9". "A1:B" stops after A1, since a bare
// column needs a partner.
TEST(FormulaLexerTest, ReadReferenceReportsLength) {
  FormulaRef ref;
  EXPECT_EQ(ReadReference("B7+1", 0, &ref), 2u);
  EXPECT_EQ(ReadReference("x$B$7:C9)", 1, &ref), 7u);
  EXPECT_EQ(ref.kind, FormulaRef::Kind::kArea);
  EXPECT_EQ(ReadReference("B", 0, &ref), 0u);  // a column needs a partner
  EXPECT_EQ(ReadReference("12", 0, &ref), 0u);
  EXPECT_EQ(ReadReference("A1:B", 0, &ref), 2u);  // the cell alone
}

}  // namespace
}  // namespace mbtq::sheet
