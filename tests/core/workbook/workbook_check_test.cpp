/*
 * Checks CheckWorkbook against the sheets configured under the entry's "check" member. A failure
 * is returned as a CheckResult holding a message and the zero-based sheet, row and column. Success
 * returns ok with a summary of data rows per sheet. Generic rules come from config keys such as
 * rowb, checkcol, must, rowneed, valmust, valcheck, fixedcheck, fixedmust and fixedvalmust. Titles
 * that resolve to a TemplateKind add rules of their own, read through the column map. Messages use
 * one-based rows and columns with letters, and they start with the sheet caption when several
 * sheets are checked.
 */
#include "core/workbook/checks/workbook_check.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "core/base/decimal_text.h"
#include "core/base/text_utils.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/registry/column_maps.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// The kind comes from the title, so "T" has no kind-specific rules. The check config goes under
// "check", the column map is split on ';', and the tax period bounds are fixed for the date tests.
FilingContext Context(const std::string& title, const Json& check, const char* map = "") {
  FilingContext context;
  context.title = title;
  context.kind = TemplateKindOf(title);
  context.entry = Json{{"check", check}};
  context.column_map = base::SplitText(map, ";");
  context.sssq_q = "2026-10-01";
  context.sssq_z = "2026-12-31";
  return context;
}

// Cells by 1-based row and letters.
void Put(sheet::Sheet& s, int row, const char* letters, const std::string& text) {
  // Sheet indices are zero-based, so row 2 and "C" become (1, 2).
  s.SetText(row - 1, base::ColumnNumber(letters) - 1, text);
}
void Put(sheet::Sheet& s, int row, const char* letters, double x) {
  s.SetNumber(row - 1, base::ColumnNumber(letters) - 1, x);
}

TEST(WorkbookCheckTest, DataRowsNeedEveryCheckColumn) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  // A row counts as data only when every checkcol column is filled. must lists the columns then
  // required in each data row, rowneed sets a minimum number of data rows, and rowb is the
  // one-based first row.
  const Json check{{"S", {{"rowb", 2}, {"checkcol", {1, 2}}, {"must", {3}}, {"rowneed", 1}}}};
  Put(s, 2, "A", "x");  // B empty: not a data row, so C is not required
  CheckResult r = CheckWorkbook(book, Context("T", check));
  EXPECT_FALSE(r.ok);
  // Row 2 lacks B, so there are no data rows and rowneed fails before column C is looked at.
  EXPECT_EQ(r.message, "请至少填写 1 行数据！");
  Put(s, 2, "B", "y");
  r = CheckWorkbook(book, Context("T", check));
  EXPECT_EQ(r.message, "第 2 行 3（C） 列，请输入！");
  // The message says row 2 and column 3, but the result fields are zero-based: sheet 0, row 1,
  // column 2.
  EXPECT_EQ(r.sheet, 0);
  EXPECT_EQ(r.row, 1);
  EXPECT_EQ(r.col, 2);
  Put(s, 2, "C", "z");
  r = CheckWorkbook(book, Context("T", check));
  EXPECT_TRUE(r.ok) << r.message;
  // On success the message repeats the summary, which gives each sheet's data-row count and ends
  // with CRLF.
  EXPECT_EQ(r.summary, "S 共 1 行数据\r\n");
  EXPECT_EQ(r.message, r.summary);
}

TEST(WorkbookCheckTest, RowNeedCountsDataRows) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  Put(s, 1, "A", "x");
  // rowneed accepts a number or a numeric string, and "many" sets no minimum. Without rowb, row 1
  // is read, so it gives exactly one data row: 1 passes and 2 fails.
  for (const auto& [need, expected] : std::vector<std::pair<Json, std::string>>{
           {2, "请至少填写 2 行数据！"}, {"2", "请至少填写 2 行数据！"}, {"many", ""}, {1, ""}}) {
    const CheckResult r =
        CheckWorkbook(book, Context("T", {{"S", {{"checkcol", 1}, {"rowneed", need}}}}));
    EXPECT_EQ(r.ok, expected.empty()) << need.dump();
    if (!expected.empty()) {
      EXPECT_EQ(r.message, expected);
    }
  }
}

