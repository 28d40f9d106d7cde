/*
 * Tests the xlsx writer by saving Workbook models and reading them back, either through a file
 * with SaveXlsx and LoadXlsx or through in-memory package entries from the fixture helpers. The
 * round-trip test builds one sheet with values, formulas with and without cached results, styles,
 * sizes, merges, a pane and protection, then compares it cell by cell with what loads back. The
 * other tests inspect the raw saved parts: foreign parts and elements that must be kept,
 * deduplicated styles, the active sheet's visibility, refused saves and the sheet format element.
 */
#include "core/sheet/xlsx/xlsx_writer.h"

#include <gtest/gtest.h>

#include "core/sheet/xlsx/xlsx_reader.h"
#include "temp_dir.h"
#include "xlsx_fixture.h"

namespace mbtq::sheet {
namespace {

using testing::FindEntry;
using testing::MiniBook;

// Saves into a fresh temporary folder and loads the same file back. Failures are recorded in the
// current test, and the result may be null, so callers assert on it.
std::unique_ptr<Workbook> SaveAndLoad(const Workbook& book) {
  test::TempDir dir;
  std::string error;
  EXPECT_TRUE(SaveXlsx(book, dir / "book.xlsx", &error)) << error;
  auto back = LoadXlsx(dir / "book.xlsx", &error);
  EXPECT_TRUE(back) << error;
  return back;
}

TEST(XlsxWriterTest, RoundTripsEveryModelledProperty) {
  Workbook book;
  Sheet& s = *book.AddSheet("城镇土地使用税");
  Sheet& h = *book.AddSheet("Hidden");
  Sheet& v = *book.AddSheet("Very");
  // Arguments are (row, column) counted from zero: 0.13 lands in A1 and 1234.5 in B1. That is why
  // the cached result of SUM(A1:B1) below is 0.13 + 1234.5 = 1234.63.
  s.SetNumber(0, 0, 0.13);
  // Ranges are given as {row, column, row, column} with both ends included. Format IDs 164 and up
  // are custom formats in xlsx and carry their own code string.
  s.ChangeStyle({0, 0, 0, 0}, [](Style& st) {
    st.num_fmt_id = 9;
    st.num_fmt = "0%";
  });
  s.SetNumber(0, 1, 1234.5);
  s.ChangeStyle({0, 1, 0, 1}, [](Style& st) {
    st.num_fmt_id = 164;
    st.num_fmt = "#,##0.00";
  });
  // A serial number shown through a date format; its displayed text is checked after loading.
  s.SetNumber(0, 2, 45356);
  s.ChangeStyle({0, 2, 0, 2}, [](Style& st) {
    st.num_fmt_id = 165;
    st.num_fmt = "yyyy-mm-dd";
  });
  // The text cells hold characters XML must escape, leading and trailing spaces, control
  // characters, and a literal _x0041_ that the xlsx escape scheme could otherwise read as an
  // escape. All must come back unchanged.
  s.SetText(1, 0, "城镇 <&> \"quoted\"");
  s.SetText(1, 1, " lead and trail ");
  s.SetText(1, 2, "tab\tline\nreturn\rbell\x07_x0041_");
  s.SetBoolean(1, 3, false);
  s.SetValue(1, 4, CellValue::Error("#N/A"));
  // Formulas are given without a leading '='. Each cached value type (number, text, error,
  // boolean) is written beside one formula.
  s.SetFormula(2, 0, "SUM(A1:B1)");
  s.SetCachedValue(2, 0, CellValue::Number(1234.63));
  s.SetFormula(2, 1, "\"城\"&\"镇\"");
  s.SetCachedValue(2, 1, CellValue::Text("城镇"));
  s.SetFormula(2, 2, "1/0");
  s.SetCachedValue(2, 2, CellValue::Error("#DIV/0!"));
  s.SetFormula(2, 3, "A1>0");
  s.SetCachedValue(2, 3, CellValue::Boolean(true));
  s.SetFormula(2, 4, "Z99");  // no cached value yet
  // The fill covers row 3 columns 0 to 2, while the lock and the style change cover narrower
  // ranges. The three cells therefore end with different combined styles.
  s.SetFillColor({3, 0, 3, 2}, TColorToRgb(14277081));
  s.SetLocked({3, 1, 3, 2}, false);
  s.ChangeStyle({3, 2, 3, 2}, [](Style& st) {
    st.font.bold = true;
    st.font.name = "黑体";
    st.font.color = Color::Rgb(0x0000FF);
    st.border.top.style = "thin";
    st.border.top.color = Color::Rgb(0x00FF00);
    st.alignment.horizontal = "center";
    st.alignment.wrap = true;
    st.hidden = true;
  });
  // Columns 26 to 28 lie past Z and hold no cells, so only the column metadata can carry their
  // hidden flag.
  s.SetColumnWidth(1, 2, 18.5);
  s.SetColumnHidden(26, 28, true);
  s.SetRowHeight(1, 33);
  s.SetRowHidden(5, true);
  s.AddMerge({6, 0, 7, 2});
  s.SetPane({4, 1, 4, 1});
  SheetProtection p;
  p.enabled = true;
  p.password_hash = "CC1A";
  p.format_columns = false;
  p.select_locked_cells = true;
  s.SetProtection(p);
  h.SetState(SheetState::kHidden);
  // The hidden sheet refers to the first sheet by its quoted name, so cross-sheet references must
  // survive.
  h.SetFormula(0, 0, "'城镇土地使用税'!A1*2");
  v.SetState(SheetState::kVeryHidden);
  book.SetActiveSheet(0);

  auto back = SaveAndLoad(book);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->SheetCount(), 3);
  const Sheet& b = back->GetSheet(0);
  EXPECT_EQ(b.caption(), "城镇土地使用税");
  // Walks the source cells. Each must exist in the loaded sheet with the same formula and the same
  // style.
  s.ForEachCell([&](int row, int col, const Cell& c) {
    const Cell* d = b.Find(row, col);
    ASSERT_NE(d, nullptr) << CellName(row, col);
    EXPECT_EQ(d->formula, c.formula) << CellName(row, col);
    EXPECT_EQ(b.CellStyle(row, col), s.CellStyle(row, col)) << CellName(row, col);
    // A formula saved without a cached value gets a freshly calculated one on load, so its value
    // and text can't equal the empty source.
    if (c.HasFormula() && c.type == CellType::kEmpty) return;  // calculated on reading
    EXPECT_EQ(d->value(), c.value()) << CellName(row, col);
    EXPECT_EQ(b.DisplayText(row, col), s.DisplayText(row, col)) << CellName(row, col);
  });
  // Equal counts, together with the walk above, show that no cell was added on the way.
  EXPECT_EQ(b.CellCount(), s.CellCount());
  EXPECT_EQ(b.DisplayText(0, 0), "13%");
  EXPECT_EQ(b.DisplayText(0, 1), "1,234.50");
  EXPECT_EQ(b.DisplayText(0, 2), "2024-03-05");
  EXPECT_EQ(b.columns(), s.columns());
  EXPECT_EQ(b.RowHeight(1), 33);
  EXPECT_TRUE(b.IsRowHidden(5));
  EXPECT_EQ(b.merges(), s.merges());
  EXPECT_EQ(b.pane(), s.pane());
  EXPECT_EQ(b.protection(), s.protection());
  EXPECT_EQ(back->GetSheet(1).state(), SheetState::kHidden);
  EXPECT_EQ(back->GetSheet(1).Find(0, 0)->formula, "'城镇土地使用税'!A1*2");
  // Saved without results, calculated when read back.
  EXPECT_EQ(b.Find(2, 4)->value(), CellValue::Number(0));
  EXPECT_EQ(back->GetSheet(1).Find(0, 0)->value(), CellValue::Number(0.26));
  EXPECT_EQ(back->GetSheet(2).state(), SheetState::kVeryHidden);
}

TEST(XlsxWriterTest, InvalidUtf8BecomesReplacementCharacters) {
  Workbook book;
  // Bytes 0xFF and 0xFE never occur in valid UTF-8. Each becomes one U+FFFD (EF BF BD) while the
  // text around them is unchanged.
  book.AddSheet("S")->SetText(0, 0, std::string("ok\xff\xfe end"));
  auto back = SaveAndLoad(book);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetSheet(0).DisplayText(0, 0), "ok\xEF\xBF\xBD\xEF\xBF\xBD end");
}

