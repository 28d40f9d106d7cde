/*
 * Tests the tax-source picker from parsing a request to producing the answer. ValidInMonth decides
 * whether a record covers a month. ReadSourceChoiceFilter fills a SourceChoiceFilter from request
 * JSON, and BuildSourceChoice turns a JSON array of records into a SourceChoiceTable for that
 * filter's form codes and mode. ChecksOfLastSave presets row checks from a saved workbook, and
 * CheckedSourcesAnswer and SelectedSourceAnswer serialize the choice back to JSON. FixedNow is
 * passed wherever a blank start date has to resolve to the current day.
 */
#include "core/pickers/source_choice.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "core/bureau/settings.h"
#include "core/sheet/workbook.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::pickers {
namespace {

using base::Json;

// Noon of 2024-06-15: a start that does not parse counts as this day.
base::TimePoint FixedNow() { return base::FromCivil({2024, 6, 15, 12}); }

// Builds one record with the fields the picker reads: the id, a tax-source number of "SY" plus the
// id, the validity range, category and calculation method, plus key "0" repeating the id. The
// default category "W" and method "1" give a row the hbsdqsjsb form keeps.
Json Source(const char* id, const char* from, const char* to, const char* category = "W",
            const char* method = "1") {
  return {{"唯一编号", id},
          {"税源编号", std::string("SY") + id},
          {"有效期起", from},
          {"有效期止", to},
          {"污染物类别", category},
          {"排放量计算方法", method},
          {"污染物名称", "W001"},
          {"污染物名称_zh", "化学需氧量"},
          {"0", id}};
}

// The month text is paired with the year of the period start sssq_q, and the record must overlap
// that month. For example, with mon "12" and a 2024 period, a range ending on December 1 still
// counts, but one ending November 30 does not.
TEST(SourceChoiceMonthTest, TheRowsMonthOfThePeriodsYear) {
  const struct {
    const char* mon;
    const char* from;
    const char* to;
    const char* sssq_q;
    bool valid;
  } cases[] = {
      {"12", "2024-01-01", "2024-12-01", "2024-10-01", true},  // 1–31 December
      {"12", "2024-12-31", "2025-12-31", "2024-10-01", true},
      {"12", "2024-01-01", "2024-11-30", "2024-10-01", false},
      {"12", "2025-01-01", "2025-12-31", "2024-10-01", false},
      {"2", "2024-02-29", "2024-12-31", "2024-01-01", true},  // a leap February's last day
      {"0", "2024-01-01", "2024-12-31", "2024-01-01", false},
      {"13", "2024-01-01", "2024-12-31", "2024-01-01", false},
      {"x", "2024-01-01", "2024-12-31", "2024-01-01", false},
      {"", "2024-01-01", "2024-12-31", "2024-01-01", false},
      {"6", "2024-01-01", "2024-12-31", "2024年", false},
      {"6", "", "2024-12-31", "2024-01-01", true},   // starts "now", in June
      {"5", "", "2024-12-31", "2024-01-01", false},  // now is after May
      {"6", "2024-01-01", "", "2024-01-01", false},  // an unreadable end is never valid
  };
  // Each failure prints the case's inputs, because the table rows carry no names.
  for (const auto& c : cases) {
    EXPECT_EQ(ValidInMonth(Source("1", c.from, c.to), c.mon, c.sssq_q, FixedNow), c.valid)
        << c.mon << " " << c.from << " " << c.to << " " << c.sssq_q;
  }
}

// The filter object is reused across reads. A quick value of "TRUE" sets quick, while "1" leaves
// it false. A numeric mon is read as text.
TEST(SourceChoiceFilterTest, ModesAndTheRowsSource) {
  SourceChoiceFilter filter;
  EXPECT_FALSE(ReadSourceChoiceFilter("quick", &filter));
  ASSERT_TRUE(ReadSourceChoiceFilter(
      R"({"sbxmdm":"hbssycj","sbbddm":"hbsdqsjsb","quick":"TRUE","prefile":"/a/save.xlsx"})",
      &filter));
  EXPECT_TRUE(filter.quick);
  EXPECT_EQ(filter.prefile, "/a/save.xlsx");
  // syxx can be an object or a string holding JSON. Either way the preselected id comes from its
  // id field.
  ASSERT_TRUE(
      ReadSourceChoiceFilter(R"({"mon":12,"syxx":{"唯一编号":"AB"},"quick":"1"})", &filter));
  EXPECT_FALSE(filter.quick);
  EXPECT_EQ(filter.mon, "12");
  EXPECT_EQ(filter.preselect_id, "AB");
  ASSERT_TRUE(ReadSourceChoiceFilter(R"({"syxx":"{\"唯一编号\":\"CD\"}"})", &filter));
  EXPECT_EQ(filter.preselect_id, "CD");
  // A syxx that does not parse clears preselect_id, so no id carries over from the previous read.
  ASSERT_TRUE(ReadSourceChoiceFilter(R"({"syxx":"不是JSON"})", &filter));
  EXPECT_EQ(filter.preselect_id, "");
}

// The display text is the field's "_zh" companion when that is non-empty. Otherwise it falls back
// to the plain code, even when the code itself is empty.
TEST(SourceChoiceDisplayTest, ChineseTextWhenNotEmpty) {
  const struct {
    Json record;
    const char* shown;
  } cases[] = {
      {{{"污染物名称", "W001"}, {"污染物名称_zh", "化学需氧量"}}, "化学需氧量"},
      {{{"污染物名称", "W001"}, {"污染物名称_zh", ""}}, "W001"},
      {{{"污染物名称", "W001"}}, "W001"},
      {{{"污染物名称", ""}, {"污染物名称_zh", "氨氮"}}, "氨氮"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChoiceDisplayText(c.record, "污染物名称"), c.shown) << c.record.dump();
  }
}

// In single mode with mon 6 over the second quarter, the table keeps only a1 and A1. b2's category
// "S" belongs to another form, c3 ends before June, and d4 uses method "5".
TEST(SourceChoiceTableTest, RowsByFormAndModeWithThePreselection) {
  Json sources = Json::array();
  sources.push_back(Source("a1", "2024-01-01", "2024-12-31"));
  sources.push_back(Source("b2", "2024-01-01", "2024-12-31", "S"));  // another form's
  sources.push_back(Source("A1", "2024-01-01", "2024-12-31", "A"));
  sources.push_back(Source("c3", "2024-01-01", "2024-03-31"));            // ends before June
  sources.push_back(Source("d4", "2024-01-01", "2024-12-31", "W", "5"));  // sampled
  SourceChoiceFilter single;
  single.sbxmdm = "hbssycj";
  single.sbbddm = "hbsdqsjsb";
  single.mon = "6";
  single.preselect_id = "a1";
  SourceChoiceTable table =
      BuildSourceChoice(single, sources, "2024-04-01", "2024-06-30", FixedNow);
  ASSERT_EQ(table.rows.size(), 2u);
  // The first column is 5 wide in single mode, against 20 in quick mode.
  EXPECT_EQ(table.first_width, 5);
  EXPECT_EQ(table.preselected, 1);  // the last row with that number, in any case
  // Cells follow the columns: the id in cell 0, the tax-source number in cell 1, and the display
  // text of the pollutant name in cell 4.
  EXPECT_EQ(table.rows[0].cells[0], "a1");
  EXPECT_EQ(table.rows[0].cells[1], "SYa1");
  EXPECT_EQ(table.rows[0].cells[4], "化学需氧量");
  ASSERT_FALSE(table.columns.empty());
  EXPECT_EQ(table.columns[0].caption, "排放口税源编号");

  single.preselect_id = "zz";
  // An id that matches no row falls back to row 0. A blank period end does not stop the table from
  // being built.
  EXPECT_EQ(BuildSourceChoice(single, sources, "2024-04-01", "", FixedNow).preselected, 0);

  // Quick mode with no month filters by the period instead, so a first-quarter period also admits
  // c3, which ends in March.
  SourceChoiceFilter quick = single;
  quick.quick = true;
  quick.mon = "";
  table = BuildSourceChoice(quick, sources, "2024-01-01", "2024-03-31", FixedNow);
  EXPECT_EQ(table.rows.size(), 3u);  // c3 too, within the first quarter
  EXPECT_EQ(table.first_width, 20);

  // An unknown sbxmdm or sbbddm leaves the table empty.
  quick.sbxmdm = "cztdsyssycj";
  EXPECT_TRUE(BuildSourceChoice(quick, sources, "2024-01-01", "2024-03-31", FixedNow).rows.empty());
  quick.sbxmdm = "hbssycj";
  quick.sbbddm = "other";
  EXPECT_TRUE(BuildSourceChoice(quick, sources, "2024-01-01", "2024-03-31", FixedNow).rows.empty());
}

// For the hbsgfjsb form, the waste-use column shows its raw code "01", while the levy-item column
// shows the "_zh" text.
TEST(SourceChoiceTableTest, WasteUseShownRaw) {
  Json waste = Source("w1", "2024-01-01", "2024-12-31", "S");
  waste["固废综合利用情况"] = "01";
  waste["固废综合利用情况_zh"] = "综合利用";
  waste["征收子目"] = "Z1";
  waste["征收子目_zh"] = "子目一";
  const std::vector<std::string> texts = ChoiceRowTexts(waste, "hbsgfjsb");
  const auto& columns = SourceColumnsFor("hbsgfjsb");
  int checked = 0;
  // ChoiceRowTexts puts one extra text ahead of the column texts, so column c is read at index c +
  // 1.
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].key == "固废综合利用情况") {
      EXPECT_EQ(texts[c + 1], "01");
      ++checked;
    } else if (columns[c].key == "征收子目") {
      EXPECT_EQ(texts[c + 1], "子目一");
      ++checked;
    }
  }
  // Requiring both checks confirms that both columns exist in the form's column list.
  EXPECT_EQ(checked, 2);
}