TEST(WorkbookCheckTest, ConditionalRequirementsByType) {
  struct Case {
    Json valmust;
    Json b;  // value of column B
    std::string expected;
  };
  const Json zs = {{"col", 1}, {"val", "Y"}, {"colcheck", {2}}, {"checktype", "zs"}};
  // When column col of a data row holds val, the colcheck columns are required. checktype adds a
  // constraint: zs needs more than 0 and text fails it, ffs needs at least 0, yearDays allows at
  // most 366, and "0" demands zero. Column A holds "Y|是", and both "Y" and "y" meet the condition,
  // as does an empty val. With type perlReg, "Y" does not meet it. A colcheck given as a string is
  // reported as a config error.
  const std::vector<Case> cases = {
      {zs, Json(), "第 1 行 2（B） 列，请输入！"},
      {zs, 0, "第 1 行 2（B） 列，请输入大于0的数！"},
      {zs, "abc", "第 1 行 2（B） 列，请输入大于0的数！"},
      {zs, 3, ""},
      {{{"col", 1}, {"val", "y"}, {"colcheck", {2}}, {"checktype", "ffs"}},
       -1,
       "第 1 行 2（B） 列，请输入大于等于0的数！"},
      {{{"col", 1}, {"val", "Y"}, {"colcheck", {2}}, {"checktype", "yearDays"}},
       367,
       "第 1 行 2（B） 列，请输入正确的天数！"},
      {{{"col", 1}, {"val", "Y"}, {"colcheck", {2}}, {"checktype", "yearDays"}}, 366, ""},
      {{{"col", 1}, {"val", "Y"}, {"colcheck", {2}}, {"checktype", "0"}},
       2,
       "第 1 行 2（B） 列，必须为0！"},
      {{{"col", 1}, {"val", "N"}, {"colcheck", {2}}}, Json(), ""},  // condition does not hold
      {{{"col", 1}, {"val", "Y"}, {"type", "perlReg"}, {"colcheck", {2}}}, Json(), ""},
      {{{"col", 1}, {"val", ""}, {"colcheck", {2}}}, Json(), "第 1 行 2（B） 列，请输入！"},
      {{{"col", 1}, {"val", "Y"}, {"colcheck", "2"}}, 1, "校验关联必填项出错，colcheck=2"},
  };
  for (const Case& c : cases) {
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("S");
    Put(s, 1, "A", "Y|是");
    if (c.b.is_number()) Put(s, 1, "B", c.b.get<double>());
    if (c.b.is_string()) Put(s, 1, "B", c.b.get<std::string>());
    const CheckResult r = CheckWorkbook(
        book, Context("T", {{"S", {{"rowb", 1}, {"checkcol", 1}, {"valmust", {c.valmust}}}}}));
    EXPECT_EQ(r.ok, c.expected.empty()) << c.valmust.dump();
    if (!c.expected.empty()) {
      EXPECT_EQ(r.message, c.expected) << c.valmust.dump();
    }
  }
}

