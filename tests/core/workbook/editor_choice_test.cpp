/*
 * Checks how the "cztdsyssycj" report picks an editor for a cell from its template configuration,
 * and how the write functions store what a user picks. ChooseEditor returns an EditorRequest that
 * names the editor kind and carries options, number limits, a picker code, or a message with a
 * column to fill first. The Write* calls take that request and write to the cell it names. Further
 * tests cover code-table lists on the shipped tables, option lists read from another sheet, and a
 * related-party form that shows or hides sheets.
 */
#include "core/workbook/rules/editor_choice.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bureau/settings.h"
#include "core/workbook/address/code_lists.h"
#include "core/workbook/rules/editor_write.h"
#include "core/workbook/rules/related_party.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;

class EditorChoiceTest : public test::ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    if (HasFatalFailure()) return;
    // On failure the last collected message is printed, if there is one.
    ASSERT_TRUE(Open(book_, "cztdsyssycj")) << (Messages().empty() ? "" : Messages().back());
  }
  sheet::Sheet& Land() { return book_.Book()->GetSheet(0); }
  ReportBook book_{nullptr, nullptr};
};

TEST_F(EditorChoiceTest, TheCellsConfigurationChoosesTheEditor) {
  // Row 6 on: listVal Y/N in column 16, dates in 10, ffs in 11; column 22 the land grade.
  struct Case {
    int row;
    int col;
    EditorKind kind;
  };
  // The cases use 0-based indices, one less than the 1-based rows and columns in the note above.
  const Case cases[] = {
      {0, 0, EditorKind::kNone},     // title: locked
      {5, 15, EditorKind::kList},    // 批扣标志 Y/N
      {5, 9, EditorKind::kDate},     // 土地取得时间
      {5, 10, EditorKind::kNumber},  // 占用土地面积
      {5, 11, EditorKind::kPicker},  // 坐落地址 (child of dlwz)
      {5, 3, EditorKind::kText},     // 土地名称: no configuration
  };
  for (const Case& c : cases) {
    const EditorRequest r = ChooseEditor(book_, 0, c.row, c.col);
    EXPECT_EQ(r.kind, c.kind) << c.row << "," << c.col;
  }
  const EditorRequest list = ChooseEditor(book_, 0, 5, 15);
  EXPECT_EQ(list.options, (std::vector<std::string>{"Y", "N"}));
  EXPECT_TRUE(list.must_choose);
  const EditorRequest number = ChooseEditor(book_, 0, 5, 10);
  // The area number editor allows two decimals and no minus sign.
  EXPECT_EQ(number.number.decimals, 2);
  EXPECT_FALSE(number.number.minus);
  EXPECT_EQ(ChooseEditor(book_, 0, 5, 11).pzdm, "dlwz");
}

TEST_F(EditorChoiceTest, LandGradeAsksForItsPrerequisitesFirst) {
  EditorRequest r = ChooseEditor(book_, 0, 5, 21);
  EXPECT_EQ(r.kind, EditorKind::kNone);
  // The grade needs 行政区划 at index 11 and then 有效期起 at index 23. The request names the first one
  // missing, and select_col is the column to go to.
  EXPECT_EQ(r.message, "请先选择“行政区划”！");
  EXPECT_EQ(r.select_col, 11);
  Land().SetText(5, 11, "330106|西湖区");
  r = ChooseEditor(book_, 0, 5, 21);
  EXPECT_EQ(r.message, "请先选择“有效期起”！");
  EXPECT_EQ(r.select_col, 23);
  Land().SetText(5, 23, "2026-01-01");
  Land().SetText(5, 12, "330106001' OR '1'='1");  // only filters the list
  r = ChooseEditor(book_, 0, 5, 21);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.kind, EditorKind::kList);
  EXPECT_FALSE(r.options.empty());  // grades valid for every street
}

