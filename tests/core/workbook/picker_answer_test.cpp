/*
 * Drives the picker flow on opened templates. ChooseEditor must classify a cell as a picker.
 * PickerLaunch then turns that request into a window class, a parameter string and launch JSON, or
 * into a message plus the cell to fill first. ApplyPickerAnswer writes the window's answer into
 * cells, or into the JSON cache shared by all launches and answers of one test. Cache flags set by
 * one launch are checked after the next, so launch order matters. StartNewRun, Use and Open from
 * the fixture switch the enterprise and the template between parts of a test.
 */
#include "core/workbook/rules/picker_answer.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bureau/grid_schemas.h"
#include "core/bureau/session.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/detail_rows.h"
#include "core/workbook/rules/editor_choice.h"
#include "core/workbook/rules/picker_launch.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;
using base::NoticeCode;
using test::kHengsen;

// Holds one ReportBook, which Open fills with a template, and the cache object passed to every
// launch and answer.
class PickerTest : public test::ReportFixture {
 protected:
  // The picker request the dispatcher makes for a cell of the first sheet.
  EditorRequest PickerAt(int row, int col, int sheet = 0) {
    // If the cell does not open a picker, the test fails but the request is still returned.
    // Expectations that follow then run on a non-picker request.
    EditorRequest request = ChooseEditor(book_, sheet, row, col);
    EXPECT_EQ(request.kind, EditorKind::kPicker) << row << "," << col;
    return request;
  }
  PickerTarget TargetOf(const EditorRequest& r) {
    // Copies the fields ApplyPickerAnswer uses to locate the cell and to choose how the answer is
    // handled. Tests change pzdm on a copy to send other answer shapes to the same cell.
    return PickerTarget{r.entry, r.pzdm, r.sheet, r.row, r.col};
  }
  sheet::Sheet& First() { return book_.Book()->GetSheet(0); }

  ReportBook book_{nullptr, nullptr};
  // Starts empty. Launches and answers add members named after the picker, such as sjjsxx, slrxx
  // and sybh.
  Json cache_ = Json::object();
};