TEST(WorkbookCheckTest, RowAndFixedComparisons) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  Put(s, 1, "A", "x");
  Put(s, 1, "B", 5);
  Put(s, 1, "C", 3);
  Put(s, 1, "D", "2026-03-02");
  Put(s, 1, "E", "2026-03-01");
  Put(s, 1, "F", "abc");
  struct Case {
    Json entry;
    std::string expected;
  };
  // valcheck compares columns within each data row. Each colcheck pair fails when the left value
  // exceeds the right, and a val in place of col gives a fixed bound. Float values print with six
  // decimals, and text in a float column counts as 0. morethan needs every cols column to be
  // greater than col. For date, non-date text compares above a date. fixedcheck and fixedmust
  // address one-based row and col directly. fixedvalmust with type "not" requires the poscheck
  // cells when the cell does not hold val.
  const std::vector<Case> cases = {
      {{{"valcheck", {{{"type", "float"}, {"colcheck", {{{{"col", 2}}, {{"col", 3}}}}}}}}},
       "第 1 行 2（B） 列 5.000000 不能大于 3（C） 列 3.000000！"},
      {{{"valcheck", {{{"type", "float"}, {"colcheck", {{{{"col", 3}}, {{"col", 2}}}}}}}}}, ""},
      {{{"valcheck", {{{"type", "float"}, {"colcheck", {{{{"col", 2}}, {{"val", "4"}}}}}}}}},
       "第 1 行 2（B） 列 5.000000 不能大于 4！"},
      // text counts 0
      {{{"valcheck", {{{"type", "float"}, {"colcheck", {{{{"col", 6}}, {{"col", 3}}}}}}}}}, ""},
      {{{"valcheck", {{{"type", "float"}, {"morethan", {{"col", 2}, {"cols", {3}}}}}}}},
       "第 1 行 3（C） 列 3.000000 必须大于 5.000000！"},
      {{{"valcheck", {{{"type", "date"}, {"colcheck", {{{{"col", 4}}, {{"col", 5}}}}}}}}},
       "第 1 行 日期 4（D） 列 2026-03-02 不能大于 5（E） 列 2026-03-01！"},
      {{{"valcheck", {{{"type", "date"}, {"colcheck", {{{{"col", 5}}, {{"col", 4}}}}}}}}}, ""},
      {{{"valcheck", {{{"type", "date"}, {"colcheck", {{{{"col", 6}}, {{"col", 4}}}}}}}}},
       "第 1 行 日期 6（F） 列 abc 不能大于 4（D） 列 2026-03-02！"},
      {{{"fixedcheck",
         {{{"type", "float"}, {"pos", {{{{"row", 1}, {"col", 2}}, {{"row", 1}, {"col", 3}}}}}}}}},
       "第 1 行 2（B） 列 5.000000 不能大于 第 1 行 3（C） 列 3.000000！"},
      {{{"fixedcheck",
         {{{"type", "date"}, {"pos", {{{{"row", 1}, {"col", 4}}, {{"row", 1}, {"col", 5}}}}}}}}},
       "日期 第 1 行 4（D） 列 2026-03-02 不能大于 第 1 行 5（E） 列 2026-03-01！"},
      {{{"fixedmust", {{{"row", 1}, {"col", {7}}}}}}, "第 1 行 7（G） 列，请输入！"},
      {{{"fixedmust", {{{"row", 1}, {"col", {6}}, {"type", "zs"}}}}},
       "第 1 行 6（F） 列，请输入大于0的数！"},
      {{{"fixedvalmust",
         {{{"row", 1},
           {"col", 1},
           {"val", "y"},
           {"type", "not"},
           {"poscheck", {{{"row", 2}, {"col", 1}}}}}}}},
       "第 2 行 1（A） 列，请输入！"},
      {{{"fixedvalmust",
         {{{"row", 1},
           {"col", 1},
           {"val", "x"},
           {"type", "not"},
           {"poscheck", {{{"row", 2}, {"col", 1}}}}}}}},
       ""},
  };
  for (const Case& c : cases) {
    Json entry = c.entry;
    // Only row 1 has column A filled, so it is the only data row each case checks.
    entry["checkcol"] = 1;
    const CheckResult r = CheckWorkbook(book, Context("T", {{"S", entry}}));
    EXPECT_EQ(r.ok, c.expected.empty()) << c.entry.dump() << " " << r.message;
    if (!c.expected.empty()) {
      EXPECT_EQ(r.message, c.expected) << c.entry.dump();
    }
  }
}

TEST(WorkbookCheckTest, EntriesOfTheWrongShapeDoNotCrash) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  Put(s, 1, "A", "x");
  // A must given as a string is skipped rather than failing.
  EXPECT_TRUE(CheckWorkbook(book, Context("T", {{"S", {{"checkcol", 1}, {"must", "abc"}}}})).ok);
  // checkcol 0 finds no data row; without rowneed the sheet still passes.
  EXPECT_TRUE(CheckWorkbook(book, Context("T", {{"S", {{"checkcol", 0}, {"must", {2}}}}})).ok);
  // A checkcol that is not numeric is reported as a config error, with a fixed prefix.
  const CheckResult r = CheckWorkbook(book, Context("T", {{"S", {{"checkcol", "abc"}}}}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind("校验必填项出错，", 0), 0u) << r.message;
  // No check member: passes with an empty summary; an empty check object finds nothing.
  FilingContext none = Context("T", {});
  none.entry = Json::object();
  EXPECT_TRUE(CheckWorkbook(book, none).ok);
  const CheckResult empty = CheckWorkbook(book, Context("T", Json::object()));
  // An empty check object gives the unnumbered at-least-one-row message, unlike the missing member
  // above, which passes.
  EXPECT_EQ(empty.message, "请至少填写一行数据！");
  // A configured sheet missing from the workbook is skipped.
  EXPECT_TRUE(CheckWorkbook(book, Context("T", {{"S", {{"checkcol", 1}}}, {"Gone", {}}})).ok);
}

