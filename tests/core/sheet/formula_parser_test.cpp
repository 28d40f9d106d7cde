/*
 * Tests ParseFormula by printing the tree in prefix form, so precedence and associativity show in
 * one string. Further cases check the error positions and the limits on nesting and length.
 * Resolve maps three captions to fixed sheet indices and returns -1 for any other caption. The
 * parser keeps that -1 in the reference instead of failing.
 */
#include "core/sheet/formula/formula_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace mbtq::sheet {
namespace {

int Resolve(std::string_view caption) {
  if (caption == "城镇土地使用税") return 1;
  if (caption == "it's") return 2;
  if (caption == "Sheet2") return 3;
  return -1;
}

// The tree as nested prefix text, so precedence shows: (+ 1 (* 2 3)).
std::string Shape(const FormulaNode& n) {
  switch (n.kind) {
    case NodeKind::kNumber:
    case NodeKind::kName:
    case NodeKind::kError:
      return n.text;
    case NodeKind::kText:
      return "\"" + n.text + "\"";
    case NodeKind::kBoolean:
      return n.boolean ? "TRUE" : "FALSE";
    case NodeKind::kRef:
      // Only the resolved sheet index is printed, so ref@-1 marks a caption that Resolve did not
      // know.
      return "ref@" + std::to_string(n.ref.sheet);
    case NodeKind::kMissing:
      return "_";
    case NodeKind::kParen:
      // Parentheses leave no mark, so (1+2)*3 shows only through its nesting.
      return Shape(n.args[0]);
    case NodeKind::kUnary:
      return std::string("(") + (n.op == Op::kNeg ? "neg " : "pos ") + Shape(n.args[0]) + ")";
    case NodeKind::kPercent:
      return "(% " + Shape(n.args[0]) + ")";
    case NodeKind::kBinary: {
      // The Op value indexes this table, so it must follow Op's order; the first three values have
      // no binary symbol here.
      const char* ops[] = {"",  "",  "",   "+", "-",  "*", "/", "^",
                           "&", "=", "<>", "<", "<=", ">", ">="};
      return std::string("(") + ops[static_cast<int>(n.op)] + " " + Shape(n.args[0]) + " " +
             Shape(n.args[1]) + ")";
    }
    case NodeKind::kCall: {
      // A "?" marks a call whose name found no function, which parsing still allows.
      std::string out = "[" + n.text + (n.function ? "" : "?");
      for (const FormulaNode& a : n.args) out += " " + Shape(a);
      return out + "]";
    }
  }
  return "?";
}

std::string Parse(const std::string& text) {
  FormulaNode root;
  std::string error;
  if (!ParseFormula(text, 0, Resolve, &root, &error)) return "error: " + error;
  return Shape(root);
}

// Negation binds tighter than ^, ^ groups to the left, & ranks below +, and comparisons rank
// lowest. A leading "=" is dropped. Error positions are 1-based and may point one past the end, as
// in "1+" at position 3.
TEST(FormulaParserTest, FollowsExcelPrecedence) {
  struct Case {
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      {"1+2*3", "(+ 1 (* 2 3))"},
      {"(1+2)*3", "(* (+ 1 2) 3)"},
      {"-2^2", "(^ (neg 2) 2)"},
      {"2^3^2", "(^ (^ 2 3) 2)"},
      {"2^-1", "(^ 2 (neg 1))"},
      {"-50%", "(neg (% 50))"},
      {"1+2&3", "(& (+ 1 2) 3)"},
      {"1&2=\"12\"", "(= (& 1 2) \"12\")"},
      {"1<2=TRUE", "(= (< 1 2) TRUE)"},
      {"10/2*5", "(* (/ 10 2) 5)"},
      {"1-2-3", "(- (- 1 2) 3)"},
      {"--1", "(neg (neg 1))"},
      {"+A1", "(pos ref@0)"},
      {"=1", "1"},
      {" 1 + 2 ", "(+ 1 2)"},
      {"SUM(1,,2)", "[SUM 1 _ 2]"},
      {"sum()", "[sum]"},
      {"IF(A1>0,A1,)", "[IF (> ref@0 0) ref@0 _]"},
      {"NOSUCH(1)", "[NOSUCH? 1]"},
      {"_xlfn.IFERROR(1,2)", "[_xlfn.IFERROR 1 2]"},
      {"SUMIF('城镇土地使用税'!A:A,\"x\",城镇土地使用税!B:B)", "[SUMIF ref@1 \"x\" ref@1]"},
      {"'it''s'!B2+Unknown!A1", "(+ ref@2 ref@-1)"},
      {"myname*2", "(* myname 2)"},
      {"1+", "error: operand expected at position 3"},
      {"(1", "error: \")\" expected at position 3"},
      {"1)", "error: unexpected text at position 2"},
      {"SUM(1 2)", "error: \",\" or \")\" expected at position 7"},
      {"*2", "error: operand expected at position 1"},
      {"", "error: operand expected at position 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.shape) << c.text;
}

// 1,000 parentheses pass but 1,100 fail, and the minus chain trips at position 1,024. The
// 4,000-term chain is 8,001 characters and passes; adding "+" and 300 digits makes 8,302, which is
// over 8,192.
TEST(FormulaParserTest, RefusesTreesTooDeepForTheStackAndTooLongTexts) {
  EXPECT_EQ(Parse(std::string(2000, '-') + "1"),
            "error: formula nested too deeply at position 1024");
  std::string parens = std::string(1000, '(') + "1" + std::string(1000, ')');
  EXPECT_EQ(Parse(parens), "1");
  std::string deeper = std::string(1100, '(') + "1" + std::string(1100, ')');
  EXPECT_EQ(Parse(deeper).substr(0, 32), "error: formula nested too deeply");
  std::string chain = "1";
  for (int i = 0; i < 4000; ++i) chain += "+1";
  FormulaNode root;
  std::string error;
  EXPECT_TRUE(ParseFormula(chain, 0, Resolve, &root, &error)) << error;
  EXPECT_EQ(Parse(chain + "+" + std::string(300, '1')),
            "error: formula longer than 8192 characters");
  // The limit counts characters: 3,000 Chinese characters are 9,000 bytes.
  std::string chinese = "\"";
  for (int i = 0; i < 3000; ++i) chinese += "城";
  // The text is 3,002 characters but about 9,000 bytes, yet it is accepted. The first 7 bytes are
  // the quote and two 3-byte characters.
  EXPECT_EQ(Parse(chinese + "\"").substr(0, 7), "\"城城");
}

}  // namespace
}  // namespace mbtq::sheet