TEST_F(PickerTest, EachPickerCodeGetsItsWindowAndParameter) {
  ASSERT_TRUE(Open(book_, "cztdsyssycj"));
  // The office cell of row 5 is filled. The office picker then receives the text before the '|',
  // 13301060000, as its parameter.
  First().SetText(5, 14, "13301060000|杭州市西湖区税务局");
  PickerStart place = PickerLaunch(book_, PickerAt(5, 11), &cache_);
  EXPECT_EQ(place.form_class, "TfrmDlwz");
  // The position picker's parameter is itself JSON: it names the entry code and three child
  // columns. The launch JSON carries the same string under SetInfo.
  const Json entry = Json::parse(place.parm);
  EXPECT_EQ(entry["pzdm"], "dlwz");
  EXPECT_EQ(entry["child"].size(), 3u);
  EXPECT_FALSE(entry.contains("wz_xzqh"));  // only the environmental template fixes it
  const Json launch = Json::parse(place.launch_json);
  EXPECT_EQ(launch["funname"], "SetInfo");
  EXPECT_EQ(launch["parm"], place.parm);
  PickerStart office = PickerLaunch(book_, PickerAt(5, 14), &cache_);
  EXPECT_EQ(office.form_class, "TfrmSwjg");
  EXPECT_EQ(office.parm, "13301060000");

  // A second run uses another enterprise with district 330782. In the environmental template that
  // district appears as wz_xzqh in the position parameter.
  StartNewRun();
  Use(kHengsen, "13307820000", "330782");
  ASSERT_TRUE(Open(book_, "hbssyxxcj"));
  PickerStart street = PickerLaunch(book_, PickerAt(6, 3), &cache_);
  EXPECT_EQ(street.form_class, "TfrmDlwz");
  EXPECT_EQ(Json::parse(street.parm)["wz_xzqh"], "330782");
  // A coordinate's parameter is JSON also when the cell holds a quote.
  First().SetText(6, 4, R"(120°"5′0″)");
  PickerStart longitude = PickerLaunch(book_, PickerAt(6, 4), &cache_);
  EXPECT_EQ(longitude.form_class, "TfrmDlzb");
  // The cell text holds double quotes. Parsing the parameter as JSON must still give back the
  // exact text under val.
  EXPECT_EQ(Json::parse(longitude.parm),
            (Json{{"text", "排放口坐标－经度"}, {"type", "dlzb_jd"}, {"val", R"(120°"5′0″)"}}));
  PickerStart latitude = PickerLaunch(book_, PickerAt(6, 5), &cache_);
  EXPECT_EQ(Json::parse(latitude.parm)["type"], "dlzb_wd");
}

// Without the row's month, the launch opens no window and points at the month column of row 4 for
// selection. Once the month is filled, the parameter carries the month, the menu's two codes and
// the row's source record.
TEST_F(PickerTest, TheSourceChoiceNeedsTheRowsMonth) {
  Use(kHengsen, "13307820000", "330782");
  OpenMenu("hbssycj", "hbszcjsb");
  ASSERT_TRUE(book_.SetInfo(Filter("hbssycj", "hbszcjsb")));
  const EditorRequest request = PickerAt(4, 0);
  PickerStart start = PickerLaunch(book_, request, &cache_);
  EXPECT_EQ(start.message, "请先选择“月份”！");
  EXPECT_EQ(start.form_class, "");
  EXPECT_EQ(start.select_row, 4);
  EXPECT_EQ(start.select_col, ColumnIndexOf("月份"));
  First().SetText(4, ColumnIndexOf("月份"), "11");
  // Column 27 holds the row's source record as JSON text. It reaches the parameter as a nested
  // object under syxx, not as a string.
  First().SetText(4, 27, R"({"唯一编号":"HBS-1","名称":"厂界"})");
  start = PickerLaunch(book_, request, &cache_);
  EXPECT_EQ(start.message, "");
  EXPECT_EQ(start.form_class, "TfrmSyChoose");
  EXPECT_EQ(Json::parse(start.parm), (Json{{"mon", "11"},
                                           {"sbxmdm", "hbssycj"},
                                           {"sbbddm", "hbszcjsb"},
                                           {"syxx", {{"唯一编号", "HBS-1"}, {"名称", "厂界"}}}}));
  // Its answer (code 12) is only stored.
  const std::string before = First().DisplayText(4, 0);
  // The source choice and the settlement grid below are both answered with kDetailRows. One answer
  // is only stored and the other rewrites rows, so the handling follows the target.
  EXPECT_TRUE(ApplyPickerAnswer(book_, TargetOf(request), NoticeCode::kDetailRows,
                                R"([{"唯一编号":"HBS-2"}])", &cache_));
  EXPECT_EQ(cache_["sybh"]["val"], R"([{"唯一编号":"HBS-2"}])");
  EXPECT_EQ(First().DisplayText(4, 0), before);
}

// The settlement and party grids need the row's sequence number in column 0. With that cell
// cleared, the launch refuses, asks for the selection to be cleared and writes nothing to the
// cache.
TEST_F(PickerTest, DetailGridsNeedTheRowsNumberAndMarkTheCache) {
  ASSERT_TRUE(Open(book_, "yhslfsycj"));
  First().ClearCell(7, 0);
  const EditorRequest settlement = PickerAt(7, 11);
  PickerStart start = PickerLaunch(book_, settlement, &cache_);
  EXPECT_EQ(start.message, "请先填入“序号”！");
  EXPECT_TRUE(start.clear_selection);
  EXPECT_EQ(start.form_class, "");
  EXPECT_TRUE(cache_.empty());

  // The surrounding spaces are trimmed, so the cache records the row as "3".
  First().SetText(7, 0, " 3 ");
  start = PickerLaunch(book_, settlement, &cache_);
  EXPECT_EQ(start.form_class, "TfrmGridInput");
  EXPECT_EQ(start.parm, bureau::kSjjsxxSchema);
  // Opening one grid sets its now flag to "1" and the other grid's to "0". The flags swap when the
  // party grid at column 18 is launched next.
  EXPECT_EQ(cache_["sjjsxx"]["now"], "1");
  EXPECT_EQ(cache_["sjjsxx"]["row"], "3");
  EXPECT_EQ(cache_["slrxx"]["now"], "0");
  start = PickerLaunch(book_, PickerAt(7, 18), &cache_);
  EXPECT_EQ(start.parm, bureau::kSlrxxSchema);
  EXPECT_EQ(cache_["sjjsxx"]["now"], "0");
  EXPECT_EQ(cache_["slrxx"]["now"], "1");
}

// The position entry covers columns 11 to 13 of row 5. The answer must land only in the columns
// named by its members.
TEST_F(PickerTest, TreeAndCoordinateAnswersLandInTheirCells) {
  ASSERT_TRUE(Open(book_, "cztdsyssycj"));
  const PickerTarget place = TargetOf(PickerAt(5, 12));  // any cell of the position entry
  // Neighbours keep what they hold.
  for (int col : {10, 11, 12, 13, 14}) First().SetText(5, col, "old");
  ASSERT_TRUE(ApplyPickerAnswer(
      book_, place, NoticeCode::kPickerAnswer,
      R"({"wz_xzqh":"330106|西湖区","wz_jdxz":"","wz_xxdz":"文三路\"90\"号","wz_other":"x"})",
      &cache_));
  // Columns 10 and 14 keep "old". The empty wz_jdxz clears column 12, and the unknown member
  // wz_other is ignored.
  EXPECT_EQ(First().DisplayText(5, 10), "old");
  EXPECT_EQ(First().DisplayText(5, 11), "330106|西湖区");
  EXPECT_EQ(First().DisplayText(5, 12), "");
  // The escaped quotes in the answer's JSON arrive in the cell unescaped.
  EXPECT_EQ(First().DisplayText(5, 13), R"(文三路"90"号)");
  EXPECT_EQ(First().DisplayText(5, 14), "old");
  EXPECT_EQ(First().DisplayText(6, 11), "");  // other rows untouched

  const PickerTarget office = TargetOf(PickerAt(5, 14));
  // Each case sends one answer under the given pzdm to the office cell. ok is the expected return
  // value and cell the text expected afterwards.
  struct Case {
    const char* pzdm;
    const char* answer;
    bool ok;
    const char* cell;
  };
  // The cases cover each answer shape. swjg takes its own member and ignores the others, and an
  // empty object clears the cell. Coordinates are plain text copied as they are. hydm needs an
  // object that has an hydm member. Text that is not JSON fails for dlwz.
  const Case cases[] = {
      {"swjg", R"({"swjg":"13301060000|西湖区税务局","x":"y"})", true, "13301060000|西湖区税务局"},
      {"swjg", "{}", true, ""},
      {"dlzb_jd", "120°30′15.25″", true, "120°30′15.25″"},
      {"dlzb_wd", "30°0′0″", true, "30°0′0″"},
      {"hydm", R"({"mc":"稻谷","hydm":"0111|稻谷种植"})", true, "0111|稻谷种植"},
      {"hydm", "0111", false, "keep"},
      {"dlwz", "not json", false, "keep"},
  };
  for (const Case& c : cases) {
    // The cell is reset to "keep" each time, so a failed answer must leave exactly that text.
    First().SetText(5, 14, "keep");
    PickerTarget target = office;
    target.pzdm = c.pzdm;
    EXPECT_EQ(ApplyPickerAnswer(book_, target, NoticeCode::kPickerAnswer, c.answer, &cache_), c.ok)
        << c.pzdm << " " << c.answer;
    EXPECT_EQ(First().DisplayText(5, 14), c.cell) << c.pzdm << " " << c.answer;
  }
}

// A settlement answer is stored in the cache and rewrites the stamp row. The row's settlement date
// becomes 2026-12-31, which is neither answered date. The amount and the tax base become 100 +
// 50.5 = 150.5.
TEST_F(PickerTest, SettlementAnswersRewriteTheStampRows) {
  ASSERT_TRUE(Open(book_, "yhslfsycj"));
  First().SetText(7, 0, "3");
  const EditorRequest request = PickerAt(7, 12);
  // The launch records row 3 in the cache. The stored answer's key, val3, carries that number.
  ASSERT_EQ(PickerLaunch(book_, request, &cache_).form_class, "TfrmGridInput");
  const std::string answer =
      R"([{"sjjsrq":"2026-11-05","sjjsje":"100"},{"sjjsrq":"2026-11-20","sjjsje":"50.5"}])";
  ASSERT_TRUE(
      ApplyPickerAnswer(book_, TargetOf(request), NoticeCode::kDetailRows, answer, &cache_));
  EXPECT_EQ(cache_["sjjsxx"]["val3"], answer);
  EXPECT_EQ(RowCellText(First(), 7, "实际结算日期"), "2026-12-31");
  EXPECT_EQ(RowCellText(First(), 7, "实际结算金额"), "150.5");
  EXPECT_EQ(RowCellText(First(), 7, "计税金额"), "150.5");
  const sheet::Sheet& details = *book_.Book()->FindSheet("实际结算信息");
  // The details sheet receives the answered rows. The second row's amount, 50.5, is at (2,2).
  EXPECT_EQ(details.DisplayText(2, 2), "50.5");
  // An answer that is no array changes nothing.
  EXPECT_FALSE(
      ApplyPickerAnswer(book_, TargetOf(request), NoticeCode::kDetailRows, "oops", &cache_));
  // After the refused answer, both the cache entry and the row's amounts are unchanged.
  EXPECT_EQ(cache_["sjjsxx"]["val3"], answer);
  EXPECT_EQ(RowCellText(First(), 7, "计税金额"), "150.5");
}

}  // namespace
}  // namespace mbtq::workbook