TEST(WorkbookCheckTest, SheetPrefixAndSummaryOverSeveralSheets) {
  sheet::Workbook book;
  sheet::Sheet& a = *book.AddSheet("A表");
  sheet::Sheet& b = *book.AddSheet("B表");
  Put(a, 2, "A", "x");
  Put(a, 3, "A", "y");
  Put(b, 1, "A", "z");
  // A must given as a single number acts like a one-element array. B表 has no rowb, so its row 1 is
  // read.
  const Json two{{"A表", {{"rowb", 2}, {"checkcol", 1}}}, {"B表", {{"checkcol", 1}, {"must", 2}}}};
  CheckResult r = CheckWorkbook(book, Context("T", two));
  EXPECT_EQ(r.message, "B表\r\n第 1 行 2（B） 列，请输入！");
  // The sheet index is B表's position in the workbook.
  EXPECT_EQ(r.sheet, 1);
  Put(b, 1, "B", "w");
  r = CheckWorkbook(book, Context("T", two));
  EXPECT_TRUE(r.ok);
  // A表's line carries its row count, while B表's line is only its caption.
  EXPECT_EQ(r.summary, "A表 共 2 行数据\r\nB表\r\n");
  // One check sheet: no prefix.
  r = CheckWorkbook(book, Context("T", {{"A表", {{"checkcol", 1}, {"must", 3}}}}));
  EXPECT_EQ(r.message, "第 2 行 3（C） 列，请输入！");
}

TEST(WorkbookCheckTest, VehicleClassesKeepTheirBounds) {
  struct Case {
    const char* kind;
    double pql;
    double seats;
    bool ok;
    const char* message;
  };
  // Each class excludes its lower bound and includes its upper one: 1.0 fails the 1.0–1.6 class
  // but 1.6 passes it. The top class needs more than 4. The passenger classes split at 20, and 20
  // itself falls in the upper class. The code before '|' in D selects the class.
  const Case cases[] = {
      {"101140101|1.0升(含)以下", 1.0, 0, true, ""},
      {"101140101|1.0升(含)以下", 0, 0, false, "排（气）量（升） 应在0~1(含)升之间！"},
      {"101140102|1.0-1.6", 1.6, 0, true, ""},
      {"101140102|1.0-1.6", 1.0, 0, false, "排（气）量（升） 应在1~1.6(含)升之间！"},
      {"101140103|x", 2.0, 0, true, ""},
      {"101140103|x", 2.01, 0, false, "排（气）量（升） 应在1.6~2.0(含)升之间！"},
      {"101140104|x", 2.0, 0, false, "排（气）量（升） 应在2.0~2.5(含)升之间！"},
      {"101140105|x", 3.0, 0, true, ""},
      {"101140106|x", 4.5, 0, false, "排（气）量（升） 应在3.0~4.0(含)升之间！"},
      {"101140107|x", 4.0, 0, false, "排（气）量（升） 应在4升以上！"},
      {"101140107|x", 4.1, 0, true, ""},
      {"101140211|x", 0, 19, true, ""},
      {"101140211|x", 0, 20, false, "核定载客 应在0（不含）~20(不含)人之间！"},
      {"101140212|x", 0, 20, true, ""},
      {"101140212|x", 0, 19, false, "核定载客 应在20人以上！"},
  };
  for (const Case& c : cases) {
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("车辆税源明细采集");
    Put(s, 3, "C", "VIN1");
    Put(s, 3, "D", c.kind);
    Put(s, 3, "I", c.pql);
    Put(s, 3, "K", c.seats);
    const CheckResult r = CheckWorkbook(
        book, Context("车辆税源信息采集", {{"车辆税源明细采集", {{"rowb", 3}, {"checkcol", {3}}}}},
                      kVehiclesMap));
    EXPECT_EQ(r.ok, c.ok) << c.kind << " " << c.pql << " " << r.message;
    if (!c.ok) {
      EXPECT_EQ(r.message, c.message);
    }
  }
}

TEST(WorkbookCheckTest, VehicleMassAndDuplicateFrames) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("车辆税源明细采集");
  const Json check{{"车辆税源明细采集", {{"rowb", 3}, {"checkcol", {3}}}}};
  Put(s, 3, "C", "VIN1");
  Put(s, 3, "D", "101140311|货车");
  // With AA set to "0211", the truck class requires the mass in L, reported at zero-based column
  // 11.
  Put(s, 3, "AA", "0211");
  CheckResult r = CheckWorkbook(book, Context("车辆税源信息采集", check, kVehiclesMap));
  EXPECT_EQ(r.message, "车辆类型为 101140311|货车,整备质量(吨) 不能为空，请填写正确！");
  EXPECT_EQ(r.col, 11);
  Put(s, 3, "L", 2.5);
  Put(s, 4, "C", "VIN1");
  r = CheckWorkbook(book, Context("车辆税源信息采集", check, kVehiclesMap));
  EXPECT_EQ(r.message, "【车辆识别代码（车架号）】 第 3、4 行 重复");
  // The duplicate is reported at zero-based row 3, which is the later one-based row 4.
  EXPECT_EQ(r.row, 3);
}