// Builds a raw package with parts and sheet elements the model doesn't represent, loads it, adds a
// sheet and checks what the writer keeps and what it drops.
TEST(XlsxWriterTest, KeepsUnmodelledPartsAndDropsTheCalcChain) {
  MiniBook mb;
  // Sheet name, sheet body and, in the last field, the x14 namespace declaration that the
  // extension element needs.
  mb.sheets.push_back({"S",
                       "<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><sheetData><row r=\"1\"><c "
                       "r=\"A1\"><f>1+1</f><v>2</v></c></row></sheetData>"
                       "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"B2\">"
                       "<formula1>\"a,b\"</formula1></dataValidation></dataValidations>"
                       "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.3\" footer=\"0.3\"/><x14:thing/>",
                       "", " xmlns:x14=\"urn:example:x14\""});
  mb.workbook_extra = "<definedNames><definedName name=\"x\">S!$A$1</definedName></definedNames>";
  // The control byte in the theme lets the check below show the part was copied byte for byte.
  std::string theme = "<a:theme xmlns:a=\"urn:t\">exact bytes \x01</a:theme>";
  mb.extra.push_back({"xl/theme/theme1.xml", theme});
  mb.extra.push_back({"xl/calcChain.xml", "<calcChain/>"});
  mb.extra.push_back({"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships/>"});
  std::vector<PackageEntry> entries = testing::Entries(mb);
  for (PackageEntry& e : entries) {
    if (e.name == "xl/_rels/workbook.xml.rels") {
      // Registers the theme and the calc chain in the workbook relationships by splicing them in
      // before the closing tag, so the reader reaches both parts.
      e.data.insert(e.data.find("</Relationships>"),
                    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/theme\" Target=\"theme/theme1.xml\"/>"
                    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>");
    }
  }
  std::string bytes = testing::Bytes(entries), error;
  auto book = LoadXlsxMemory(bytes.data(), bytes.size(), &error);
  ASSERT_TRUE(book) << error;
  // A new sheet makes the writer add a part, a relationship and a content type next to the kept
  // ones.
  book->AddSheet("New")->SetText(0, 0, "added");

  std::vector<PackageEntry> saved = testing::SavedEntries(*book);
  const PackageEntry* t = FindEntry(saved, "xl/theme/theme1.xml");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->data, theme);
  EXPECT_EQ(FindEntry(saved, "xl/calcChain.xml"), nullptr);
  ASSERT_NE(FindEntry(saved, "xl/worksheets/_rels/sheet1.xml.rels"), nullptr);
  // The new sheet gets a part name of its own.
  ASSERT_NE(FindEntry(saved, "xl/worksheets/sheet2.xml"), nullptr);
  const std::string& rels = FindEntry(saved, "xl/_rels/workbook.xml.rels")->data;
  EXPECT_NE(rels.find("Id=\"rId3\""), std::string::npos);
  EXPECT_NE(rels.find("theme/theme1.xml"), std::string::npos);
  // The dropped calc chain must also disappear from the relationships and the content types, or
  // they would point at a part that is no longer there.
  EXPECT_EQ(rels.find("calcChain"), std::string::npos);
  const std::string& types = FindEntry(saved, "[Content_Types].xml")->data;
  EXPECT_NE(types.find("/xl/worksheets/sheet2.xml"), std::string::npos);
  EXPECT_EQ(types.find("calcChain"), std::string::npos);
  const std::string& sheet = FindEntry(saved, "xl/worksheets/sheet1.xml")->data;
  // Kept elements in the order the format demands, their namespace still declared.
  size_t pr = sheet.find("<sheetPr>"), data = sheet.find("<sheetData>"),
         dv = sheet.find("<dataValidations"), pm = sheet.find("<pageMargins"),
         x14 = sheet.find("<x14:thing/>");
  EXPECT_LT(pr, data);
  EXPECT_LT(data, dv);
  EXPECT_LT(dv, pm);
  EXPECT_LT(pm, x14);
  // A failed find returns npos, which sorts last and would pass the chain above. This check proves
  // the last element really exists.
  EXPECT_NE(x14, std::string::npos);
  EXPECT_NE(sheet.find("xmlns:x14=\"urn:example:x14\""), std::string::npos);
  EXPECT_NE(FindEntry(saved, "xl/workbook.xml")->data.find("definedName"), std::string::npos);

  // Both temporaries from Bytes live until the end of the statement, so the pointer from one and
  // the size from the other are read while both exist.
  auto back = LoadXlsxMemory(testing::Bytes(saved).data(), testing::Bytes(saved).size(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->GetSheet(1).DisplayText(0, 0), "added");
  EXPECT_EQ(back->GetSheet(0).Find(0, 0)->formula, "1+1");
}

// One hundred rows alternate two fills and lock every third row. Equal combinations must share one
// style entry.
TEST(XlsxWriterTest, StylesAreWrittenOnceEach) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  for (int r = 0; r < 100; ++r) {
    s.SetNumber(r, 0, r);
    // Odd rows are grey and even rows white, and locking follows r % 3. The combination repeats
    // every 6 rows, so only a few distinct styles can arise.
    s.SetFillColor({r, 0, r, 0}, r % 2 ? 0xD9D9D9 : 0xFFFFFF);
    s.SetLocked({r, 0, r, 0}, r % 3 == 0);
  }
  std::vector<PackageEntry> saved = testing::SavedEntries(book);
  const std::string& styles = FindEntry(saved, "xl/styles.xml")->data;
  // none, gray125, white, grey.
  EXPECT_NE(styles.find("<fills count=\"4\">"), std::string::npos) << styles;
  EXPECT_NE(styles.find("<fonts count=\"1\">"), std::string::npos);
  // cellXfs has exactly one entry per model style, so the model's list is written without growing.
  EXPECT_NE(styles.find("<cellXfs count=\"" + std::to_string(book.styles().size()) + "\">"),
            std::string::npos);
  EXPECT_LE(book.styles().size(), 8u);
}

