// `xlsx-tool dump` as a clerk's script runs it: the built program on a workbook openpyxl wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/platform/process.h"
#include "temp_dir.h"

namespace mbtq::sheet {
namespace {

namespace fs = std::filesystem;

// Runs a command line through the shell with a time limit; true when it exits with 0.
bool RunShell(const std::string& command) {
  // Any error text from the runner fails the current test here as well as making the result false.
  std::string error;
  // The shell runs the whole line, so redirections such as '>' work. Prefixing timeout caps each
  // run at 120 seconds, and timeout exits nonzero when it stops the command, so a hang counts as a
  // failure.
  int rc = platform::RunProgram({"/bin/sh", "-c", "/usr/bin/timeout 120 " + command}, true, &error);
  EXPECT_TRUE(error.empty()) << error;
  return rc == 0 && error.empty();
}

// Single quotes keep spaces in temporary paths from splitting the shell's arguments.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// openpyxl stores formulas without results, as every script-written workbook has them.
const char* kWriteScript = R"PY(
import sys
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "税源"
ws["A1"] = 1.5
ws["A2"] = 2
ws["A3"] = "文本"
ws["B1"] = "=SUM(A1:A2)"
ws["B2"] = '="城镇"&A3'
ws["B3"] = "=B4*2"
ws["B4"] = "=ROUND(B1/3,2)"
ws["B5"] = "=IF(B1>3,TRUE,FALSE)"
ws["B6"] = "=1/0"
ws["B7"] = "=B1"
ws["B7"].number_format = "0.00%"
other = wb.create_sheet("汇总")
other["A1"] = "='税源'!B1*10"
wb.save(sys.argv[1])
)PY";

// One expected formula result: the JSON value the tool reports for the cell and the text it
// displays with the cell's number format.
struct FormulaCase {
  const char* sheet;
  const char* address;
  base::Json value;
  const char* text;
};

// Writes the workbook with Python and dumps it with the built tool into a file. The test then
// finds each formula cell in the parsed JSON and checks the formula, value and text.
TEST(XlsxToolDumpTest, ShowsTheComputedValueOfEveryFormula) {
  test::TempDir dir;
  test::WriteFile(dir / "write.py", kWriteScript);
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 " + Quoted(dir / "write.py") + " " + Quoted(dir / "op.xlsx")));
  ASSERT_TRUE(RunShell(std::string("'") + MBTQ_XLSX_TOOL + "' dump " + Quoted(dir / "op.xlsx") +
                       " >" + Quoted(dir / "dump.json")));
  const std::string text = test::ReadFile(dir / "dump.json");
  const base::Json dump = base::Json::parse(text);

  // The expected results follow from the script's inputs. B1 = 1.5 + 2 = 3.5. B4 = ROUND(3.5/3, 2)
  // = 1.17, and B3 = B4*2 = 2.34 even though B3 refers to a cell below it. B7 shows 3.5 through
  // 0.00% as 350.00%, and the second sheet's A1 = 3.5*10 = 35.
  const FormulaCase cases[] = {
      {"税源", "B1", 3.5, "3.5"},     {"税源", "B2", "城镇文本", "城镇文本"},
      {"税源", "B3", 2.34, "2.34"},   {"税源", "B4", 1.17, "1.17"},
      {"税源", "B5", true, "TRUE"},   {"税源", "B6", "#DIV/0!", "#DIV/0!"},
      {"税源", "B7", 3.5, "350.00%"}, {"汇总", "A1", 35.0, "35"},
  };
  for (const FormulaCase& c : cases) {
    const base::Json* found = nullptr;
    // Scans every sheet and every cell. If an address appears twice the last match wins, and a
    // missing sheet or cell leaves found null.
    for (const base::Json& sheet : dump["sheets"])
      if (sheet["caption"] == c.sheet)
        for (const base::Json& cell : sheet["cells"])
          if (cell["address"] == c.address) found = &cell;
    ASSERT_TRUE(found) << c.sheet << "!" << c.address;
    // The formula key must still be there, so the value sits beside the formula instead of
    // replacing it.
    EXPECT_TRUE(found->contains("formula")) << c.address;
    EXPECT_EQ((*found)["value"], c.value) << c.sheet << "!" << c.address;
    EXPECT_EQ((*found)["text"], c.text) << c.sheet << "!" << c.address;
  }
  // Written as it goes, but laid out as the whole document dumped at once.
  EXPECT_EQ(text, dump.dump(2, ' ', false, base::Json::error_handler_t::replace) + "\n");
}

// load must succeed and print nothing on the workbook the script wrote. On a file that is not a
// package it must fail and name the file on stderr.
TEST(XlsxToolDumpTest, LoadOpensTheFileAndPrintsNothing) {
  test::TempDir dir;
  test::WriteFile(dir / "write.py", kWriteScript);
  ASSERT_TRUE(
      RunShell("/usr/bin/python3 " + Quoted(dir / "write.py") + " " + Quoted(dir / "op.xlsx")));
  test::WriteFile(dir / "bad.xlsx", "not a package");
  const std::string tool = std::string("'") + MBTQ_XLSX_TOOL + "' ";
  EXPECT_TRUE(RunShell(tool + "load " + Quoted(dir / "op.xlsx") + " >" + Quoted(dir / "out")));
  EXPECT_EQ(test::ReadFile(dir / "out"), "");
  // stderr goes to a file so the message can be searched. RunShell returns false because the tool
  // exits nonzero.
  EXPECT_FALSE(RunShell(tool + "load " + Quoted(dir / "bad.xlsx") + " 2>" + Quoted(dir / "err")));
  EXPECT_NE(test::ReadFile(dir / "err").find("bad.xlsx"), std::string::npos);
}

}  // namespace
}  // namespace mbtq::sheet
