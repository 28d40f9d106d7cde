// Every built template against its column map: headings, lock states, hidden parts, fixed cells.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "core/base/text_utils.h"

#include "core/sheet/cell_address.h"
#include "core/workbook/env/env_basic_info.h"
#include "core/workbook/registry/filing_functions.h"
#include "template_table.h"

namespace {

using mbtq::sheet::ColumnIndex;
using mbtq::sheet::SheetState;

// One test instance runs per TemplateSheet entry, checking that entry's sheet in its template file
// against its column map.
class TemplateLayout : public ::testing::TestWithParam<test::TemplateSheet> {};

TEST_P(TemplateLayout, MatchesColumnMap) {
  const test::TemplateSheet& t = GetParam();
  auto book = test::LoadTemplate(t.file);
  ASSERT_TRUE(book) << t.file;
  const auto* sheet = book->FindSheet(t.sheet);
  ASSERT_NE(sheet, nullptr) << t.sheet;
  EXPECT_EQ(sheet->state(), SheetState::kVisible);
  // TemplateSheet rows are 1-based, while the sheet calls take 0-based indexes.
  const int head = t.head_row - 1;
  const int first = t.first_data_row - 1;
  // Column numbers in the map are 1-based, so column 1 (A) is index 0.
  for (const auto& [col, title] : test::SplitColumnMap(t.column_map)) {
    const int c = col - 1;
    SCOPED_TRACE(t.sheet + " / " + title);
    // The heading may carry more text (a closing bracket the map lacks), never less.
    const auto top = sheet->MergeTopLeft(head, c);
    const std::string heading = test::Trim(sheet->DisplayText(top.row, top.col));
    // rfind(title, 0) returns 0 only when the heading starts with the mapped title, so trailing
    // text in the heading still passes.
    EXPECT_EQ(heading.rfind(title, 0), 0u) << heading;
    // Every mapped column must be locked in the heading row and in the row just above the first
    // data row.
    EXPECT_TRUE(sheet->IsLocked(head, c));
    EXPECT_TRUE(sheet->IsLocked(first - 1, c));
    // The hidden column and the uuid column skip the open/closed comparison below.
    if (title == "隐藏列" || title == "uuid") continue;
    // Input columns are open down to the row limit, closed ones stay closed.
    const bool open = !sheet->IsLocked(first, c);
    // Comparing the first data row with the row limit catches an input column whose unlocked range
    // stops partway down the sheet.
    EXPECT_EQ(open, !sheet->IsLocked(t.row_limit - 1, c));
  }
  for (const auto& letters : t.hidden_columns)
    EXPECT_TRUE(sheet->IsColumnHidden(ColumnIndex(letters))) << letters;
  // Lock flags only take effect on a protected sheet, so the sheet must also be protected.
  EXPECT_TRUE(sheet->IsProtected());
}

std::string Name(const ::testing::TestParamInfo<test::TemplateSheet>& info) {
  // Test names must be ASCII: number the sheets.
  return "Sheet" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(All, TemplateLayout, ::testing::ValuesIn(test::TemplateSheets()), Name);

// Columns a clerk types into must be open in the first data row.
TEST(TemplateLayout, InputColumnsOpen) {
  struct Case {
    std::string file, sheet, cells;  // cells: letters of the first data row
    int row;
  };
  // Each case lists space-separated column letters, checked in a 1-based row.
  const Case cases[] = {
      {"城镇土地使用税模板.xlsx", "城镇土地使用税申报-土地信息采集", "A B J K L V X Y AD AI AS", 6},
      {"印花税税源信息采集.xlsx", "印花税税源信息采集表", "A B C D E F G J K L M P R S T", 8},
      {"印花税税源信息采集.xlsx", "实际结算信息", "A B C", 2},
      {"大气、水污染物计算.xlsx", "大气、水", "A B I J K L S", 5},
      {"噪声计算.xlsx", "噪声", "A B E F G H K", 5},
      {"车辆税源信息采集.xlsx", "车辆税源明细采集", "A B C D E M N O P Q S T U", 3},
      {"代收代缴车船税模板.xlsx", "代扣代缴车船税申报表模板", "D E K R V X Y AD AF AK", 3},
      {"代扣代缴、代收代缴税款明细报告表.xlsx", "代扣代缴、代收代缴税款明细报告表", "D E I K L", 2},
      {"卷烟消费税纳税申报表（批发）.xlsx", "卷烟批发企业月份销售明细清单", "F G", 4},
  };
  for (const Case& k : cases) {
    auto book = test::LoadTemplate(k.file);
    ASSERT_TRUE(book) << k.file;
    const auto* sheet = book->FindSheet(k.sheet);
    ASSERT_NE(sheet, nullptr) << k.sheet;
    for (const std::string& letters : mbtq::base::SplitText(k.cells, " ")) {
      // k.row is 1-based, so row 6 is checked at index 5.
      EXPECT_FALSE(sheet->IsLocked(k.row - 1, ColumnIndex(letters))) << k.sheet << " " << letters;
    }
  }
}

// Cells the code computes stay locked.
TEST(TemplateLayout, ComputedCellsLocked) {
  struct Case {
    std::string file, sheet, letters;
    int row;
  };
  const Case cases[] = {
      {"城镇土地使用税模板.xlsx", "城镇土地使用税申报-土地信息采集", "W", 6},
      {"印花税税源信息采集.xlsx", "印花税税源信息采集表", "N", 8},
      {"印花税税源信息采集.xlsx", "印花税税源信息采集表", "O", 8},
      {"大气、水污染物计算.xlsx", "大气、水", "X", 5},
      {"代收代缴车船税模板.xlsx", "代扣代缴车船税申报表模板", "AM", 3},
      {"代扣代缴、代收代缴税款明细报告表.xlsx", "代扣代缴、代收代缴税款明细报告表", "N", 2},
      {"卷烟消费税纳税申报表（批发）.xlsx", "卷烟批发企业月份销售明细清单", "H", 4},
  };
  for (const Case& k : cases) {
    auto book = test::LoadTemplate(k.file);
    ASSERT_TRUE(book) << k.file;
    const auto* sheet = book->FindSheet(k.sheet);
    ASSERT_NE(sheet, nullptr);
    const int c = ColumnIndex(k.letters);
    EXPECT_TRUE(sheet->IsLocked(k.row - 1, c)) << k.sheet << " " << k.letters;
    uint32_t rgb = 0;
    // Computed cells must be both locked and filled with 0xD9D9D9. FillColor returns the colour
    // through its out parameter.
    EXPECT_TRUE(sheet->FillColor(k.row - 1, c, &rgb));
    EXPECT_EQ(rgb, 0xD9D9D9u);
  }
}

// Fixed cells the code reads or writes exist; those the clerk fills are open.
TEST(TemplateLayout, FixedCells) {
  struct Case {
    std::string file, sheet, cell;
    bool open;
  };
  const Case cases[] = {
      {"印花税税源信息采集.xlsx", "印花税税源信息采集表", "B3", false},
      {"印花税税源信息采集.xlsx", "印花税税源信息采集表", "D3", false},
      {"委托代征申报导入模板.xlsx", "委托代征明细报告表", "B3", false},
      {"委托代征申报导入模板.xlsx", "委托代征明细报告表", "B4", false},
      {"委托代征申报导入模板.xlsx", "委托代征明细报告表", "E4", false},
      {"环保税税源采集模板.xlsx", "环保税基础信息采集", "C2", false},
      {"环保税税源采集模板.xlsx", "环保税基础信息采集", "L3", false},
      {"企业年度关联业务往来报告表.xlsx", "企业年度关联业务往来报告表填报表单", "C4", true},
      {"企业年度关联业务往来报告表.xlsx", "企业年度关联业务往来报告表填报表单", "C25", true},
      {"企业年度关联业务往来报告表.xlsx", "G000000报告企业信息表", "E16", true},
      {"企业年度关联业务往来报告表.xlsx", "G000000报告企业信息表", "P17", true},
      {"企业年度关联业务往来报告表.xlsx", "G000000报告企业信息表", "B35", true},
      {"企业年度关联业务往来报告表.xlsx", "G102000有形资产所有权交易表", "D6", true},
      {"企业年度关联业务往来报告表.xlsx", "G108000关联劳务表", "D32", true},
      {"企业年度关联业务往来报告表.xlsx", "G108000关联劳务表", "F33", true},
      {"企业年度关联业务往来报告表.xlsx", "G110000成本分摊协议表-(300-400)", "I4", true},
      {"企业年度关联业务往来报告表.xlsx", "G114010营业收入、税收和经营活动国别分布表", "F4", true},
      {"企业年度关联业务往来报告表.xlsx", "G114011营业收入、税收和经营活动国别分布表（英文表）",
       "E4", true},
  };
  for (const Case& k : cases) {
    auto book = test::LoadTemplate(k.file);
    ASSERT_TRUE(book) << k.file;
    const auto* sheet = book->FindSheet(k.sheet);
    ASSERT_NE(sheet, nullptr) << k.sheet;
    int row = 0, col = 0;
    // ParseCellName gives 0-based indexes, so B3 becomes row 2, column 1; these are passed
    // straight to the sheet calls.
    ASSERT_TRUE(mbtq::sheet::ParseCellName(k.cell, &row, &col));
    // The cell may not lie below the top row of a merge, so reads and writes reach the cell that
    // holds the value.
    EXPECT_EQ(sheet->MergeTopLeft(row, col).row, row) << k.sheet << " " << k.cell;
    EXPECT_EQ(!sheet->IsLocked(row, col), k.open) << k.sheet << " " << k.cell;
  }
}

// The function's column map is the one its template's sheet is checked against.
TEST(TemplateLayout, FunctionsUseTheCheckedMaps) {
  // Counts only the functions whose column map equals a template sheet's map exactly. The expected
  // count of 12 fails if a function moves to a map that this suite does not check.
  int with_map = 0;
  for (const auto& t : test::TemplateSheets()) {
    const auto* function = mbtq::workbook::FilingFunctionOfTitle(t.title);
    // Functions without a column map are not counted.
    if (function == nullptr || std::string_view(function->column_map()).empty()) continue;
    if (t.column_map != function->column_map()) continue;
    ++with_map;
    EXPECT_EQ(function->file(), t.file) << t.title;
  }
  EXPECT_EQ(with_map, 12);
}

// The labels beside the basic-information cells name what the prefill writes there.
TEST(TemplateLayout, EnvironmentalBasicInfoLabels) {
  const std::map<std::string, std::string> kLabels = {
      {"acsb", "是否按次申报："},         {"pwxkzbh", "排污许可证编号："},
      {"zywrwlbsDm", "主要污染物类别："}, {"xzqhszDm", "行政区划："},
      {"gjhbjgDm", "生态环境主管部门："},
  };
  auto book = test::LoadTemplate("环保税税源采集模板.xlsx");
  ASSERT_TRUE(book);
  const auto* sheet = book->FindSheet("环保税基础信息采集");
  ASSERT_NE(sheet, nullptr);
  // Only cells whose member has an entry in kLabels are checked. The label is read from the cell
  // to the left, through that cell's merge top-left.
  for (const auto& cell : mbtq::workbook::kEnvBasicInfoCells) {
    auto label = kLabels.find(cell.member);
    if (label == kLabels.end()) continue;
    int row = 0, col = 0;
    ASSERT_TRUE(mbtq::sheet::ParseCellName(cell.cell, &row, &col));
    const auto left = sheet->MergeTopLeft(row, col - 1);
    EXPECT_EQ(sheet->DisplayText(left.row, left.col), label->second) << cell.cell;
  }
}

TEST(TemplateLayout, TotalsAreFormulas) {
  struct Case {
    std::string file, sheet, cell;
  };
  const Case cases[] = {
      {"卷烟消费税纳税申报表（批发）.xlsx", "卷烟批发企业月份销售明细清单", "G3"},
      {"卷烟消费税纳税申报表（批发）.xlsx", "卷烟批发企业月份销售明细清单", "H3"},
      {"企业年度关联业务往来报告表.xlsx", "G100000中华人民共和国企业年度关联业务往来汇总表", "C20"},
      {"企业年度关联业务往来报告表.xlsx", "G100000中华人民共和国企业年度关联业务往来汇总表", "F20"},
      {"企业年度关联业务往来报告表.xlsx", "G107000融通资金表融入资金", "J4"},
      {"企业年度关联业务往来报告表.xlsx", "G109000权益性投资表", "E18"},
      {"企业年度关联业务往来报告表.xlsx", "G106000金融资产交易表", "F35"},
  };
  for (const Case& k : cases) {
    auto book = test::LoadTemplate(k.file);
    ASSERT_TRUE(book);
    const auto* sheet = book->FindSheet(k.sheet);
    ASSERT_NE(sheet, nullptr) << k.sheet;
    int row = 0, col = 0;
    ASSERT_TRUE(mbtq::sheet::ParseCellName(k.cell, &row, &col));
    const auto* cell = sheet->Find(row, col);
    ASSERT_NE(cell, nullptr) << k.cell;
    // A total is checked only for having a formula, not for what the formula computes.
    EXPECT_TRUE(cell->HasFormula()) << k.sheet << " " << k.cell;
  }
}

TEST(TemplateLayout, EnvironmentalCodeSheet) {
  for (const char* file :
       {"大气、水污染物计算.xlsx", "固废计算.xlsx", "噪声计算.xlsx", "抽样测算.xlsx"}) {
    auto book = test::LoadTemplate(file);
    ASSERT_TRUE(book) << file;
    // The code sheet must be the second sheet, at index 1.
    ASSERT_GE(book->SheetCount(), 2);
    const auto& codes = book->GetSheet(1);
    EXPECT_EQ(codes.caption(), "代码表");
    EXPECT_EQ(codes.state(), SheetState::kHidden);
    // Relief codes in B4.., each "code|name", labels 15 rows below.
    EXPECT_EQ(codes.DisplayText(3, 1).rfind("0016064006|", 0), 0u);
    EXPECT_EQ(codes.DisplayText(4, 1).rfind("0016064007|", 0), 0u);
    // Indexes 18 and 19 are B19 and B20, 15 rows below the two codes, where their labels sit.
    EXPECT_FALSE(codes.DisplayText(18, 1).empty());
    EXPECT_FALSE(codes.DisplayText(19, 1).empty());
    EXPECT_TRUE(codes.DisplayText(5, 1).empty());  // the list ends at the first empty code
  }
}

TEST(TemplateLayout, LedgerUsesFirstSheets) {
  auto ledger = test::LoadTemplate("印花税台账信息.xlsx");
  ASSERT_TRUE(ledger);
  EXPECT_EQ(ledger->GetSheet(0).caption(), "印花税台账信息");
  // A UsedRange top of 0 means the ledger's content starts in the first row.
  EXPECT_EQ(ledger->GetSheet(0).UsedRange().top, 0);
  auto stamp = test::LoadTemplate("印花税税源信息采集.xlsx");
  ASSERT_TRUE(stamp);
  ASSERT_EQ(stamp->SheetCount(), 3);
  EXPECT_EQ(stamp->GetSheet(0).caption(), "印花税税源信息采集表");
  // All three sheets of the stamp-tax template must stay visible.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stamp->GetSheet(i).state(), SheetState::kVisible);
}

}  // namespace
