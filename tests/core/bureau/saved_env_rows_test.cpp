/*
 * Tests reading rows back from a saved workbook, and checking a saved workbook's headings against
 * its template. LoadSavedEnvRows keeps rows whose hidden info column holds JSON and adds that
 * object's members to the row. It adds the period from the parent folder's name, split at the
 * underscore into ssq_q and ssq_z. For the environmental hbssycj/hbsgfjsb entry it adds cell
 * values and skips the heading rows. Other entries start at the first row and add no cells.
 * TemplateUnchanged compares a range of heading rows, including cell lock state.
 */
#include "core/bureau/saved_env_rows.h"

#include <gtest/gtest.h>

#include "core/bureau/menu_attr.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::bureau {
namespace {

using base::Json;

class SavedEnvRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { Session().CreateSharedObjects(); }
  void TearDown() override { Session().Reset(); }
  // A workbook whose first sheet holds `fill`'s cells.
  std::filesystem::path Save(const std::filesystem::path& path,
                             const std::function<void(sheet::Sheet&)>& fill) {
    // The parent folder is made first; in the row cases its name carries the period.
    std::filesystem::create_directories(path.parent_path());
    sheet::Workbook book;
    sheet::Sheet* s = book.AddSheet("Sheet1");
    fill(*s);
    std::string error;
    EXPECT_TRUE(sheet::SaveXlsx(book, path, &error)) << error;
    return path;
  }
  // Template headings: a title in the first row, two column headings in the second row, and a note
  // in the third column of the third row.
  static void Headings(sheet::Sheet& s) {
    s.SetText(0, 0, "环境保护税税源信息");
    s.SetText(1, 0, "税源编号");
    s.SetText(1, 1, "排放口编号");
    s.SetText(2, 2, "备注");
  }
  test::TempDir dir_;
};

TEST_F(SavedEnvRowsTest, EnvironmentalRowsStartAtTheFifthRow) {
  // The session's menu attributes choose the rule: this entry reads from the fifth row on, other
  // entries from the first.
  Session().SetMenuAttrs({.sbxmdm = "hbssycj", .sbbddm = "hbsgfjsb"});
  const auto file = Save(dir_ / "2026-01-01_2026-03-31" / "hbsgfjsb.xlsx", [](sheet::Sheet& s) {
    Headings(s);
    s.SetText(3, HiddenInfoColumn, R"({"唯一编号":"heading"})");  // inside the headings
    s.SetText(4, 0, "S1");
    s.SetNumber(4, 6, 12.5);
    s.SetText(4, HiddenInfoColumn, R"({"唯一编号":"U1"})");
    // A row without hidden info is skipped, so S3 becomes the second row.
    s.SetText(5, 0, "no info");
    s.SetText(6, 0, "S3");
    s.SetText(6, HiddenInfoColumn, R"({"唯一编号":"U3"})");
  });
  Json rows;
  ASSERT_TRUE(LoadSavedEnvRows(file, &rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["唯一编号"], "U1");
  EXPECT_EQ(rows[0]["ssq_q"], "2026-01-01");
  EXPECT_EQ(rows[0]["ssq_z"], "2026-03-31");
  EXPECT_EQ(rows[0]["1"], "S1");
  // Cell values come back as text, keyed by one-based column number: the number in column 6
  // appears as "12.5" under "7".
  EXPECT_EQ(rows[0]["7"], "12.5");
  EXPECT_EQ(rows[0]["12"], "");
  EXPECT_EQ(rows[0].size(), 3u + 7u);
  EXPECT_EQ(rows[1]["唯一编号"], "U3");
}

TEST_F(SavedEnvRowsTest, OtherEntriesReadFromTheFirstRowWithoutColumns) {
  Session().SetMenuAttrs({.sbxmdm = "fcssycj"});
  const auto file = Save(dir_ / "a_b" / "x.xlsx", [](sheet::Sheet& s) {
    s.SetText(0, HiddenInfoColumn, R"({"唯一编号":"F1"})");
  });
  Json rows;
  ASSERT_TRUE(LoadSavedEnvRows(file, &rows));
  ASSERT_EQ(rows.size(), 1u);
  // No cell values are added here, only the hidden info and the period split from a_b.
  EXPECT_EQ(rows[0], Json::parse(R"({"唯一编号":"F1","ssq_q":"a","ssq_z":"b"})"));
}

TEST_F(SavedEnvRowsTest, AMissingFileGivesNoRows) {
  Json rows = Json::object();
  // A missing file is not an error; the given object is replaced by an empty array.
  EXPECT_TRUE(LoadSavedEnvRows(dir_ / "none.xlsx", &rows));
  EXPECT_TRUE(rows.is_array());
  EXPECT_TRUE(rows.empty());
}

TEST_F(SavedEnvRowsTest, TemplateUnchangedTable) {
  const auto tmpl = Save(dir_ / "t.xlsx", Headings);
  struct Case {
    const char* name;
    std::function<void(sheet::Sheet&)> change;
    int first;
    int last;
    bool unchanged;
  };
  // Changed text or a cleared cell inside the checked rows counts as a change. A change in a row
  // outside the range does not, and neither does text in column 5, past the template's headings.
  const Case cases[] = {
      {"same", [](sheet::Sheet&) {}, 1, 3, true},
      {"heading", [](sheet::Sheet& s) { s.SetText(1, 1, "排放口名称"); }, 1, 3, false},
      {"outside", [](sheet::Sheet& s) { s.SetText(1, 1, "排放口名称"); }, 3, 3, true},
      {"cleared", [](sheet::Sheet& s) { s.ClearCell(2, 2); }, 1, 3, false},
      {"beyond", [](sheet::Sheet& s) { s.SetText(1, 5, "多"); }, 1, 3, true},
      {"lock",
       [](sheet::Sheet& s) {
         // Flipping only the first cell's lock flag still counts as a change.
         s.SetLocked({0, 0, 0, 0}, !s.IsLocked(0, 0));
       },
       1, 3, false},
  };
  for (const auto& c : cases) {
    const auto saved = Save(dir_ / (std::string(c.name) + ".xlsx"), [&](sheet::Sheet& s) {
      Headings(s);
      c.change(s);
    });
    std::string error;
    EXPECT_EQ(TemplateUnchanged(tmpl, saved, c.first, c.last, &error), c.unchanged) << c.name;
    // A mismatch gives its own message; a match leaves the error empty.
    EXPECT_EQ(error, c.unchanged ? "" : "税源需要申报的内容已发生变化，不予加载之前的数据！")
        << c.name;
  }
  std::string error;
  // A saved file that cannot be read fails with a different message than a mismatch.
  EXPECT_FALSE(TemplateUnchanged(tmpl, dir_ / "none.xlsx", 1, 3, &error));
  EXPECT_EQ(error, "无法校验需要申报的内容是否一致！");
}

}  // namespace
}  // namespace mbtq::bureau