TEST(WorkbookCheckTest, VesselRules) {
  const Json check{{"船舶税源明细采集", {{"rowb", 3}, {"checkcol", {2}}}}};
  {
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("船舶税源明细采集");
    for (int row : {3, 4}) {
      Put(s, row, "B", "REG-1");
      Put(s, row, "D", "101140611|机动船");
      Put(s, row, "L", 150);
    }
    const CheckResult r = CheckWorkbook(book, Context("船舶税源信息采集", check, kVesselsMap));
    EXPECT_EQ(r.message, "【船舶登记号】 第 3、4 行 重复");
  }
  struct Case {
    const char* kind;
    const char* hidden;
    double tons, power, length;
    const char* message;
  };
  // As with vehicles, lower bounds are exclusive: length 10 fails 10–18 and tonnage 2000 passes
  // 200–2000. The AA codes "0310" and "0211" make the length or the net tonnage required for their
  // classes.
  const Case cases[] = {
      {"101140612|x", "", 150, 0, 0, "净吨位 应在200~2000(含)之间！"},
      {"101140612|x", "", 2000, 0, 0, ""},
      {"101140624|x", "", 20000, 0, 0, "船舶种类为 101140624|x,主机功率 不能为空，请填写正确！"},
      {"101140624|x", "", 20000, 100, 0, ""},
      {"101140632|x", "", 0, 0, 10, "艇身长度 10~18(含)米之间！"},
      {"101140634|x", "0310", 0, 0, 0,
       "船舶种类为 101140634|x,艇身长度（总长） 不能为空，请填写正确！"},
      {"101140611|x", "0211", 0, 0, 0, "船舶种类为 101140611|x,净吨位 不能为空，请填写正确！"},
  };
  for (const Case& c : cases) {
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet("船舶税源明细采集");
    Put(s, 3, "B", "REG-1");
    Put(s, 3, "D", c.kind);
    Put(s, 3, "L", c.tons);
    Put(s, 3, "M", c.power);
    Put(s, 3, "N", c.length);
    // An empty hidden string leaves AA unset.
    if (*c.hidden) Put(s, 3, "AA", c.hidden);
    const CheckResult r = CheckWorkbook(book, Context("船舶税源信息采集", check, kVesselsMap));
    // An empty expected message means the check must pass.
    EXPECT_EQ(r.ok, *c.message == 0) << c.kind << " " << r.message;
    if (*c.message) {
      EXPECT_EQ(r.message, c.message);
    }
  }
}

TEST(WorkbookCheckTest, AirWaterAmountsAgreePerSourceAndMonth) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("大气、水");
  const Json check{{"大气、水", {{"rowb", 5}, {"checkcol", {1, 2}}}}};
  for (int row : {5, 6}) {
    Put(s, row, "A", "SY001");
    Put(s, row, "B", "10");
  }
  Put(s, 5, "I", 10);
  Put(s, 6, "I", 12);
  // The rectangle is zero-based rows 4–5 in column 8, that is I5:I6. Unlocked amounts for the same
  // source in A and month in B must agree.
  s.SetLocked({4, 8, 5, 8}, false);  // the emission amount is typed on these rows
  CheckResult r = CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap));
  EXPECT_EQ(r.message, "请核查废气、废水排放量填写是否正确(第 [5]、6 行不一致)！");
  // Zero-based row 5 is the second of the two rows.
  EXPECT_EQ(r.row, 5);
  Put(s, 6, "I", 10);
  EXPECT_TRUE(CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap)).ok);
  // The same source record twice in one month.
  Put(s, 5, "AB", R"({"唯一编号":"U1"})");
  Put(s, 6, "AB", R"({"唯一编号":"U1"})");
  r = CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap));
  EXPECT_EQ(r.message, "第 6 行，税源信息有重复！");
  // Method 4 needs one of the coefficients.
  Put(s, 6, "AB", R"({"唯一编号":"U2"})");
  // Method code 4 in H requires one of the coefficient columns, so N is filled below to meet it.
  Put(s, 6, "H", "4|产排污系数");
  r = CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap));
  EXPECT_EQ(r.message, "第 6 行，“产污系数及排污系数”必须填写一项！");
  // A locked amount (computed) is not compared.
  s.SetLocked({4, 8, 5, 8}, true);
  Put(s, 6, "I", 12);
  Put(s, 6, "AB", "");
  Put(s, 6, "N", 0.5);
  EXPECT_TRUE(CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap)).ok);
  s.SetLocked({4, 8, 5, 8}, false);
  Put(s, 6, "I", 10);
  Put(s, 6, "AB", R"({"唯一编号":"U2"})");
  Put(s, 5, "H", "1|自动监测");
  // Under method 1 in H, these values in J and K must trigger the automatic-monitoring
  // concentration message.
  Put(s, 5, "J", 3);
  Put(s, 5, "K", 2);
  r = CheckWorkbook(book, Context("大气、水污染物计算", check, kAirWaterMap));
  EXPECT_EQ(r.message, "第 5 行，“自动监测实测浓度非零，最高浓度或月均浓度只能大于零”！");
}

