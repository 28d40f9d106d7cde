// Round trips through openpyxl (Debian's python3-openpyxl under /usr/bin/python3).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/platform/process.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::sheet {
namespace {

namespace fs = std::filesystem;

// Runs a Python script with a time limit; true when it exits with 0.
bool RunPython(const fs::path& script, const std::vector<std::string>& args) {
  // The run goes through timeout with a 120-second limit, so a stuck interpreter ends the test
  // instead of hanging it. The caller's arguments come after the script path and reach it as
  // sys.argv[1] onward.
  std::vector<std::string> argv{"/usr/bin/timeout", "120", "/usr/bin/python3", script.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string error;
  int rc = platform::RunProgram(argv, true, &error);
  // A non-empty error fails the test here and also makes the result false, so the message is shown
  // even when the caller only asserts on the return value.
  EXPECT_TRUE(error.empty()) << error;
  return rc == 0 && error.empty();
}

// Builds one workbook with openpyxl and saves it to the path in sys.argv[1]. It holds numbers,
// text, two formulas, a boolean, percent and thousands formats, solid fills (E2 gets a fill but no
// value), an unlocked F1, a merge, hidden and sized columns and rows, and sheet protection that
// leaves formatColumns off. It also freezes panes at B3 and adds one hidden and one veryHidden
// sheet, the hidden one with a formula that points back at the first sheet.
const char* kWriteScript = R"PY(
import sys
import openpyxl
from openpyxl.styles import PatternFill, Protection
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "城镇土地"
ws["A1"] = 1.5
ws["A2"] = 2
ws["A3"] = "文本"
ws["B1"] = "=SUM(A1:A2)"
ws["B2"] = '="城镇"&A3'
ws["C1"] = True
ws["D1"] = 0.13
ws["D1"].number_format = "0%"
ws["D2"] = 1234.5
ws["D2"].number_format = "#,##0.00"
for ref in ("E1", "E2"):
    ws[ref].fill = PatternFill("solid", fgColor="D9D9D9")
ws["E1"] = "grey"
ws["F1"] = "open"
ws["F1"].protection = Protection(locked=False)
ws["F1"].fill = PatternFill("solid", fgColor="FFFFFF")
ws.merge_cells("A5:C6")
for col in ("AA", "AB", "AC"):
    ws.column_dimensions[col].hidden = True
ws.column_dimensions["B"].width = 20
ws.row_dimensions[4].hidden = True
ws.row_dimensions[2].height = 30
ws.protection.sheet = True
ws.protection.formatColumns = False
ws.freeze_panes = "B3"
hidden = wb.create_sheet("Hidden")
hidden.sheet_state = "hidden"
hidden["A1"] = "='城镇土地'!A1*2"
very = wb.create_sheet("Very")
very.sheet_state = "veryHidden"
wb.save(sys.argv[1])
)PY";

// Loads the workbook in sys.argv[1] twice, the second time with data_only=True so each formula's
// cached result can be read next to it, and writes one JSON object per sheet to sys.argv[2]. Cells
// with neither value nor style are skipped. Ints become floats but bools stay bools, because
// Python counts bool as an int. A solid fill keeps only its last six hex digits, which drops the
// alpha byte.
const char* kReadScript = R"PY(
import json, sys
import openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
cached = openpyxl.load_workbook(sys.argv[1], data_only=True)
out = {"sheets": []}
for ws in wb.worksheets:
    cws = cached[ws.title]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
            cells[c.coordinate] = {
                "value": c.value if not isinstance(c.value, (int, float)) or isinstance(c.value, bool) else float(c.value),
                "cached": cws[c.coordinate].value,
                "locked": c.protection.locked,
                "fill": fill[-6:] if isinstance(fill, str) else None,
                "format": c.number_format,
            }
    out["sheets"].append({
        "title": ws.title,
        "state": ws.sheet_state,
        "protected": bool(ws.protection.sheet),
        "formatColumns": bool(ws.protection.formatColumns),
        "merges": sorted(str(r) for r in ws.merged_cells.ranges),
        # A dimension covers the columns min..max.
        "hiddenColumns": sorted(get_column_letter(i) for d in ws.column_dimensions.values()
                                if d.hidden for i in range(d.min, d.max + 1)),
        "widthB": ws.column_dimensions["B"].width,
        "hiddenRows": sorted(k for k, d in ws.row_dimensions.items() if d.hidden),
        "height2": ws.row_dimensions[2].height,
        "freeze": ws.freeze_panes,
        "cells": cells,
    })
json.dump(out, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
)PY";

// openpyxl writes the file and our reader loads it; each feature from the write script is then
// checked at a zero-based (row, column) position, so Find(2, 0) is A3 and Find(0, 1) is B1.
TEST(XlsxOpenpyxlInteropTest, LoadsWhatOpenpyxlWrites) {
  test::TempDir dir;
  test::WriteFile(dir / "write.py", kWriteScript);
  ASSERT_TRUE(RunPython(dir / "write.py", {(dir / "op.xlsx").string()}));
  std::string error;
  auto book = LoadXlsx(dir / "op.xlsx", &error);
  ASSERT_TRUE(book) << error;
  ASSERT_EQ(book->SheetCount(), 3);
  const Sheet& s = *book->FindSheet("城镇土地");
  EXPECT_EQ(s.Find(0, 0)->value(), CellValue::Number(1.5));
  EXPECT_EQ(s.Find(2, 0)->value(), CellValue::Text("文本"));
  // Formulas are stored without the leading equals sign that openpyxl writes.
  EXPECT_EQ(s.Find(0, 1)->formula, "SUM(A1:A2)");
  EXPECT_EQ(s.Find(1, 1)->formula, "\"城镇\"&A3");
  EXPECT_EQ(s.Find(0, 2)->value(), CellValue::Boolean(true));
  EXPECT_EQ(s.DisplayText(0, 3), "13%");
  EXPECT_EQ(s.DisplayText(1, 3), "1,234.50");
  uint32_t rgb = 0;
  ASSERT_TRUE(s.FillColor(0, 4, &rgb));
  EXPECT_EQ(rgb, 0xD9D9D9u);
  ASSERT_TRUE(s.FillColor(1, 4, &rgb));  // a styled cell without a value
  EXPECT_EQ(rgb, 0xD9D9D9u);
  EXPECT_TRUE(s.IsLocked(0, 4));
  EXPECT_FALSE(s.IsLocked(0, 5));
  // C6 is row 5, column 2 and lies in A5:C6, whose top-left cell A5 is row 4, column 0.
  EXPECT_EQ(s.MergeTopLeft(5, 2), (CellRef{0, 4, 0}));
  // Columns 26 to 28 are AA to AC; column 25 (Z), just before them, must stay visible.
  for (int c = 26; c <= 28; ++c) EXPECT_TRUE(s.IsColumnHidden(c)) << c;
  EXPECT_FALSE(s.IsColumnHidden(25));
  // Index 1 is column B here and row 2 in RowHeight below, both zero-based.
  EXPECT_EQ(s.ColumnWidth(1), 20);
  EXPECT_TRUE(s.IsRowHidden(3));
  EXPECT_EQ(s.RowHeight(1), 30);
  EXPECT_TRUE(s.IsProtected());
  EXPECT_FALSE(s.protection().format_columns);
  // A freeze at B3 leaves two rows above it and one column to its left frozen.
  EXPECT_EQ(s.pane().frozen_rows, 2);
  EXPECT_EQ(s.pane().frozen_cols, 1);
  EXPECT_EQ(book->FindSheet("Hidden")->state(), SheetState::kHidden);
  EXPECT_EQ(book->FindSheet("Hidden")->Find(0, 0)->formula, "'城镇土地'!A1*2");
  EXPECT_EQ(book->FindSheet("Very")->state(), SheetState::kVeryHidden);
}

// The reverse trip: the workbook is built through the Sheet API, saved with SaveXlsx and read back
// by the Python script, whose JSON is then checked key by key.
TEST(XlsxOpenpyxlInteropTest, OpenpyxlLoadsWhatWeWrite) {
  test::TempDir dir;
  Workbook book;
  Sheet& s = *book.AddSheet("城镇土地");
  s.SetNumber(0, 0, 1.5);
  s.SetNumber(1, 0, 2);
  // The ampersand and angle brackets make the writer escape this text in the XML.
  s.SetText(2, 0, "文本 & <b>");
  s.SetFormula(0, 1, "SUM(A1:A2)");
  // Cached results are written with the formulas so openpyxl's data_only load can report them.
  // They are not checked against what the formulas would give.
  s.SetCachedValue(0, 1, CellValue::Number(3.5));
  s.SetFormula(1, 1, "\"城镇\"&A3");
  s.SetCachedValue(1, 1, CellValue::Text("城镇文本 & <b>"));
  s.SetBoolean(0, 2, true);
  s.SetNumber(0, 3, 0.13);
  // Builtin format 9 must read back in openpyxl as 0%.
  s.ChangeStyle({0, 3, 0, 3}, [](Style& st) { st.num_fmt_id = 9; });
  s.SetText(0, 4, "grey");
  // Ranges are {row, column, row, column}: {0, 4, 1, 4} covers E1:E2 and {4, 0, 5, 2} below covers
  // A5:C6.
  s.SetFillColor({0, 4, 1, 4}, TColorToRgb(14277081));
  s.SetText(0, 5, "open");
  s.SetLocked({0, 5, 0, 5}, false);
  s.SetFillColor({0, 5, 0, 5}, 0xFFFFFF);
  s.AddMerge({4, 0, 5, 2});
  s.SetColumnHidden(26, 28, true);
  s.SetColumnWidth(1, 1, 20);
  s.SetRowHidden(3, true);
  s.SetRowHeight(1, 30);
  SheetProtection p;
  p.enabled = true;
  p.format_columns = false;
  s.SetProtection(p);
  // This pane must come out in openpyxl as a freeze at B3.
  s.SetPane({2, 1, 2, 1});
  book.AddSheet("Hidden")->SetState(SheetState::kHidden);
  book.AddSheet("Very")->SetState(SheetState::kVeryHidden);
  std::string error;
  ASSERT_TRUE(SaveXlsx(book, dir / "ours.xlsx", &error)) << error;

  test::WriteFile(dir / "read.py", kReadScript);
  ASSERT_TRUE(
      RunPython(dir / "read.py", {(dir / "ours.xlsx").string(), (dir / "out.json").string()}));
  auto j = nlohmann::json::parse(test::ReadFile(dir / "out.json"));
  // Sheet order in the JSON follows the order of the AddSheet calls.
  ASSERT_EQ(j["sheets"].size(), 3u);
  const auto& a = j["sheets"][0];
  EXPECT_EQ(a["title"], "城镇土地");
  EXPECT_EQ(a["state"], "visible");
  const auto& cells = a["cells"];
  EXPECT_EQ(cells["A1"]["value"], 1.5);
  EXPECT_EQ(cells["A3"]["value"], "文本 & <b>");
  // openpyxl reports formulas with a leading equals sign, which the writer does not store.
  EXPECT_EQ(cells["B1"]["value"], "=SUM(A1:A2)");
  EXPECT_EQ(cells["B1"]["cached"], 3.5);
  EXPECT_EQ(cells["B2"]["value"], "=\"城镇\"&A3");
  EXPECT_EQ(cells["B2"]["cached"], "城镇文本 & <b>");
  EXPECT_EQ(cells["C1"]["value"], true);
  EXPECT_EQ(cells["D1"]["format"], "0%");
  EXPECT_EQ(cells["E1"]["fill"], "D9D9D9");
  EXPECT_EQ(cells["E2"]["fill"], "D9D9D9");
  EXPECT_EQ(cells["E1"]["locked"], true);
  EXPECT_EQ(cells["F1"]["locked"], false);
  EXPECT_EQ(cells["F1"]["fill"], "FFFFFF");
  EXPECT_EQ(a["merges"], nlohmann::json::array({"A5:C6"}));
  EXPECT_EQ(a["hiddenColumns"], nlohmann::json::array({"AA", "AB", "AC"}));
  EXPECT_EQ(a["widthB"], 20);
  EXPECT_EQ(a["hiddenRows"], nlohmann::json::array({4}));
  EXPECT_EQ(a["height2"], 30);
  EXPECT_EQ(a["protected"], true);
  EXPECT_EQ(a["formatColumns"], false);
  EXPECT_EQ(a["freeze"], "B3");
  EXPECT_EQ(j["sheets"][1]["state"], "hidden");
  EXPECT_EQ(j["sheets"][2]["state"], "veryHidden");
}

}  // namespace
}  // namespace mbtq::sheet
