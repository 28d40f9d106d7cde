/*
 * Checks the xlsx reader from package bytes to Sheet contents. Most tests describe a workbook as a
 * MiniBook, whose fields hold the shared strings, styles and sheet XML, and load it with
 * testing::Load. A few tests take the entries from testing::Entries, change them, and load the
 * bytes from testing::Bytes through LoadXlsxMemory. The tests cover cell values, shared strings
 * and shared formulas, large sheets, styles, layout and protection, and XML that is kept rather
 * than modelled. They also cover broken or hostile input, default sizes, and calculating formulas
 * that arrive without a cached result.
 */
#include "core/sheet/xlsx/xlsx_reader.h"

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "xlsx_fixture.h"

namespace mbtq::sheet {
namespace {

using testing::Load;
using testing::MiniBook;

// cellXfs index 1 brings together builtin format 9, the bold, italic, underlined 12-point font,
// the solid fill, the thin and medium borders, alignment and locked=0. Index 2 uses custom format
// 164, index 3 uses builtin format 4 with hidden protection, and indexes 0 and 4 are plain. Each
// cell picks an entry through its s attribute.
const char* kStyles = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>
<fonts count="2"><font><sz val="11"/><name val="宋体"/><charset val="134"/></font>
<font><b/><i/><u/><sz val="12"/><color rgb="FFFF0000"/><name val="Arial"/></font></fonts>
<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/><bgColor indexed="64"/></patternFill></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>
<border><left style="thin"><color auto="1"/></left><right/><top/><bottom style="medium"><color theme="1"/></bottom><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="5">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="9" fontId="1" fillId="2" borderId="1" xfId="0" applyProtection="1"><alignment horizontal="center" vertical="top" wrapText="1"/><protection locked="0"/></xf>
<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="4" fontId="0" fillId="0" borderId="0" xfId="0"><protection hidden="1"/></xf>
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
</cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
<dxfs count="0"/>
</styleSheet>)";

// Row 1 holds one cell of each stored type and row 3 the same types as formula results. The last
// row has no r attribute, so it becomes row 4, right after row 3.
TEST(XlsxReaderTest, ReadsValuesOfEveryKind) {
  MiniBook mb;
  // Strings 0 to 3 are plain text; rich runs whose texts are joined while the rPh phonetic run is
  // left out; a single preserved space; and an _x000D_ escape that must become a carriage return.
  mb.shared_strings =
      "<si><t>城镇</t></si><si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r>"
      "<rPh><t>phonetic</t></rPh></si><si><t xml:space=\"preserve\"> </t></si>"
      "<si><t>a_x000D_b</t></si>";
  mb.sheets.push_back({"数据", R"(<sheetData>
<row r="1"><c r="A1"><v>1.5</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="b"><v>1</v></c>
<c r="D1" t="e"><v>#DIV/0!</v></c><c r="E1" t="inlineStr"><is><t>inline</t></is></c>
<c r="F1" t="s"><v>1</v></c><c r="G1" t="s"><v>2</v></c><c r="H1" t="s"><v>3</v></c>
<c r="I1" t="d"><v>2024-03-05T12:00:00</v></c><c r="J1"><v>-1.25E-3</v></c></row>
<row r="3"><c r="A3"><f>SUM(A1:A2)</f><v>1.5</v></c><c r="B3" t="str"><f>"城"&amp;"镇"</f><v>城镇</v></c>
<c r="C3" t="b"><f>A1&gt;0</f><v>1</v></c><c r="D3" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="E3"><f>A1</f></c></row>
<row><c><v>7</v></c><c><v>8</v></c></row>
</sheetData>)"});
  std::string error;
  // Load builds the package from the MiniBook and reads it; on a null result the reason is in
  // error.
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  const Sheet& s = book->GetSheet(0);
  EXPECT_EQ(s.caption(), "数据");
  EXPECT_EQ(s.Find(0, 0)->value(), CellValue::Number(1.5));
  EXPECT_EQ(s.Find(0, 1)->value(), CellValue::Text("城镇"));
  EXPECT_EQ(s.Find(0, 2)->value(), CellValue::Boolean(true));
  EXPECT_EQ(s.Find(0, 3)->value(), CellValue::Error("#DIV/0!"));
  EXPECT_EQ(s.Find(0, 4)->value(), CellValue::Text("inline"));
  EXPECT_EQ(s.Find(0, 5)->value(), CellValue::Text("rich text"));
  EXPECT_EQ(s.Find(0, 6)->value(), CellValue::Text(" "));
  EXPECT_EQ(s.Find(0, 7)->value(), CellValue::Text("a\rb"));
  // A t="d" cell is stored as a serial day number, and the .5 is its noon time of day.
  EXPECT_EQ(s.Find(0, 8)->number, 45356.5);
  // The exponent form -1.25E-3 must parse to -0.00125.
  EXPECT_EQ(s.Find(0, 9)->number, -0.00125);
  EXPECT_EQ(s.Find(2, 0)->formula, "SUM(A1:A2)");
  EXPECT_EQ(s.Find(2, 0)->number, 1.5);
  EXPECT_EQ(s.Find(2, 1)->formula, "\"城\"&\"镇\"");
  EXPECT_EQ(s.Find(2, 1)->value(), CellValue::Text("城镇"));
  EXPECT_EQ(s.Find(2, 2)->value(), CellValue::Boolean(true));
  EXPECT_EQ(s.Find(2, 3)->value(), CellValue::Error("#DIV/0!"));
  EXPECT_EQ(s.Find(2, 4)->formula, "A1");
  EXPECT_EQ(s.Find(2, 4)->value(), CellValue::Number(1.5));  // no cached result: calculated
  // A row and cells without "r" follow the previous ones.
  EXPECT_EQ(s.Find(3, 0)->number, 7);
  EXPECT_EQ(s.Find(3, 1)->number, 8);
}

TEST(XlsxReaderTest, ExpandsSharedFormulas) {
  MiniBook mb;
  // B1 is the master of shared group 0 over B1:C3. The other cells carry only si and get the
  // master's text with relative references moved by their offset, while $A$1 stays fixed.
  mb.sheets.push_back({"S", R"(<sheetData>
<row r="1"><c r="B1"><f t="shared" ref="B1:C3" si="0">A1*2+$A$1</f><v>0</v></c><c r="C1"><f t="shared" si="0"/></c></row>
<row r="2"><c r="B2"><f t="shared" si="0"/><v>4</v></c></row>
<row r="3"><c r="C3"><f t="shared" si="0"/></c><c r="D3"><f t="shared" si="7"/><v>1</v></c></row>
</sheetData>)"});
  std::string error;
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  const Sheet& s = book->GetSheet(0);
  EXPECT_EQ(s.Find(0, 1)->formula, "A1*2+$A$1");
  // C1 is one column right of B1, so A1 becomes B1. B2 is one row down, giving A2. C3 is one
  // column across and two rows down, giving B3.
  EXPECT_EQ(s.Find(0, 2)->formula, "B1*2+$A$1");
  EXPECT_EQ(s.Find(1, 1)->formula, "A2*2+$A$1");
  EXPECT_EQ(s.Find(1, 1)->number, 4);
  EXPECT_EQ(s.Find(2, 2)->formula, "B3*2+$A$1");
  // A shared formula whose first cell is missing keeps its value only.
  EXPECT_FALSE(s.Find(2, 3)->HasFormula());
  EXPECT_EQ(s.Find(2, 3)->number, 1);
}

TEST(XlsxReaderTest, ReadsLargeSheetsSliceBySlice) {
  // Enough rows for several slices; rows without numbers, a shared formula and a comment
  // with markup in it cross the slice borders.
  std::string body =
      "<sheetData><!-- <row r=\"9\"> --><row><c><v>0</v></c>"
      "<c><f t=\"shared\" ref=\"B1:B2500\" si=\"0\">A1+1</f><v>1</v></c></row>";
  // The 2500 rows have no r attribute, so each one lands right after the one before. Every row
  // after the first uses the shared group B1:B2500 opened in row 1.
  for (int r = 1; r < 2500; ++r)
    body += "<row><c><v>" + std::to_string(r) + "</v></c><c><f t=\"shared\" si=\"0\"/></c></row>\n";
  // An empty hidden row 3000 after a gap must mark index 2999 hidden without adding cells. The
  // pageMargins after sheetData must be kept.
  body +=
      "<row r=\"3000\" hidden=\"1\"/></sheetData><pageMargins left=\"1\" right=\"1\" "
      "top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/>";
  MiniBook mb;
  mb.sheets.push_back({"S", body});
  std::string error;
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  const Sheet& s = book->GetSheet(0);
  // 5000 cells are 2500 rows of two cells; the row markup inside the comment and the empty row add
  // none.
  EXPECT_EQ(s.CellCount(), 5000u);
  EXPECT_EQ(s.Find(2499, 0)->number, 2499);
  // Index 2499 is 2499 rows below the master, so A1+1 becomes A2500+1, and index 1234 gives
  // A1235+1.
  EXPECT_EQ(s.Find(2499, 1)->formula, "A2500+1");
  EXPECT_EQ(s.Find(1234, 1)->formula, "A1235+1");
  EXPECT_TRUE(s.IsRowHidden(2999));
  ASSERT_EQ(s.kept().elements.size(), 1u);
  EXPECT_NE(s.kept().elements[0].xml.find("pageMargins"), std::string::npos);
}

TEST(XlsxReaderTest, ReadsStylesAndSheetProperties) {
  MiniBook mb;
  mb.styles = kStyles;
  // Each cell in row 1 uses a different cellXfs entry from kStyles, and D1 points at index 99,
  // which does not exist.
  mb.absolute_targets = true;  // as openpyxl writes them
  mb.sheets.push_back({"A", R"(<sheetPr><tabColor rgb="FFFF0000"/></sheetPr><dimension ref="A1:C3"/>
<sheetViews><sheetView tabSelected="1" zoomScale="85" workbookViewId="0"><pane xSplit="1" ySplit="2" topLeftCell="B3" activePane="bottomRight" state="frozen"/></sheetView></sheetViews>
<sheetFormatPr defaultRowHeight="15"/>
<cols><col min="2" max="3" width="20.5" customWidth="1"/><col min="27" max="29" width="9" hidden="1"/></cols>
<sheetData><row r="1"><c r="A1" s="1"><v>0.13</v></c><c r="B1" s="2"><v>45356</v></c><c r="C1" s="3"><v>1234.5</v></c><c r="D1" s="99"><v>1</v></c></row>
<row r="2" ht="30" customHeight="1"/><row r="4" hidden="1"><c r="A4" s="1"/></row></sheetData>
<sheetProtection password="CC1A" sheet="1" objects="1" scenarios="1" formatColumns="0" selectLockedCells="1"/>
<mergeCells count="2"><mergeCell ref="A6:C7"/><mergeCell ref="E1:E2"/></mergeCells>
<dataValidations count="1"><dataValidation type="list" sqref="A10"><formula1>"a,b"</formula1></dataValidation></dataValidations>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"});
  mb.sheets.push_back({"B", "<sheetData/>", "hidden"});
  mb.sheets.push_back({"C", "<sheetData/>", "veryHidden"});
  std::string error;
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  ASSERT_EQ(book->SheetCount(), 3);
  const Sheet& s = book->GetSheet(0);
  EXPECT_EQ(s.DisplayText(0, 0), "13%");
  EXPECT_EQ(s.DisplayText(0, 1), "2024-03-05");
  EXPECT_EQ(s.DisplayText(0, 2), "1,234.50");
  EXPECT_EQ(s.DisplayText(0, 3), "1");  // a style index beyond the table: the default
  // A1 uses cellXfs index 1, so every part of this style comes from that entry.
  const Style& st = s.CellStyle(0, 0);
  EXPECT_FALSE(st.locked);
  EXPECT_TRUE(st.font.bold);
  EXPECT_TRUE(st.font.italic);
  EXPECT_EQ(st.font.underline, "single");
  EXPECT_EQ(st.font.name, "Arial");
  EXPECT_EQ(st.font.size, 12);
  // ToRgb gives 0xFF0000 from FFFF0000, without the leading alpha byte.
  EXPECT_EQ(st.font.color.ToRgb(), 0xFF0000u);
  EXPECT_EQ(st.border.left.style, "thin");
  EXPECT_EQ(st.border.bottom.style, "medium");
  EXPECT_EQ(st.alignment.horizontal, "center");
  EXPECT_EQ(st.alignment.vertical, "top");
  EXPECT_TRUE(st.alignment.wrap);
  uint32_t rgb = 0;
  ASSERT_TRUE(s.FillColor(0, 0, &rgb));
  EXPECT_EQ(rgb, 0xD9D9D9u);
  // C1 uses index 3, which sets hidden but says nothing about locked, so the cell stays locked.
  EXPECT_TRUE(s.CellStyle(0, 2).hidden);
  EXPECT_TRUE(s.IsLocked(0, 2));
  EXPECT_EQ(book->styles().Get(0).font.name, "宋体");
  // xSplit=1 and ySplit=2 with top-left cell B3 read as Pane{2, 1, 2, 1}.
  EXPECT_EQ(s.pane(), (Pane{2, 1, 2, 1}));
  // col min and max are one-based and inclusive. min=2 max=3 gives zero-based 1 and 2, and hidden
  // 27 to 29 gives 26 to 28, which leaves 29 visible.
  EXPECT_EQ(s.ColumnWidth(1), 20.5);
  EXPECT_EQ(s.ColumnWidth(2), 20.5);
  EXPECT_TRUE(s.IsColumnHidden(26));
  EXPECT_TRUE(s.IsColumnHidden(28));
  EXPECT_FALSE(s.IsColumnHidden(29));
  EXPECT_EQ(s.RowHeight(1), 30);
  EXPECT_TRUE(s.IsRowHidden(3));
  // A4 has a style but no value, and its style index 1 unlocks it.
  EXPECT_FALSE(s.IsLocked(3, 0));
  ASSERT_TRUE(s.IsProtected());
  EXPECT_EQ(s.protection().password_hash, "CC1A");
  EXPECT_TRUE(s.protection().objects);
  EXPECT_FALSE(s.protection().format_columns);
  // formatCells is absent from sheetProtection and reads as true, while formatColumns="0" reads as
  // false.
  EXPECT_TRUE(s.protection().format_cells);
  EXPECT_TRUE(s.protection().select_locked_cells);
  ASSERT_EQ(s.merges().size(), 2u);
  // C7 is row 6, column 2 inside A6:C7, whose top-left cell is row 5, column 0.
  EXPECT_EQ(s.MergeTopLeft(6, 2), (CellRef{0, 5, 0}));
  EXPECT_EQ(book->GetSheet(1).state(), SheetState::kHidden);
  EXPECT_EQ(book->GetSheet(2).state(), SheetState::kVeryHidden);
  // Unmodelled elements are kept in order with their rank.
  std::string kept;
  for (const KeptXml& k : s.kept().elements) kept += k.xml;
  EXPECT_NE(kept.find("<tabColor"), std::string::npos);
  EXPECT_NE(kept.find("<dataValidation "), std::string::npos);
  EXPECT_NE(kept.find("<pageMargins"), std::string::npos);
  // dimension is dropped instead of being kept.
  EXPECT_EQ(kept.find("<dimension"), std::string::npos);
}

// workbook_extra goes into workbook.xml and extra adds whole parts. The defined names must come
// back among the kept workbook elements, and the theme part must come back byte for byte,
// including its control byte.
TEST(XlsxReaderTest, KeepsUnmodelledPartsAndElements) {
  MiniBook mb;
  mb.sheets.push_back({"S", "<sheetData/>"});
  mb.workbook_extra = "<definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames>";
  mb.extra.push_back({"xl/theme/theme1.xml", "<theme>\x01 bytes as they are</theme>"});
  mb.extra.push_back({"docProps/app.xml", "<Properties/>"});
  std::string error;
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  bool theme = false;
  for (const KeptPart& p : book->kept_parts())
    if (p.name == "xl/theme/theme1.xml") theme = p.data == "<theme>\x01 bytes as they are</theme>";
  EXPECT_TRUE(theme);
  std::string kept;
  for (const KeptXml& k : book->kept_workbook().elements) kept += k.xml;
  EXPECT_NE(kept.find("definedName"), std::string::npos);
}

TEST(XlsxReaderTest, ReadsPrefixedMainNamespace) {
  // MiniBook{{{"S", ""}}} gives one sheet named S with an empty body, and that body is then
  // replaced by hand.
  std::vector<PackageEntry> entries = testing::Entries(MiniBook{{{"S", ""}}});
  // The main namespace is bound to the prefix x, so elements must be matched by their namespace,
  // not by the bare names worksheet, row and c.
  for (PackageEntry& e : entries)
    if (e.name == "xl/worksheets/sheet1.xml")
      e.data =
          "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<x:sheetData><x:row r=\"2\"><x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t>hi</x:t></x:is>"
          "</x:c></x:row></x:sheetData></x:worksheet>";
  std::string bytes = testing::Bytes(entries), error;
  auto book = LoadXlsxMemory(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(book) << error;
  // DisplayText(1, 1) is B2.
  EXPECT_EQ(book->GetSheet(0).DisplayText(1, 1), "hi");
}

TEST(XlsxReaderTest, RefusesBrokenOrHostileParts) {
  std::string deep;
  // deep nests 300 levels of <a> inside extLst.
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  // XFE is one column past XFD, and row 1048577 is one past the last row. The twenty-digit row
  // number does not fit a 64-bit integer, and cols max=20000 and the merge down to row 2000000 are
  // out of range. Shared string index 5 or -1 misses a one-entry table, 1x is not a number, and a
  // missing </c> breaks the XML.
  struct Case {
    const char* what;
    std::string body;
    std::string strings;
    const char* says;
  } cases[] = {
      {"column beyond XFD", "<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>",
       "", "超出范围"},
      {"row beyond the limit",
       "<sheetData><row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row></sheetData>", "",
       "超出范围"},
      {"huge row number", "<sheetData><row r=\"99999999999999999999\"/></sheetData>", "",
       "超出范围"},
      {"cols beyond XFD", "<cols><col min=\"1\" max=\"20000\" width=\"3\"/></cols><sheetData/>", "",
       "超出范围"},
      {"merge beyond the limit",
       "<sheetData/><mergeCells><mergeCell ref=\"A1:A2000000\"/></mergeCells>", "", "合并区域"},
      {"shared string index",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData>",
       "<si><t>a</t></si>", "共享字符串"},
      {"negative shared string index",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row></sheetData>",
       "<si><t>a</t></si>", "共享字符串"},
      {"bad number", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1x</v></c></row></sheetData>", "",
       "数值无效"},
      {"broken XML", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>", "",
       "XML 格式错误"},
      {"deep nesting", "<sheetData/><extLst>" + deep + "</extLst>", "", "嵌套过深"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh MiniBook, so one case's shared strings cannot serve another.
    MiniBook mb;
    mb.sheets.push_back({"S", c.body});
    mb.shared_strings = c.strings;
    std::string error;
    EXPECT_FALSE(Load(mb, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

TEST(XlsxReaderTest, RefusesPackagesWithoutAWorkbook) {
  // Two packages from the same MiniBook, one without xl/workbook.xml and one without the sheet
  // part the workbook names, must give different messages. A missing file must have its path
  // named.
  std::vector<PackageEntry> entries = testing::Entries(MiniBook{{{"S", "<sheetData/>"}}});
  std::vector<PackageEntry> no_workbook, no_sheet;
  for (const PackageEntry& e : entries) {
    if (e.name != "xl/workbook.xml") no_workbook.push_back(e);
    if (e.name != "xl/worksheets/sheet1.xml") no_sheet.push_back(e);
  }
  std::string error;
  std::string bytes = testing::Bytes(no_workbook);
  EXPECT_FALSE(LoadXlsxMemory(bytes.data(), bytes.size(), &error));
  EXPECT_NE(error.find("缺少工作簿"), std::string::npos) << error;
  bytes = testing::Bytes(no_sheet);
  EXPECT_FALSE(LoadXlsxMemory(bytes.data(), bytes.size(), &error));
  EXPECT_NE(error.find("工作表部件缺失"), std::string::npos) << error;
  test::TempDir dir;
  EXPECT_FALSE(LoadXlsx(dir / "missing.xlsx", &error));
  EXPECT_NE(error.find("missing.xlsx"), std::string::npos) << error;
}

// These are the expected sheetFormatPr results. other_attributes counts the attributes the reader
// has no field for and keeps in format().attributes.
struct FormatCase {
  const char* element;
  double row_height;
  double col_width;
  double base_width;
  size_t other_attributes;
};

TEST(XlsxReaderTest, ReadsTheSheetsDefaultSizes) {
  // Without the element the defaults are 15 for row height, 0 for column width and 8 for base
  // width. Single-quoted values are read too. customHeight and zeroHeight have no field and are
  // counted as other attributes, while the unreadable x and the negative -2 fall back to the
  // defaults.
  const FormatCase cases[] = {
      {"", 15, 0, 8, 0},
      {"<sheetFormatPr defaultRowHeight=\"15\"/>", 15, 0, 8, 0},
      {"<sheetFormatPr baseColWidth=\"10\" defaultRowHeight='13.5'/>", 13.5, 0, 10, 0},
      {"<sheetFormatPr defaultColWidth=\"12.7109375\" defaultRowHeight=\"20.25\" "
       "customHeight=\"1\"/>",
       20.25, 12.7109375, 8, 1},
      {"<sheetFormatPr defaultRowHeight=\"x\" baseColWidth=\"-2\" zeroHeight=\"1\"/>", 15, 0, 8, 1},
  };
  for (const FormatCase& c : cases) {
    MiniBook mb;
    mb.sheets.push_back({"S", std::string(c.element) + "<sheetData/>"});
    std::string error;
    auto book = Load(mb, &error);
    ASSERT_TRUE(book) << error;
    const Sheet& s = book->GetSheet(0);
    EXPECT_EQ(s.format().default_row_height, c.row_height) << c.element;
    EXPECT_EQ(s.format().default_col_width, c.col_width) << c.element;
    EXPECT_EQ(s.format().base_col_width, c.base_width) << c.element;
    EXPECT_EQ(s.format().attributes.size(), c.other_attributes) << c.element;
    EXPECT_TRUE(s.kept().elements.empty()) << c.element;  // read, not kept as raw XML
  }
}

TEST(XlsxReaderTest, CalculatesFormulasThatHaveNoCachedResult) {
  // Results are missing as a script writes them; the cells come before what they refer to.
  MiniBook mb;
  // A1 needs B1, which needs C1: C1 is 4, so B1 is 5 and A1 is 10. D1 and E1 refer to each other.
  // G1 keeps its cached 7 although C1*100 gives 400, and H1 then reads 8.
  mb.sheets.push_back({"S", R"(<sheetData>
<row r="1"><c r="A1"><f>B1*2</f></c><c r="B1"><f>C1+1</f></c><c r="C1"><v>4</v></c>
<c r="D1"><f>E1</f></c><c r="E1"><f>D1</f></c><c r="F1"><f>NOSUCH(1)</f></c>
<c r="G1"><f>C1*100</f><v>7</v></c><c r="H1"><f>G1+1</f></c><c r="I1"><f>"城"&amp;"镇"</f></c>
<c r="J1" t="str"><f>""&amp;""</f><v></v></c><c r="K1"><f>Z9</f></c></row>
</sheetData>)"});
  // Sheet T refers across sheets to S!A1, which is 10, so its A1 is 30 and displays as "30".
  mb.sheets.push_back(
      {"T", R"(<sheetData><row r="1"><c r="A1"><f>S!A1*3</f></c></row></sheetData>)"});
  std::string error;
  auto book = Load(mb, &error);
  ASSERT_TRUE(book) << error;
  const Sheet& s = book->GetSheet(0);
  // J1 has t="str" and an empty v, which counts as a cached empty text rather than a missing
  // result.
  struct {
    int col;
    CellValue value;
  } const cases[] = {
      {0, CellValue::Number(10)},        // after B1, which comes later in the file
      {1, CellValue::Number(5)},         //
      {3, CellValue::Error("#VALUE!")},  // a cycle
      {4, CellValue::Error("#VALUE!")},  //
      {5, CellValue::Error("#NAME?")},   // a function we don't have
      {6, CellValue::Number(7)},         // a cached result stays as read
      {7, CellValue::Number(8)},         // and is what others see
      {8, CellValue::Text("城镇")},      //
      {9, CellValue::Text("")},          // an empty text is a cached result
      {10, CellValue::Number(0)},        // an empty cell counts 0
  };
  for (const auto& c : cases) EXPECT_EQ(s.Find(0, c.col)->value(), c.value) << c.col;
  EXPECT_EQ(book->GetSheet(1).Find(0, 0)->value(), CellValue::Number(30));
  EXPECT_EQ(book->GetSheet(1).DisplayText(0, 0), "30");
}

}  // namespace
}  // namespace mbtq::sheet
