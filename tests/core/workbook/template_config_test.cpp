/*
 * Checks the template configuration helpers. DecodeConfigText must turn plain or BOM-marked UTF-8,
 * unmarked GBK, and BOM-marked UTF-16 in either byte order into the same UTF-8 text.
 * LoadConfigJson must report a file as loaded, missing or broken. CellInRange and EntryMatches
 * decide whether a zero-based row and column fall inside an entry's one-based "cell" range.
 * SheetMember finds a sheet's value under a template member by caption.
 */
#include "core/workbook/registry/template_config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/codepage.h"
#include "temp_dir.h"

namespace mbtq::workbook {
namespace {

using base::Json;

TEST(TemplateConfigTest, ConfigFilesReadInTheirEncoding) {
  // The keys are non-ASCII, so each encoding gives different bytes and decoding has to pick the
  // right one to get this text back.
  const std::string text = R"({"城镇土地使用税采集模板":{"DataFirstRow":{"土地":6}}})";
  std::string gbk;
  std::string error;
  ASSERT_TRUE(base::EncodeText(text, "GBK", &gbk, &error));
  std::string utf16;
  ASSERT_TRUE(base::EncodeText(text, "UTF-16LE", &utf16, &error));
  std::string utf16be;
  ASSERT_TRUE(base::EncodeText(text, "UTF-16BE", &utf16be, &error));
  // The GBK case carries no byte-order mark, so DecodeConfigText must recognise text that is not
  // valid UTF-8 without any marker.
  for (const std::string& bytes :
       {text, "\xEF\xBB\xBF" + text, gbk, "\xFF\xFE" + utf16, "\xFE\xFF" + utf16be}) {
    EXPECT_EQ(DecodeConfigText(bytes), text);
  }
  test::TempDir dir;
  Json doc;
  // Loading the GBK bytes from disk shows that LoadConfigJson decodes through the same path before
  // it parses.
  test::WriteFile(dir / "ExcelSet.json", gbk);
  ASSERT_EQ(LoadConfigJson(dir / "ExcelSet.json", &doc, &error), ConfigLoad::kLoaded);
  EXPECT_EQ(doc["城镇土地使用税采集模板"]["DataFirstRow"]["土地"], 6);
  // A missing file is its own result, not an error, and the next line shows that doc is left as an
  // empty object.
  EXPECT_EQ(LoadConfigJson(dir / "missing.json", &doc, &error), ConfigLoad::kMissing);
  EXPECT_TRUE(doc.is_object() && doc.empty());
  // An unfinished object, a top-level array and an empty file all count as kBroken, so the root
  // must be a JSON object. Each error message has to name the file.
  for (const char* broken : {"{\"a\":", "[1,2]", ""}) {
    test::WriteFile(dir / "broken.json", broken);
    error.clear();
    EXPECT_EQ(LoadConfigJson(dir / "broken.json", &doc, &error), ConfigLoad::kBroken) << broken;
    EXPECT_NE(error.find("broken.json"), std::string::npos);
  }
}

TEST(TemplateConfigTest, CellRangesMatchTheirRowsAndColumns) {
  struct Case {
    const char* cell;
    int limit;
    int row;
    int col;
    bool match;
  };
  // Rows and columns given to CellInRange are zero-based, while rowb, rowe, colb and cole are
  // one-based. Row 7 is therefore the eighth row. An array colb lists single columns: [3,5]
  // matches C and E but not D. Without rowe the range runs up to the limit, exclusive, so 19999
  // matches under 20000 and 20000 does not. rowe and cole are inclusive, so zero-based row 4 is
  // past rowe 4. Numeric strings count as numbers.
  const Case cases[] = {
      {R"({"rowb":8,"colb":[3,5]})", 5000, 7, 2, true},   // C
      {R"({"rowb":8,"colb":[3,5]})", 5000, 7, 4, true},   // E
      {R"({"rowb":8,"colb":[3,5]})", 5000, 7, 3, false},  // D
      {R"({"rowb":8,"colb":[3,5]})", 5000, 6, 2, false},  // above rowb
      {R"({"rowb":8,"colb":3})", 20000, 19999, 2, true},  // no rowe: the limit
      {R"({"rowb":8,"colb":3})", 20000, 20000, 2, false},
      {R"({"rowb":8,"colb":3})", 5000, 4999, 2, true},
      {R"({"rowb":8,"colb":3})", 5000, 5000, 2, false},
      {R"({"rowb":"2","rowe":"4","colb":"2","cole":"6"})", 5000, 3, 5, true},
      {R"({"rowb":2,"rowe":4,"colb":2,"cole":6})", 5000, 4, 5, false},
      {R"({"colb":3})", 5000, 0, 2, false},  // no rowb: never
      {R"({"rowb":1})", 5000, 0, 0, false},  // no colb: never
  };
  for (const Case& c : cases) {
    // Each range is wrapped in a "cell" member, the shape CellInRange reads. A well-formed range
    // must leave error empty even when it does not match.
    const Json entry{{"cell", Json::parse(c.cell)}};
    std::string error;
    EXPECT_EQ(CellInRange(entry, c.row, c.col, c.limit, &error), c.match)
        << c.cell << " r" << c.row << " c" << c.col;
    EXPECT_EQ(error, "");
  }
  std::string error;
  // A rowb that is not a number gives no match and writes an error that starts with the fixed
  // internal-error prefix.
  EXPECT_FALSE(CellInRange(Json{{"cell", {{"rowb", "x"}, {"colb", 1}}}}, 0, 0, 5000, &error));
  EXPECT_EQ(error.rfind("系统内部异常，查找位置出错：", 0), 0u) << error;
  // An entry with a child array matches when any child's cell matches. Zero-based column 13 is the
  // one-based 14 of the second child, while column 12 is one-based 13, which is neither child.
  const Json picker = Json::parse(
      R"({"pzdm":"dlwz","child":[{"cell":{"rowb":6,"colb":12}},{"cell":{"rowb":6,"colb":14}}]})");
  EXPECT_TRUE(EntryMatches(picker, 5, 13, 5000, &error));
  EXPECT_FALSE(EntryMatches(picker, 5, 12, 5000, &error));
}

TEST(TemplateConfigTest, SheetMembersByCaptionIgnoringCase) {
  const Json tmpl = Json::parse(R"({"DataFirstRow":{"Sheet1":6},"check":{"G107000":{}}})");
  // Captions compare without regard to case. A missing sheet and a missing member both give
  // nullptr.
  ASSERT_NE(SheetMember(tmpl, "DataFirstRow", "SHEET1"), nullptr);
  EXPECT_EQ(*SheetMember(tmpl, "DataFirstRow", "sheet1"), 6);
  EXPECT_EQ(SheetMember(tmpl, "DataFirstRow", "other"), nullptr);
  EXPECT_EQ(SheetMember(tmpl, "valself", "Sheet1"), nullptr);
}

}  // namespace
}  // namespace mbtq::workbook