TEST(WorkbookCheckTest, RelatedPartyBlocksAndFormAnswers) {
  const Json check{{"企业年度关联业务往来报告表填报表单", {{"rowb", 4}, {"checkcol", {1}}}},
                   {"G102000有形资产所有权交易表", {{"rowb", 6}, {"checkcol", {4}}}},
                   {"G000000报告企业信息表", {{"rowb", 3}, {"checkcol", {5}}}}};
  sheet::Workbook book;
  sheet::Sheet& form = *book.AddSheet("企业年度关联业务往来报告表填报表单");
  Put(form, 4, "A", "G102000有形资产所有权交易表");
  Put(form, 4, "C", "Y|是");
  Put(form, 5, "A", "G000000报告企业信息表");
  Put(form, 5, "C", "Y|是");
  sheet::Sheet& table = *book.AddSheet("G102000有形资产所有权交易表");
  sheet::Sheet& info = *book.AddSheet("G000000报告企业信息表");
  // E16 and P17 both answer yes, which the info sheet rules forbid together.
  Put(info, 16, "E", "1|是");
  Put(info, 17, "P", "1|是");
  // Each of these rows fills one of the lists the info sheet requires.
  for (int r : {22, 27, 32}) Put(info, r, "B", "x");
  Put(table, 6, "D", "甲公司");
  Put(table, 6, "F", 10);
  // Row 13 lies in a second block, and duplicates count only within one block.
  Put(table, 13, "D", "甲公司");  // block _2: not a duplicate
  Put(table, 13, "F", 10);
  const std::string title = "企业年度关联业务往来报告表";
  CheckResult r = CheckWorkbook(book, Context(title, check));
  EXPECT_EQ(r.message,
            "G000000报告企业信息表\r\n当“119企业集团最终控股企业”栏选“是”时，“122被指定为国别"
            "报告的报送企业”栏应选“否”！");
  // The failing check also rewrites P17 to the "no" answer, which is why the second run passes
  // without any Put.
  EXPECT_EQ(info.DisplayText(16, 15), "0|否");
  EXPECT_EQ(r.sheet, 2);
  r = CheckWorkbook(book, Context(title, check));
  EXPECT_TRUE(r.ok) << r.message;
  Put(table, 7, "D", "甲公司");  // same block: a duplicate
  r = CheckWorkbook(book, Context(title, check));
  EXPECT_EQ(r.message, "G102000有形资产所有权交易表\r\n【关联方名称】 第 6、7 行 重复");
  // A table marked N is not checked.
  Put(form, 4, "C", "N|否");
  EXPECT_TRUE(CheckWorkbook(book, Context(title, check)).ok);
  Put(form, 4, "C", "Y|是");
  Put(table, 7, "D", "乙公司");
  // Rows 6–10 hold the first five parties, so an amount in row 11 fails while row 8 is still
  // empty.
  Put(table, 11, "F", 5);  // other parties before the first five are complete
  r = CheckWorkbook(book, Context(title, check));
  EXPECT_EQ(r.message,
            "G102000有形资产所有权交易表\r\n第 11 行 6（F） 列，请先将前5位关联方信息填写完整，"
            "再填写其它关联方金额！");
}

TEST(WorkbookCheckTest, VehicleTaxReliefFailureKeepsTheFirstRow) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("代扣代缴车船税申报表模板");
  for (int row : {3, 4}) {
    Put(s, row, "E", "x");
    Put(s, row, "K", "y");
    Put(s, row, "AD", 5);
  }
  const CheckResult r = CheckWorkbook(
      book, Context("代收代缴车船税", {{"代扣代缴车船税申报表模板",
                                        {{"rowb", 3}, {"checkcol", {5, 11}}, {"rowneed", 1}}}}));
  EXPECT_EQ(r.message, "第 3 行 32（AF） 列，请选择减免性质！");
  // Both rows lack the relief nature, and the first one, zero-based row 2, is reported.
  EXPECT_EQ(r.row, 2);
}