TEST_F(EditorChoiceTest, MergedLockedAndRefusedCellsAreLeftAlone) {
  sheet::Sheet& s = Land();
  ASSERT_TRUE(s.AddMerge(sheet::Range{5, 3, 5, 4}));
  const EditorRequest merged = ChooseEditor(book_, 0, 5, 4);
  // Column 4 lies in the merged range, so the editor opens over column 3, the range's first
  // column.
  EXPECT_EQ(merged.col, 3);
  // A locked column reaches no editor, stored cell or not.
  s.SetLocked(sheet::Range{6, 3, 6, 3}, true);
  EXPECT_EQ(ChooseEditor(book_, 0, 6, 3).kind, EditorKind::kNone);
  // WriteCell also refuses a locked cell, and the cell stays empty.
  EXPECT_FALSE(book_.WriteCell(0, 6, 3, sheet::CellValue::Text("x")));
  EXPECT_EQ(s.DisplayText(6, 3), "");
  // A number editor refuses a text that is no number and keeps the cell's value.
  EditorRequest number = ChooseEditor(book_, 0, 5, 10);
  s.SetNumber(5, 10, 12);
  std::string message;
  EXPECT_FALSE(WriteNumber(book_, number, "-", &message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(s.Find(5, 10)->number, 12);
  EXPECT_TRUE(WriteNumber(book_, number, "12.5", &message));
  EXPECT_EQ(s.Find(5, 10)->number, 12.5);
  // An empty text clears the number, which leaves either no stored cell or a blank one.
  EXPECT_TRUE(WriteNumber(book_, number, "", &message));
  EXPECT_EQ(s.Find(5, 10) == nullptr || s.Find(5, 10)->IsBlank(), true);
  // Writes go to the cell the editor was opened over.
  EditorRequest flag = ChooseEditor(book_, 0, 5, 15);
  EXPECT_TRUE(WriteListChoice(book_, flag, "Y"));
  EXPECT_EQ(s.DisplayText(5, 15), "Y");
  // true writes the date as yyyy-mm-dd. false clears the cell.
  EXPECT_TRUE(WriteDate(book_, ChooseEditor(book_, 0, 5, 9), true, {2026, 3, 5}));
  EXPECT_EQ(s.DisplayText(5, 9), "2026-03-05");
  EXPECT_TRUE(WriteDate(book_, ChooseEditor(book_, 0, 5, 9), false, {2026, 3, 5}));
  EXPECT_EQ(s.DisplayText(5, 9), "");
}

TEST_F(EditorChoiceTest, CheckListsShowAtMost64Options) {
  Json set = Json::parse(test::ReadFile(dir_ / "ExcelSet.json"));
  Json vals = Json::array();
  // 70 options, written as "code=description", go into a checkcbb set on row 6, column 4, which
  // are indices 5 and 3.
  for (int i = 1; i <= 70; ++i) vals.push_back(std::to_string(i) + "=项目" + std::to_string(i));
  set["城镇土地使用税采集模板"]["listVal"]["城镇土地使用税申报-土地信息采集"] =
      Json::array({Json{{"cell", {{"rowb", 6}, {"colb", 4}}},
                        {"type", "checkcbb"},
                        {"onlyVal", "true"},
                        {"vals", vals}}});
  test::WriteFile(dir_ / "ExcelSet.json", set.dump());
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "cztdsyssycj"));
  // 2 and 64 fall within the first 64 options and come back checked. 65 falls beyond them, so
  // writing the items back keeps only "2;64".
  book.Book()->GetSheet(0).SetText(5, 3, "2;64;65");
  const EditorRequest r = ChooseEditor(book, 0, 5, 3);
  ASSERT_EQ(r.kind, EditorKind::kCheckList);
  EXPECT_EQ(r.message, "选项过多，只能显示前 64 个选项！");
  ASSERT_EQ(r.check_items.size(), 64u);
  EXPECT_TRUE(r.check_items[1].checked);
  EXPECT_TRUE(r.check_items[63].checked);
  EXPECT_EQ(r.check_items[63].description, "项目64");
  EXPECT_TRUE(WriteCheckList(book, r, r.check_items));
  EXPECT_EQ(book.Book()->GetSheet(0).DisplayText(5, 3), "2;64");
}

