/*
 * Tests the cell rules each workbook template carries, using RulesFixture. OpenWithRules loads a
 * template and its rules. A case fills its inputs with Preset, enters the triggering cell with
 * Type, then reads results with At (A1 notation) or DisplayText and Find (numbered rows). runs_
 * records each (row, column) a rule ran for, and Messages and LastMessage collect the warnings.
 * host_ counts detaches and keeps the cells that were selected. Numbered rows start at 0, so row 2
 * is A1 row "3".
 */
#include "core/workbook/rules/cell_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/db/database.h"
#include "core/workbook/address/cell_values.h"
#include "rules_fixture.h"

namespace mbtq::workbook {
namespace {

using Runs = std::vector<std::pair<int, int>>;

class CellRulesTest : public test::RulesFixture {};

// H is F × G × 50: row 2 gives 2 × 3 × 50 = 300 and row 4 gives 4 × 3 × 50 = 600. Only the six
// typed cells run; the H cells the rules write add no entries.
TEST_F(CellRulesTest, AChangeRunsItsCellsRowByRowAndTheRulesOwnWritesRunNone) {
  OpenWithRules("jypfxfs");
  const int f = ColOf("F");
  const int g = ColOf("G");
  // A paste of three rows into F:G, one batch.
  workbook_->BeginBatch();
  for (int row = 2; row <= 4; ++row) {
    Active().SetText(row, f, std::to_string(row));
    Active().SetText(row, g, "3");
  }
  workbook_->EndBatch();
  EXPECT_EQ(runs_, (Runs{{2, f}, {2, g}, {3, f}, {3, g}, {4, f}, {4, g}}));
  EXPECT_DOUBLE_EQ(Active().Find(2, ColOf("H"))->number, 300);
  EXPECT_DOUBLE_EQ(Active().Find(4, ColOf("H"))->number, 600);
  EXPECT_EQ(host_.detached, 0);

  struct Case {
    sheet::Range rect;
    size_t runs;
  };
  // Ranges are {top, left, bottom, right}. Columns 0 through 200 are 201 cells, the widest span
  // that still runs, and one more column runs none. The whole-column case runs rows 2 to 4 only. A
  // negative top runs nothing.
  const Case cases[] = {
      {{2, 0, 2, 200}, 201},                // right - left = 200 runs
      {{2, 0, 2, 201}, 0},                  // one column more runs nothing
      {{2, f, sheet::kMaxRows - 1, f}, 3},  // a whole column stops at the last used row
      {{-1, f, 3, f}, 0},                   // nothing outside the sheet
  };
  for (const Case& c : cases) {
    runs_.clear();
    rules_->RunRect(c.rect);
    EXPECT_EQ(runs_.size(), c.runs) << c.rect.left << ".." << c.rect.right;
  }
  // Rows above the first data row are never touched.
  const std::string heading = At("H2");
  Type("F2", "5");
  EXPECT_EQ(At("H2"), heading);
}

TEST_F(CellRulesTest, CigaretteSalesAmountIsQuantityTimesFiftyTimesPrice) {
  OpenWithRules("jypfxfs");
  struct Case {
    const char* f;
    const char* g;
    double h;
  };
  // 1.5 × 2.25 × 50 = 168.75. F that is not a number, or is empty, counts as 0, and H is always
  // stored as a number.
  const Case cases[] = {{"2", "3", 300}, {"abc", "3", 0}, {"1.5", "2.25", 168.75}, {"", "4", 0}};
  int row = 2;
  for (const Case& c : cases) {
    Preset(row, ColOf("F"), c.f);
    Type(row, ColOf("G"), c.g);
    const sheet::Cell* h = Active().Find(row, ColOf("H"));
    ASSERT_NE(h, nullptr) << c.f;
    EXPECT_EQ(h->type, sheet::CellType::kNumber) << c.f;
    EXPECT_DOUBLE_EQ(h->number, c.h) << c.f;
    ++row;
  }
}

TEST_F(CellRulesTest, VehicleTaxWithholdingMonthsAndAmounts) {
  OpenWithRules("WSBS168");
  struct Case {
    const char* x;
    const char* y;
    const char* ac;
    const char* aj;
    const char* am;
    const char* message;
  };
  // AA 1 and AB 360; AC, AJ and AM start at "7".
  const Case cases[] = {
      {"2024-01-01", "2024-12-31", "360", "360", "360", ""},
      {"2024-03-15", "2024-03-31", "360", "30", "30", ""},
      {"2024-01-31", "2024-03-01", "360", "30", "30", ""},  // 30 days: no whole month yet
      {"2024-01-01", "2024-03-01", "360", "60", "60", ""},
      {"2024-12-31", "2024-01-01", "7", "7", "7", "属期止不能小于属期起！"},
      {"2024-01-01", "年底", "", "", "", ""},
  };
  int row = 2;
  for (const Case& c : cases) {
    // Messages gathers across cases, so each case counts only the growth since it began.
    const size_t before = Messages().size();
    // With AA 1 and AB 360, the results fit 30 for each counted month: a full year gives 360, a
    // March half-month gives 30 and January to March 1 gives 60. The reversed dates keep the
    // preset 7s and warn once. A Y that is not a date empties AC, AJ and AM. AL reads "0" in every
    // case.
    for (const char* col : {"AC", "AJ", "AM"}) Preset(row, ColOf(col), "7");
    Preset(row, ColOf("AA"), "1");
    Preset(row, ColOf("AB"), "360");
    Preset(row, ColOf("X"), c.x);
    Type(row, ColOf("Y"), c.y);
    const std::string r = std::to_string(row + 1);
    EXPECT_EQ(At("AC" + r), c.ac) << c.x << " " << c.y;
    EXPECT_EQ(At("AJ" + r), c.aj) << c.x << " " << c.y;
    EXPECT_EQ(At("AM" + r), c.am) << c.x << " " << c.y;
    EXPECT_EQ(At("AL" + r), "0") << c.x << " " << c.y;
    EXPECT_EQ(Messages().size() - before, c.message[0] ? 1u : 0u) << c.x << " " << c.y;
    if (c.message[0]) {
      EXPECT_EQ(LastMessage(), c.message);
    }
    ++row;
  }
  // Relief and paid amounts come off: 12 months of 2 × 180 less 10 relief, less 50 paid.
  Preset("X20", "2024-01-01");
  Preset("Y20", "2024-12-31");
  Preset("AA20", "2");
  Preset("AB20", "180");
  Preset("AD20", "10");
  Type("AK20", "50.5");
  EXPECT_EQ(At("AC20"), "360");
  EXPECT_EQ(At("AJ20"), "350");
  EXPECT_EQ(At("AM20"), "299.5");
}

// Which check runs depends on the code before "|" in column D. Failures only add a message; E
// keeps the typed text in every case. A 15-digit identity number passes.
TEST_F(CellRulesTest, IdentityNumbersAndCodesOnlyWarn) {
  OpenWithRules("WSBS168");
  struct Case {
    const char* type;
    const char* number;
    const char* message;  // "" passes
  };
  const std::string id = "请输入正确的18位身份证号！";
  const std::string org = "请输入正确的9位组织机构代码！";
  const Case cases[] = {
      {"201|居民身份证", "11010519491231002X", ""},
      {"201|居民身份证", "11010519491231002x", ""},
      {"201|居民身份证", "110105491231002", ""},      // widened to 11010519491231002X
      {"201|居民身份证", "110105194912310021", "1"},  // wrong check character
      {"201|居民身份证", "110105209912310029", "1"},  // born in 2099 (check character fits)
      {"201|居民身份证", "1101051949123100", "1"},    // 16 characters
      {"201|居民身份证", "110105194913310021", "1"},  // month 13 (check character fits)
      {"101|组织机构代码", "MA27XK3L5", ""},
      {"101|组织机构代码", "MA27XK3L5D", "2"},  // ten characters: the whole text must be nine
      {"101|组织机构代码", "MA27-XK3L", "2"},
      {"299|其他", "anything", ""},
  };
  int row = 2;
  for (const Case& c : cases) {
    const size_t before = Messages().size();
    Preset(row, ColOf("D"), c.type);
    Type(row, ColOf("E"), c.number);
    // The message field is a code: '1' expects the identity warning, '2' the organisation-code
    // warning, and empty expects none.
    const std::string expected = c.message[0] == '1' ? id : c.message[0] == '2' ? org : "";
    EXPECT_EQ(Messages().size() - before, expected.empty() ? 0u : 1u) << c.number;
    if (!expected.empty()) {
      EXPECT_EQ(LastMessage(), expected) << c.number;
    }
    EXPECT_EQ(Active().DisplayText(row, ColOf("E")), c.number) << "the text stays";
    ++row;
  }
  // The vehicle identification code: 17 characters with a capital letter and a digit.
  const std::string vin = "请输入正确的17位车辆识别代码！";
  // A lower-case code fails even though its upper-case form passes. Sixteen characters fail, and
  // so do codes lacking a capital letter or a digit.
  const std::pair<const char*, bool> vins[] = {{"LSVAU2180N2183294", true},
                                               {"12345678901234567", false},
                                               {"LSVAUXXXXNXXXXXXX", false},
                                               {"LSVAU2180N218329", false},
                                               {"lsvau2180n2183294", false}};
  for (const auto& [code, ok] : vins) {
    const size_t before = Messages().size();
    Type(row++, ColOf("K"), code);
    EXPECT_EQ(Messages().size() - before, ok ? 0u : 1u) << code;
    if (!ok) {
      EXPECT_EQ(LastMessage(), vin);
    }
  }
}

// The test takes the first per-vehicle (辆) and per-tonne (吨) items from the shipped code table.
// Entering V fills Z with the unit code, AB with SL_1, and AA with 1 for a vehicle or R's tonnage
// (12.5) for a tonne. V accepts "code|name" or a bare code.
TEST_F(CellRulesTest, VehicleTaxSubItemFillsUnitCountAndRateButNoAmounts) {
  OpenWithRules("WSBS168");
  db::Dataset* items = db::qryCodeA();
  ASSERT_TRUE(items && items->Active());
  // One item counted per vehicle and one per tonne, from the shipped code table.
  std::string per_vehicle;
  std::string per_tonne;
  for (const db::Row& row : items->AllRecords()) {
    const std::string unit = db::ValueText(row[items->FieldIndex("JLDWMC")]);
    const std::string code = db::ValueText(row[items->FieldIndex("ZSPM_DM")]);
    if (unit == "辆" && per_vehicle.empty()) per_vehicle = code;
    if (unit == "吨" && per_tonne.empty()) per_tonne = code;
  }
  ASSERT_FALSE(per_vehicle.empty());
  ASSERT_FALSE(per_tonne.empty());
  Preset("AC3", "7");
  Preset("R3", "12.5");
  Type("V3", per_vehicle + "|名称");
  // Filtering the table to the chosen item makes FieldText read that item's row for the expected
  // values.
  items->SetFilter(db::Filter("ZSPM_DM", per_vehicle));
  items->SetFiltered(true);
  EXPECT_EQ(At("Z3"), items->FieldText("JLDW_DM"));
  EXPECT_EQ(At("AA3"), "1");
  EXPECT_EQ(At("AB3"), items->FieldText("SL_1"));
  EXPECT_EQ(At("AC3"), "7") << "amounts wait for X, Y, AA, AB, AD or AK";
  Type("V3", per_tonne);
  EXPECT_EQ(At("AA3"), "12.5");
  // An unknown item changes nothing.
  Type("V3", "nothing");
  EXPECT_EQ(At("AA3"), "12.5");
}

TEST_F(CellRulesTest, WithholdingReportEmptiesDependentCodesAndComputesTax) {
  OpenWithRules("sb_dkdj");
  Preset("E2", "101|项目");
  Preset("L2", "0.03");
  Type("D2", "10101|增值税");
  EXPECT_EQ(At("E2"), "");
  Preset("E2", "101|项目");
  Type("E2", "102|品目");
  EXPECT_EQ(At("L2"), "");
  Preset("I2", "1000.555");
  Preset("K2", "5");
  Type("L2", "0.03");
  EXPECT_EQ(At("M2"), "30.02");  // 30.01665
  EXPECT_EQ(At("N2"), "25.02");  // 25.01665
  Type("I2", "abc");
  EXPECT_EQ(At("M2"), "0");
  EXPECT_EQ(At("N2"), "-5");
  // A pasted row keeps the codes pasted with it.
  workbook_->BeginBatch();
  Active().SetText(2, ColOf("D"), "10101|增值税");
  Active().SetText(2, ColOf("E"), "101|项目");
  workbook_->EndBatch();
  EXPECT_EQ(At("E3"), "101|项目");
}

// Columns are found by heading text. A ten-character code holding nine valid characters in a row
// passes here, though it warns on the vehicle tax sheet. The count of 1 after the 15-digit
// identity number shows only the earlier code warning was added.
TEST_F(CellRulesTest, EntrustedCollectionContainsCheckAndTax) {
  OpenWithRules("wtdz");
  const int type = ColumnIndexOf("证件类型");
  const int number = ColumnIndexOf("证件号码");
  ASSERT_GE(number, 0);
  Preset(8, type, "101|组织机构代码");
  Type(8, number, "MA27XK3L5D");  // ten characters holding nine in a row
  EXPECT_TRUE(Messages().empty());
  Type(8, number, "MA27-XK3L");
  EXPECT_EQ(LastMessage(), "请输入正确的9位组织机构代码！");
  Preset(8, type, "201|居民身份证");
  Type(8, number, "110105491231002");
  EXPECT_EQ(Messages().size(), 1u);

  Preset(8, ColumnIndexOf("征收品目"), "101|品目");
  Type(8, ColumnIndexOf("征收项目"), "10101|增值税");
  EXPECT_EQ(Active().DisplayText(8, ColumnIndexOf("征收品目")), "");
  Preset(8, ColumnIndexOf("税率或税额"), "0.03");
  Type(8, ColumnIndexOf("征收品目"), "101|品目");
  EXPECT_EQ(Active().DisplayText(8, ColumnIndexOf("税率或税额")), "");

  // 应纳税额 is 1000 × 0.03 = 30. 应代征税额 is 30 − 2.5 − 0 = 27.5, since the reduction "x" counts as 0.
  Preset(8, ColumnIndexOf("计税依据"), "1000");
  Preset(8, ColumnIndexOf("减免税额"), "2.5");
  Preset(8, ColumnIndexOf("增值税小规模纳税人减征额"), "x");
  Type(8, ColumnIndexOf("税率或税额"), "0.03");
  EXPECT_EQ(Active().DisplayText(8, ColumnIndexOf("应纳税额")), "30");
  EXPECT_EQ(Active().DisplayText(8, ColumnIndexOf("应代征税额")), "27.5");
  // Row 8 is a heading row.
  const std::string heading = Active().DisplayText(7, ColumnIndexOf("应纳税额"));
  Type(7, ColumnIndexOf("税率或税额"), "0.03");
  EXPECT_EQ(Active().DisplayText(7, ColumnIndexOf("应纳税额")), heading);
}

// The start date is the first day of the month after acquisition: 2024-12-15 gives 2025-01-01, and
// the leap day 2024/02/29 (with slashes) gives 2024-03-01. Text that is not a date leaves "kept".
// The unit tax is read from the first record of the code table by region and grade; an unknown
// grade empties it.
TEST_F(CellRulesTest, LandObligationStartAndGradeUnitTax) {
  OpenWithRules("cztdsyssycj");
  const int acquired = ColumnIndexOf("土地取得时间");
  const int start = ColumnIndexOf("有效期起");
  struct Case {
    const char* text;
    const char* start;
  };
  const Case cases[] = {{"2024-12-15", "2025-01-01"},
                        {"2024-01-31", "2024-02-01"},
                        {"2024/02/29", "2024-03-01"},
                        {"不是日期", "kept"}};
  for (const Case& c : cases) {
    Preset(5, start, "kept");
    Type(5, acquired, c.text);
    EXPECT_EQ(Active().DisplayText(5, start), c.start) << c.text;
  }
  db::Dataset* grades = db::qryCodeA();
  ASSERT_TRUE(grades && grades->Active() && grades->RecordCount() > 0);
  grades->First();
  const std::string region = grades->FieldText("XZQHSZ_DM");
  const std::string grade = grades->FieldText("TDDJ_DM");
  double dwse = 0;
  ASSERT_TRUE(base::ParseNumber(grades->FieldText("DWSE"), &dwse));
  const int rate = ColumnIndexOf("税额标准");
  Preset(5, ColumnIndexOf("土地坐落地址（行政区划）"), region);
  Type(5, ColumnIndexOf("土地等级"), grade + "|等级");
  const sheet::Cell* cell = Active().Find(5, rate);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->type, sheet::CellType::kNumber);
  EXPECT_DOUBLE_EQ(cell->number, dwse);
  Type(5, ColumnIndexOf("土地等级"), "no-such-grade");
  EXPECT_EQ(Active().DisplayText(5, rate), "");
}

TEST_F(CellRulesTest, VehicleAndVesselPatternsAndUnitTax) {
  OpenWithRules("ccssyxxcj", "ccssyxxcj_clxxcj");
  const int plate = ColumnIndexOf("车牌号码");
  const int vin = ColumnIndexOf("车辆识别代码（车架号）");
  struct Case {
    int col;
    const char* text;
    bool ok;
  };
  // A plate needs the province character, a letter and five more characters, so "浙A1234" fails and
  // "AA12345" fails.
  const Case cases[] = {
      {plate, "浙A12345", true},          {plate, "浙AD12345", true},
      {plate, "浙A1234", false},          {plate, "AA12345", false},
      {plate, "浙A1234学", true},         {vin, "LSVAU2180N2183294", true},
      {vin, "LSVAU2180N218329I", false},   // I is never used
      {vin, "LSVAU2180N218329４", false},  // a full-width digit is no \d
      {vin, "LSVAU2180N21832", false},
  };
  int row = 2;
  for (const Case& c : cases) {
    const size_t before = Messages().size();
    Type(row++, c.col, c.text);
    EXPECT_EQ(Messages().size() - before, c.ok ? 0u : 1u) << c.text;
  }
  const int kind = ColumnIndexOf("车辆类型");
  const int unit_tax = ColumnIndexOf("单位税额");
  const int hidden = ColumnIndexOf("隐藏列");
  // The hidden column is shown first, so the test can see the rule hide it again.
  Active().SetColumnHidden(hidden, hidden, false);
  Type(2, kind, "101140102|乘用车");
  EXPECT_EQ(Active().DisplayText(2, unit_tax), "300");
  EXPECT_FALSE(Active().DisplayText(2, hidden).empty());
  EXPECT_TRUE(Active().IsColumnHidden(hidden));
  // No rate: the lookup's text, the cell selected, the dependent cells kept, three log lines.
  Active().SetColumnHidden(hidden, hidden, false);
  Type(2, kind, "999999999|无");
  EXPECT_EQ(LastMessage(), "未获取到对应税额！");
  EXPECT_EQ(host_.selected.back(), std::make_pair(2, kind));
  EXPECT_EQ(Active().DisplayText(2, unit_tax), "300");
  EXPECT_FALSE(Active().IsColumnHidden(hidden));
  EXPECT_NE(Log().find("====未找到单位税额===="), std::string::npos);
  Type(2, kind, "");
  EXPECT_EQ(Active().DisplayText(2, unit_tax), "");
  EXPECT_EQ(Active().DisplayText(2, hidden), "");
  EXPECT_TRUE(Active().IsColumnHidden(hidden));

  // A 13-character vessel number passes and 12 characters warn. A failed vessel lookup shows the
  // same message, but only the log text after log_before is searched, and it must not gain the
  // marker.
  OpenWithRules("ccssyxxcj", "ccssyxxcj_cbxxcj");
  const int ship = ColumnIndexOf("船舶识别号");
  const size_t before = Messages().size();
  Type(2, ship, "CN12345678901");
  EXPECT_EQ(Messages().size(), before);
  Type(3, ship, "CN1234567890");
  EXPECT_EQ(LastMessage(), "注意：当前录入的船舶识别号不是标准的13位，请检查是否正确！");
  const std::string log_before = Log();
  Type(2, ColumnIndexOf("船舶种类"), "999999999|无");
  EXPECT_EQ(LastMessage(), "未获取到对应税额！");
  EXPECT_EQ(Log().find("====未找到单位税额====", log_before.size()), std::string::npos);
}

// Dropping the code table makes the rule's lookup fail. The message must start with the hotline
// text and carry more after it. Nothing stays detached, the batch is closed, and the next entry
// runs exactly one rule.
TEST_F(CellRulesTest, AFailingRuleEndsTheBatchAndReattachesWithTheHotline) {
  OpenWithRules("ccssyxxcj", "ccssyxxcj_clxxcj");
  Exec("DROP TABLE DM_GY_ZSPM");
  Type(2, ColumnIndexOf("车辆类型"), "101140102|乘用车");
  EXPECT_EQ(LastMessage().rfind("系统异常，请联系客服热线4000-000000！", 0), 0u) << LastMessage();
  EXPECT_GT(LastMessage().size(), std::string("系统异常，请联系客服热线4000-000000！").size());
  EXPECT_EQ(host_.detached, 0);
  EXPECT_FALSE(workbook_->InBatch());
  // The next change runs again.
  runs_.clear();
  Type(3, ColumnIndexOf("车牌号码"), "浙A12345");
  EXPECT_EQ(runs_.size(), 1u);
}

}  // namespace
}  // namespace mbtq::workbook