TEST(WorkbookCheckTest, StampDatesWithinThePeriod) {
  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("印花税税源信息采集表");
  Put(s, 8, "A", "1");
  Put(s, 8, "J", "2026-09-30");
  const CheckResult r = CheckWorkbook(
      book, Context("印花税税源信息采集模板",
                    {{"印花税税源信息采集表", {{"rowb", 8}, {"checkcol", {1}}}}}, kStampMap));
  // The period bounds come from sssq_q and sssq_z set in Context.
  EXPECT_EQ(r.message, "应纳税凭证书立日期(2026-09-30)必须在属期(2026-10-01至2026-12-31)之内！");
}

TEST(WorkbookCheckTest, TransactionTableTotals) {
  const std::string caption = "G108000关联劳务表";
  const Json check{{caption, {{"rowb", 6}, {"checkcol", {4}}}}};
  struct Case {
    std::vector<std::pair<int, double>> f;  // row -> column F
    std::string expected;
  };
  // Rows 6–10 hold five parties, row 11 the others, and row 12 the income subtotal with row 19.
  // Row 20 is the income total and must not be less than rows 12 plus 19: 14 fails against 15, and
  // 15 passes. Row 35 does the same for payments, against row 27 in the case shown. A total with
  // nothing above it fails.
  const std::vector<Case> cases = {
      {{{20, 5}}, "第 20 行 6（F） 列，请先填写境外或境内关联劳务收入或支付信息！"},
      {{{35, 5}}, "第 35 行 6（F） 列，请先填写境外或境内关联劳务收入或支付信息！"},
      {{{12, 10}, {19, 5}, {20, 14}},
       "第 20 行 6（F） 列，境内外关联和非关联劳务收入合计不得小于上面的合计！"},
      {{{12, 10}, {19, 5}, {20, 15}}, ""},
      {{{27, 3}, {35, 2}},
       "第 35 行 6（F） 列，境内外关联和非关联劳务支付合计不得小于上面的合计！"},
      {{{6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 2}, {12, 7}, {20, 7}}, ""},
      {{{6, 1}, {11, 2}, {12, 3}, {20, 3}},
       "第 11 行 6（F） 列，请先将前5位关联方信息填写完整，再填写其它关联方金额！"},
  };
  for (const Case& c : cases) {
    sheet::Workbook book;
    sheet::Sheet& form = *book.AddSheet("企业年度关联业务往来报告表填报表单");
    Put(form, 4, "A", "G108000关联劳务表");
    Put(form, 4, "C", "Y|是");
    sheet::Sheet& s = *book.AddSheet(caption);
    // D, the checkcol column, is never filled, yet these rules still report rows, so they read
    // fixed rows.
    for (const auto& [row, value] : c.f) Put(s, row, "F", value);
    const CheckResult r = CheckWorkbook(book, Context("企业年度关联业务往来报告表", check));
    EXPECT_EQ(r.ok, c.expected.empty()) << r.message;
    if (!c.expected.empty()) {
      EXPECT_EQ(r.message, c.expected);
    }
  }
}

TEST(WorkbookCheckTest, RelatedPartySummaryAndInvestmentSheets) {
  const std::string title = "企业年度关联业务往来报告表";
  sheet::Workbook book;
  sheet::Sheet& form = *book.AddSheet("企业年度关联业务往来报告表填报表单");
  Put(form, 4, "A", "G109000权益性投资表");
  Put(form, 4, "C", "Y|是");
  Put(form, 5, "A", "G100000中华人民共和国企业年度关联业务往来汇总表");
  Put(form, 5, "C", "Y|是");
  sheet::Sheet& invest = *book.AddSheet("G109000权益性投资表");
  sheet::Sheet& summary = *book.AddSheet("G100000中华人民共和国企业年度关联业务往来汇总表");
  sheet::Sheet& info = *book.AddSheet("G000000报告企业信息表");
  // Both answers are "no", so the E16/P17 rule does not fire here.
  Put(info, 16, "E", "0|否");
  Put(info, 17, "P", "0|否");
  const Json check{
      {"G109000权益性投资表", {{"rowb", 4}, {"checkcol", {2}}}},
      {"G100000中华人民共和国企业年度关联业务往来汇总表", {{"rowb", 4}, {"checkcol", {2}}}}};
  CheckResult r = CheckWorkbook(book, Context(title, check));
  EXPECT_EQ(r.message, "G109000权益性投资表\r\n“实收资本（股本）金额”不得全为0！");
  Put(invest, 18, "E", 100);
  r = CheckWorkbook(book, Context(title, check));
  // The next failure is at zero-based row 19, column 2, which is C20 of the summary table. C20 and
  // F20 together clear it.
  EXPECT_EQ(r.row, 19);
  EXPECT_EQ(r.col, 2);
  EXPECT_NE(r.message.find("均不得为零！"), std::string::npos) << r.message;
  Put(summary, 20, "C", 1);
  Put(summary, 20, "F", 2);
  EXPECT_TRUE(CheckWorkbook(book, Context(title, check)).ok);
  // The G000000 lists need one row each.
  const Json info_check{{"G000000报告企业信息表", {{"rowb", 3}, {"checkcol", {5}}}}};
  Put(form, 6, "A", "G000000报告企业信息表");
  Put(form, 6, "C", "Y|是");
  // Only the info sheet is configured now, and the form lists it with "Y", so its list rules run.
  r = CheckWorkbook(book, Context(title, info_check));
  EXPECT_EQ(r.message, "“200企业内部部门信息”至少填报一行数据！");
  Put(info, 23, "B", "财务部");
  Put(info, 28, "B", "张三");
  r = CheckWorkbook(book, Context(title, info_check));
  EXPECT_EQ(r.message, "“400企业股东信息（前五位）”至少填报一行数据！");
  // The 400 list is reported at zero-based row 30.
  EXPECT_EQ(r.row, 30);
}

