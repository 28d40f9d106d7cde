/*
 * Tests that PrintFormula writes back exactly the text that was parsed, including quoting, $
 * marks, number spelling, missing arguments and deleted references. It also tests that SheetPrefix
 * quotes a caption only when it must.
 */
#include "core/sheet/formula/formula_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/sheet/formula/formula_parser.h"

namespace mbtq::sheet {
namespace {

int Resolve(std::string_view caption) {
  if (caption == "城镇土地使用税") return 1;
  if (caption == "it's") return 2;
  if (caption == "Sheet2") return 3;
  return -1;
}

TEST(FormulaPrinterTest, WritesBackWhatWasRead) {
  const char* texts[] = {
      "SUM(A1:A3)",
      "ROUND(A1*1.2,2)",
      "IF(A1>0,A1,0)",
      "\"城镇\"&A1",
      "\"say \"\"hi\"\"\"&B2",
      "50%+1E3-1.5e-3",
      "-(1+2)^2",
      "TRUE<>FALSE",
      "$A$1+A$2+$B3",
      "SUM(A:B,2:$3)",
      "SUMIF('城镇土地使用税'!A1:A9,\">0\",城镇土地使用税!B1:B9)",
      "'it''s'!B2",
      "Sheet2!#REF!+#REF!",
      "IF(A1,,1)",
      "NOSUCH(1,2)",
      "#DIV/0!",
      "a<=b",
  };
  for (const char* text : texts) {
    FormulaNode root;
    std::string error;
    ASSERT_TRUE(ParseFormula(text, 0, Resolve, &root, &error)) << text << ": " << error;
    // To round-trip, the tree must keep source details such as whether a sheet was quoted and how
    // a number was written.
    EXPECT_EQ(PrintFormula(root), text);
  }
}

TEST(FormulaPrinterTest, QuotesSheetNamesThatNeedIt) {
  struct Case {
    const char* name;
    const char* prefix;
  };
  const Case cases[] = {
      {"Sheet1", "Sheet1!"},       {"城镇土地使用税", "城镇土地使用税!"},
      {"my sheet", "'my sheet'!"}, {"it's", "'it''s'!"},
      {"2024", "'2024'!"},         {"A1", "'A1'!"},
      {"TRUE", "'TRUE'!"},         {"a-b", "'a-b'!"},
  };
  // Captions with spaces, apostrophes (which are doubled) or operator signs get quoted, as do
  // captions that are all digits or that read as a cell or a boolean. Passing true forces quotes.
  for (const Case& c : cases) EXPECT_EQ(SheetPrefix(c.name, false), c.prefix) << c.name;
  EXPECT_EQ(SheetPrefix("Sheet1", true), "'Sheet1'!");
}

}  // namespace
}  // namespace mbtq::sheet