// Next alternates between checked and unchecked, starting with checked. Restart returns to the
// start whatever the phase.
TEST(SourceChoiceChecksTest, CheckAllStartsChecked) {
  CheckAllState state;
  EXPECT_TRUE(state.Next());
  EXPECT_FALSE(state.Next());
  EXPECT_TRUE(state.Next());
  state.Next();
  state.Restart();
  EXPECT_TRUE(state.Next());
}

TEST(SourceChoiceChecksTest, LastSaveChecksTheSavedSources) {
  std::vector<SourceChoiceRow> rows;
  // Each row pairs a record, which has blank dates, with its cell texts.
  for (const char* id : {"a1", "b2", "c3"}) rows.push_back({Source(id, "", ""), {id}});
  std::vector<bool> checks{true, true, true};
  std::string message;
  test::TempDir dir;
  // With no saved workbook the call fails and sets a message. The existing checks are left
  // untouched.
  EXPECT_FALSE(
      ChecksOfLastSave(rows, dir / "2024-01-01_2024-03-31" / "save.xlsx", &checks, &message));
  EXPECT_EQ(message, "该电脑未保存过数据！");
  EXPECT_EQ(checks, (std::vector<bool>{true, true, true}));

  sheet::Workbook book;
  sheet::Sheet* sheet = book.AddSheet("Sheet1");
  // The ids are read from the hidden info column. "C3" matches c3 without regard to case, and the
  // row that is not JSON is skipped.
  sheet->SetText(0, bureau::HiddenInfoColumn, R"({"唯一编号":"C3"})");
  sheet->SetText(1, bureau::HiddenInfoColumn, "不是JSON");
  sheet->SetText(2, bureau::HiddenInfoColumn, R"({"唯一编号":"a1"})");
  const auto file = dir / "2024-01-01_2024-03-31" / "save.xlsx";
  std::filesystem::create_directories(file.parent_path());
  std::string error;
  ASSERT_TRUE(sheet::SaveXlsx(book, file, &error)) << error;
  ASSERT_TRUE(ChecksOfLastSave(rows, file, &checks, &message));
  // Every check is replaced by whether its row's id was saved, so b2 turns from checked to
  // unchecked.
  EXPECT_EQ(checks, (std::vector<bool>{true, false, true}));
}

// Checked rows become a JSON array of their records in list order, and no checked row means
// failure. A selected index outside 0..size-1 fails, while a valid one gives that row's record
// alone.
TEST(SourceChoiceAnswerTest, CheckedInListOrderOrTheSelectedRow) {
  std::vector<SourceChoiceRow> rows;
  for (const char* id : {"a1", "b2", "c3"}) rows.push_back({Json{{"唯一编号", id}}, {id}});
  std::string answer;
  EXPECT_FALSE(CheckedSourcesAnswer(rows, {false, false, false}, &answer));
  ASSERT_TRUE(CheckedSourcesAnswer(rows, {true, false, true}, &answer));
  EXPECT_EQ(answer, R"([{"唯一编号":"a1"},{"唯一编号":"c3"}])");
  EXPECT_FALSE(SelectedSourceAnswer(rows, -1, &answer));
  EXPECT_FALSE(SelectedSourceAnswer(rows, 3, &answer));
  ASSERT_TRUE(SelectedSourceAnswer(rows, 1, &answer));
  EXPECT_EQ(answer, R"({"唯一编号":"b2"})");
}

}  // namespace
}  // namespace mbtq::pickers