TEST_F(EditorChoiceTest, ListCodesOnTheShippedTables) {
  const sheet::Sheet& land = Land();
  ListContext c = book_.ListContextFor(land, 5);
  const ListResult guoji = CodeTableList("guoji", c);
  ASSERT_TRUE(guoji.prepared);
  ASSERT_FALSE(guoji.options.empty());
  // The first guoji option starts with code 156.
  EXPECT_EQ(guoji.options.front().rfind("156=", 0), 0u);
  EXPECT_EQ(CodeTableList("sbqx", c).options, std::vector<std::string>{"04=期满之日起15日内"});
  EXPECT_FALSE(CodeTableList("zspm", c).prepared);  // no item list on the land template
  // tdjmxz still gives a prepared, non-empty list on this template.
  const ListResult fallback = CodeTableList("tdjmxz", c);
  ASSERT_TRUE(fallback.prepared);
  EXPECT_FALSE(fallback.options.empty());
  EXPECT_FALSE(CodeTableList("nosuchcode", c).prepared);
  // An unknown code is not prepared, and a message naming the code is logged.
  EXPECT_NE(Log().find("内部选择数据项未设置：nosuchcode"), std::string::npos);
  // Stamp items: "aq" offers only the recognised ones, never an excluded code.
  c.kind = TemplateKindOf("印花税税源信息采集模板");
  c.stamp_items = {"101110101", "101110104"};
  c.qualifier = "aq";
  sheet::Workbook stamp_book;
  sheet::Sheet& stamp = *stamp_book.AddSheet("印花税税源信息采集表");
  c.sheet = &stamp;
  const ListResult aq = CodeTableList("zspm", c);
  ASSERT_TRUE(aq.prepared);
  // With "aq" the list holds exactly the two stamp_items, and 101110101 comes first.
  ASSERT_EQ(aq.options.size(), 2u);
  EXPECT_EQ(aq.options[0].rfind("101110101=", 0), 0u);
  // With "ac", neither the listed item 101110101 nor 101119800 is offered.
  c.qualifier = "ac";
  for (const std::string& option : CodeTableList("zspm", c).options) {
    EXPECT_NE(option.rfind("101110101=", 0), 0u);
    EXPECT_NE(option.rfind("101119800=", 0), 0u);
  }
  // Months run from the start month to the end month inclusive, each written as two digits.
  EXPECT_EQ(MonthOptions("2026-10-01", "2026-12-31"), (std::vector<std::string>{"10", "11", "12"}));
}

TEST(InfileOptionsTest, SourceRowsPassTheirConditionsUntilTheFirstEmptyValue) {
  sheet::Workbook book;
  sheet::Sheet& codes = *book.AddSheet("代码表");
  const char* rows[][3] = {{"A01", "甲", "1"},
                           {"A02", "乙", "0"},
                           {"A03", "丙", "2|x"},
                           {"", "空", "1"},
                           {"A05", "戊", "1"}};
  // The codes fill indices 3 to 7, which are rows 4 to 8, the first rows inside the 1-based
  // rowb/rowe span.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) codes.SetText(3 + r, c, rows[r][c]);
  Json info{{"name", "代码表"}, {"rowb", 4}, {"rowe", 18}, {"val", 1}};
  // Reading stops at the empty code on the fourth row, so A05 is never reached even though rowe
  // goes further.
  EXPECT_EQ(InfileOptions(book, info, 5000), (std::vector<std::string>{"A01", "A02", "A03"}));
  // "text" adds the description from column 2 after '='.
  info["text"] = 2;
  info["check"] = Json::parse(R"([[{"col":3,"type":"zs"}],"not a group"])");
  // The "zs" check drops A02, whose column 3 holds 0, and keeps A01 and A03. The string group
  // rejects no row.
  EXPECT_EQ(InfileOptions(book, info, 5000), (std::vector<std::string>{"A01=甲", "A03=丙"}));
  info["check"] = Json::parse(R"([[{"col":3,"type":"not","val":"1"},{"col":1,"val":"a02"}]])");
  // Every condition in the group holds only for A02: column 3 is not 1, and column 1 matches "a02"
  // with case ignored.
  EXPECT_EQ(InfileOptions(book, info, 5000), (std::vector<std::string>{"A02=乙"}));
  info["name"] = "缺少";
  // A source sheet that does not exist gives no options.
  EXPECT_TRUE(InfileOptions(book, info, 5000).empty());
}

TEST(RelatedPartyTest, ChoicesShowOrHideTheRowsFormSheets) {
  sheet::Workbook book;
  sheet::Sheet& form = *book.AddSheet(std::string(kRelatedPartyForm));
  sheet::Sheet& g103 = *book.AddSheet("G103000关联交易汇总表");
  sheet::Sheet& g107 = *book.AddSheet("G107000融通资金表");
  form.SetText(4, 0, "G103000 有形资产");
  form.SetText(5, 0, "G107000 融通资金");
  // The first piece of the choice decides: N hides, and Y shows again, the sheet whose name begins
  // with the code at the front of that form row's column A.
  SwitchRelatedPartySheets(book, form, 4, "N|否");
  EXPECT_EQ(g103.state(), sheet::SheetState::kHidden);
  SwitchRelatedPartySheets(book, form, 4, "Y");
  EXPECT_EQ(g103.state(), sheet::SheetState::kVisible);
  SwitchRelatedPartySheets(book, form, 5, "N");
  EXPECT_EQ(g107.state(), sheet::SheetState::kVisible);  // never switched
  SwitchRelatedPartySheets(book, g103, 4, "N");          // another sheet: nothing
  EXPECT_EQ(g103.state(), sheet::SheetState::kVisible);
}

}  // namespace
}  // namespace mbtq::workbook