// A hidden sheet can't stay active: the active index moves to the first visible sheet. When no
// sheet is visible, the first one is written visible and made active.
TEST(XlsxWriterTest, AlwaysShowsAVisibleActiveSheet) {
  Workbook book;
  book.AddSheet("A")->SetState(SheetState::kHidden);
  book.AddSheet("B");
  book.SetActiveSheet(0);
  auto back = SaveAndLoad(book);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->active_sheet(), 1);
  EXPECT_EQ(back->GetSheet(0).state(), SheetState::kHidden);
  // No visible sheet at all: the first one is written visible.
  book.GetSheet(1).SetState(SheetState::kVeryHidden);
  back = SaveAndLoad(book);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetSheet(0).state(), SheetState::kVisible);
  EXPECT_EQ(back->GetSheet(1).state(), SheetState::kVeryHidden);
  EXPECT_EQ(back->active_sheet(), 0);
}

// An empty workbook is refused before any file is created. A target inside a missing folder fails
// with an error text.
TEST(XlsxWriterTest, RefusesEmptyWorkbooksAndLeavesTheTargetOnFailure) {
  test::TempDir dir;
  Workbook empty;
  std::string error;
  EXPECT_FALSE(SaveXlsx(empty, dir / "e.xlsx", &error));
  EXPECT_FALSE(std::filesystem::exists(dir / "e.xlsx"));
  Workbook book;
  book.AddSheet("S")->SetText(0, 0, "x");
  EXPECT_FALSE(SaveXlsx(book, dir / "no" / "such" / "folder.xlsx", &error));
  EXPECT_FALSE(error.empty());
}

// A sheet's own sizes and extra attributes come back equal. A sheet left at its defaults reads
// back as an empty SheetFormat.
TEST(XlsxWriterTest, KeepsTheSheetsDefaultSizes) {
  Workbook book;
  Sheet& s = *book.AddSheet("S");
  SheetFormat format;
  format.default_row_height = 13.5;
  format.default_col_width = 12.7109375;
  format.base_col_width = 10;
  format.attributes = {{"zeroHeight", "1"}};
  s.SetFormat(format);
  book.AddSheet("Plain");
  auto back = SaveAndLoad(book);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetSheet(0).format(), format);
  EXPECT_EQ(back->GetSheet(1).format(), SheetFormat{});
  // A sheet without sizes of its own still gets the element with its required attribute.
  auto entries = testing::SavedEntries(book);
  const PackageEntry* plain = FindEntry(entries, "xl/worksheets/sheet2.xml");
  ASSERT_TRUE(plain);
  // The plain sheet is written with a default row height of 15 and no other attribute, yet still
  // reads back as the default SheetFormat.
  EXPECT_NE(plain->data.find("<sheetFormatPr defaultRowHeight=\"15\"/>"), std::string::npos);
}

}  // namespace
}  // namespace mbtq::sheet