TEST(WorkbookCheckTest, EnvironmentalAndEntrustedRowRules) {
  struct Case {
    std::string title, caption;
    const char* map;
    std::vector<std::pair<std::string, std::string>> cells;  // "A5" -> text
    std::string expected;
  };
  // A relief code in L requires J to be more than 0. With F3 set to "Y", a row with a longitude in
  // E needs a latitude in F. The entrusted dates in L and M must lie within the header period in
  // B4 and E4.
  const std::vector<Case> cases = {
      {"固废计算",
       "固废",
       kSolidWasteMap,
       {{"A5", "S1"}, {"B5", "10"}, {"L5", "0001|减免"}},
       "第 5 行 10（J） "
       "列，当录入了减免性质代码和项目名称时，本月固体废物的综合利用量必须大于‘0’！"},
      {"固废计算",
       "固废",
       kSolidWasteMap,
       {{"A5", "S1"}, {"B5", "10"}, {"L5", "0001|减免"}, {"J5", "3"}},
       ""},
      {"环保税税源采集模板",
       "环保税基础信息采集",
       kEnvSourcesMap,
       {{"F3", "Y"}, {"A7", "S1"}, {"B7", "P1"}, {"E7", "120.1"}},
       "第 7 行 6（F） 列，请输入排放口坐标－纬度！"},
      {"环保税税源采集模板", "环保税基础信息采集", kEnvSourcesMap, {{"A7", "S1"}}, ""},
      {"委托代征",
       "委托代征明细报告表",
       kEntrustedMap,
       {{"B4", "2026-10-01"}, {"E4", "2026-12-31"}, {"A9", "X"}, {"L9", "2026-09-01"}},
       "实际属期(2026-09-01)必须在表头属期(2026-10-01)之内！"},
      {"委托代征",
       "委托代征明细报告表",
       kEntrustedMap,
       {{"B4", "2026-10-01"}, {"E4", "2026-12-31"}, {"A9", "X"}, {"M9", "2027-01-01"}},
       "实际属期(2027-01-01)必须在表头属期(2026-12-31)之内！"},
  };
  for (const Case& c : cases) {
    sheet::Workbook book;
    sheet::Sheet& s = *book.AddSheet(c.caption);
    for (const auto& [address, text] : c.cells) {
      int row = 0, col = 0;
      ASSERT_TRUE(sheet::ParseCellName(address, &row, &col));
      double number = 0;
      // Text that parses as a number and has no '-' is stored as a number, so dates stay text.
      if (base::ParseNumber(text, &number) && text.find('-') == std::string::npos)
        s.SetNumber(row, col, number);
      else
        s.SetText(row, col, text);
    }
    // rowb depends on the caption: 7 for the environmental sheet, 9 for the entrusted sheet, 5 for
    // the others.
    const int rowb = c.caption == "环保税基础信息采集"   ? 7
                     : c.caption == "委托代征明细报告表" ? 9
                                                         : 5;
    const CheckResult r = CheckWorkbook(
        book, Context(c.title, {{c.caption, {{"rowb", rowb}, {"checkcol", {1}}}}}, c.map));
    EXPECT_EQ(r.ok, c.expected.empty()) << c.title << " " << r.message;
    if (!c.expected.empty()) {
      EXPECT_EQ(r.message, c.expected) << c.title;
    }
  }
}

}  // namespace
}  // namespace mbtq::workbook
