/*
 * Exercises the cell rules of the environmental sheets by typing cells through EnvCellChanged and
 * reading the recalculated row. It covers air and water tax, unit scaling, reliefs, noise bands,
 * solid waste, sampling and the basic-information cascade. Each case refills row 5 from a demo
 * source, and Put stages inputs without running any rule. One test goes through CellRules to see
 * the message and selection the window gets, and the last shows that other templates are refused.
 */
#include "core/workbook/env/env_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/workbook/rules/cell_rules.h"
#include "env_fixture.h"
#include "rules_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;

class EnvRulesTest : public test::EnvFixture {};

TEST_F(EnvRulesTest, AirAndWaterEmissionsGiveEquivalentsAndTax) {
  auto book = OpenSheet("hbsdqsjsb");
  struct Case {
    const char* source;
    const char* volume;
    const char* concentration;
    const char* amount;
    const char* units;  // "" when not checked
    const char* tax;
  } cases[] = {
      // Air divides by 100; equivalent 0.95 and unit tax 1.2.
      {"HBS330782001", "100", "50", "50", "52.631579", "63.16"},
      // Water divides by 1000; equivalent 0.0005 and unit tax 1.4.
      {"HBS330782003", "1000", "20", "20", "40000", "56000"},
      // This kind of water pollutant is taxed on the volume itself (equivalent 5, 1.4).
      {"HBS330782004", "30", "7", "30", "6", "8.4"},
      // A concentration that is no number counts 0.
      {"HBS330782001", "100", "abc", "0", "0", "0"},
  };
  // Water: 1000 × 20 / 1000 = 20, 20 / 0.0005 = 40000 units, × 1.4 = 56000. The volume-taxed kind:
  // 30 / 5 = 6 units, × 1.4 = 8.4.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.volume + " × " + c.concentration);
    Fill(*book, Source(c.source));
    // The relief is staged before the amount is typed, so the check below shows that the new
    // amount cleared it.
    Put(*book, "S5", "0016064006|x");
    Type(*book, "I5", c.volume);
    Type(*book, "J5", c.concentration);
    EXPECT_EQ(At(*book, "P5"), c.amount);
    EXPECT_EQ(At(*book, "R5"), c.units);
    EXPECT_EQ(At(*book, "U5"), c.tax);
    EXPECT_EQ(At(*book, "X5"), c.tax);
    // The relief has to be chosen again after any new amount.
    EXPECT_EQ(At(*book, "S5"), "");
    EXPECT_EQ(At(*book, "V5"), "0");
    EXPECT_EQ(At(*book, "W5"), "0");
  }
}

TEST_F(EnvRulesTest, CoefficientsAreScaledByTheSourcesUnit) {
  auto book = OpenSheet("hbsdqsjsb");
  struct Case {
    const char* unit;
    const char* base;
    const char* amount;
  } cases[] = {
      {"0211", "2", "1000"}, {"0209", "2000", "1"}, {"0208", "2000000", "1"}, {"", "2", "1"}};
  // Base 2 × 0.5 gives 1 before scaling. Unit 0211 multiplies by 1000, 0209 divides by 1000, 0208
  // divides by a million, and an empty unit leaves the value as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("unit ") + c.unit);
    Json source = Source("HBS330782002");
    source["污染物单位"] = c.unit;
    Fill(*book, source);
    Type(*book, "M5", c.base);
    Type(*book, "O5", "0.5");
    EXPECT_EQ(At(*book, "P5"), c.amount);
  }
  // 产污系数 and 排污系数 empty each other; the one left counts.
  Fill(*book, Source("HBS330782002"));
  // Typing N clears O, and the amount is M × N = 10 × 0.2 = 2; typing O then clears N, giving 10 ×
  // 0.3 = 3.
  Type(*book, "M5", "10");
  Type(*book, "O5", "0.5");
  Type(*book, "N5", "0.2");
  EXPECT_EQ(At(*book, "O5"), "");
  EXPECT_EQ(At(*book, "P5"), "2");
  Type(*book, "O5", "0.3");
  EXPECT_EQ(At(*book, "N5"), "");
  EXPECT_EQ(At(*book, "P5"), "3");
  // Typed amount: equivalent 4 and unit tax 1.2.
  Type(*book, "P5", "8");
  EXPECT_EQ(At(*book, "R5"), "2");
  EXPECT_EQ(At(*book, "U5"), "2.4");
}

TEST_F(EnvRulesTest, EquivalentZeroComputesNoTaxButDropsTheRelief) {
  auto book = OpenSheet("hbsdqsjsb");
  Fill(*book, Source("HBS330782001"));
  Put(*book, "Q5", "0");
  Put(*book, "U5", "7");
  Put(*book, "S5", "0016064006|x");
  Put(*book, "AA5", "label");
  Put(*book, "V5", "3");
  Put(*book, "W5", "2");
  // With Q at 0 no units are computed and U keeps its staged 7, yet the relief cells are still
  // cleared.
  Type(*book, "P5", "40");
  EXPECT_EQ(At(*book, "R5"), "");
  EXPECT_EQ(At(*book, "U5"), "7");
  EXPECT_EQ(At(*book, "S5"), "");
  EXPECT_EQ(At(*book, "AA5"), "");
  EXPECT_EQ(At(*book, "V5"), "0");
  EXPECT_EQ(At(*book, "W5"), "0");
}

TEST_F(EnvRulesTest, ReliefsAreCheckedAgainstTheStandard) {
  auto book = OpenSheet("hbsdqsjsb");
  const std::string over_peak =
      "第5行，根据《财政部税务总局生态环境部关于明确环境保护税应税污染物适用 等有关问题的通知》"
      "（财税（2018）117号）规定：纳税人任何一个排放口排放 应税大气污染物、水污染物的浓度值，以及"
      "没有排放口排放应税大气污染物的浓度值，超过国家和地方规定的污染物排放标准的，依法不予减征"
      "环境保护税。";
  struct Case {
    const char* standard;
    const char* tax;
    const char* average;
    const char* peak;
    const char* relief;
    const char* relieved;  // "" for a refusal
    const char* due;
    std::string message;
    bool selected;
  } cases[] = {
      {"100", "100", "60", "", "0016064006|浓度值低于标准30%", "25", "75", "", false},
      {"100", "100", "80", "", "0016064006|浓度值低于标准30%", "0", "100",
       "第5行，纳税人不应享受低于排放标准浓度(100)幅度的优惠政策。", true},
      {"100", "100", "40", "120", "0016064006|x", "0", "100", over_peak, false},
      {"0", "100", "10", "", "0016064006|x", "0", "100",
       "第5行，标准浓度值为“0”，该污染物不能选择减免。", false},
      // Half of 0.05 is 0.025: halves go to the even cent.
      {"100", "0.05", "10", "", "0016064007|浓度值低于标准50%", "0.03", "0.02", "", false},
      {"100", "100", "49", "", "0016064007|x", "50", "50", "", false},
      {"100", "100", "50", "", "0016064007|x", "0", "100",
       "第5行，纳税人不应享受低于排放标准浓度(100)幅度的优惠政策。", true},
      // Other reliefs relieve the whole tax.
      {"12.345", "80", "99", "", "0099999999|其他", "80", "0", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.relief) + " standard " + c.standard + " average " + c.average);
    Json source = Source("HBS330782001");
    source["大气水标准浓度值"] = c.standard;
    Fill(*book, source);
    Put(*book, "U5", c.tax);
    Put(*book, "X5", c.tax);
    Put(*book, "K5", c.average);
    if (*c.peak) Put(*book, "L5", c.peak);
    const EnvRuleOutcome outcome = Type(*book, "S5", c.relief);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(At(*book, "V5"), c.relieved);
    EXPECT_EQ(At(*book, "X5"), c.due);
    const bool refused = !c.message.empty();
    // A refused relief is emptied from S together with its label in AA.
    EXPECT_EQ(At(*book, "S5"), refused ? "" : c.relief);
    if (refused) {
      EXPECT_EQ(At(*book, "AA5"), "");
    }
    EXPECT_EQ(outcome.select_row, c.selected ? 4 : -1);
    // The selected cell is 0-based (4, 18), which is S5, and it is selected only for the two
    // refusals about the margin below the standard.
    EXPECT_EQ(outcome.select_col, c.selected ? 18 : -1);
  }
  // The label comes from the code sheet; an emptied relief drops it and the tax is due again.
  Fill(*book, Source("HBS330782001"));
  Put(*book, "U5", "10");
  // Here the code sheet gives the label for code 0016064007.
  Type(*book, "S5", "0016064007|x");
  EXPECT_EQ(At(*book, "AA5"), "浓度值低于标准50%，减按50%征收");
  Type(*book, "S5", "");
  EXPECT_EQ(At(*book, "AA5"), "");
  EXPECT_EQ(At(*book, "V5"), "0");
  EXPECT_EQ(At(*book, "X5"), "10");
}

TEST_F(EnvRulesTest, ConcentrationsDropTheReliefAndThePeakOpensItForMethodTwo) {
  auto book = OpenSheet("hbsdqsjsb");
  // HBS330782003 is a method 2 source, so S stays locked until a peak concentration is typed into
  // L.
  Fill(*book, Source("HBS330782003"));  // method 2
  EXPECT_TRUE(LockedAt(*book, "S5"));
  Put(*book, "U5", "9");
  Put(*book, "S5", "0016064006|x");
  Type(*book, "L5", "3");
  EXPECT_FALSE(LockedAt(*book, "S5"));
  // Typing a concentration drops the staged relief, which puts X back to U's 9.
  EXPECT_EQ(At(*book, "S5"), "");
  EXPECT_EQ(At(*book, "X5"), "9");
  uint32_t fill = 0;
  ASSERT_TRUE(Active(*book).FillColor(4, 18, &fill));
  EXPECT_EQ(fill, 0xFFFFFFu);
  // Emptying the peak locks S again and restores the grey fill.
  Type(*book, "L5", "");
  EXPECT_TRUE(LockedAt(*book, "S5"));
  ASSERT_TRUE(Active(*book).FillColor(4, 18, &fill));
  EXPECT_EQ(fill, 0xD9D9D9u);
  // Other methods keep their lock.
  Fill(*book, Source("HBS330782001"));
  Type(*book, "L5", "");
  EXPECT_FALSE(LockedAt(*book, "S5"));
}

TEST_F(EnvRulesTest, ANewSourceNumberEmptiesTheRow) {
  auto book = OpenSheet("hbsdqsjsb");
  Fill(*book, Source("HBS330782001"));
  Type(*book, "I5", "100");
  Type(*book, "J5", "50");
  Type(*book, "A5", "HBS1");
  for (const char* cell : {"C5", "D5", "E5", "F5", "G5", "H5", "M5", "N5", "O5", "P5", "Q5", "R5",
                           "T5", "U5", "V5", "W5", "X5"})
    EXPECT_EQ(At(*book, cell), "") << cell;
  EXPECT_EQ(At(*book, "I5"), "100");
}

TEST_F(EnvRulesTest, NoiseIsTaxedByTheBandAboveTheStandard) {
  auto book = OpenSheet("hbszcjsb");
  const std::string too_low = "超标分贝不能小于1，即监测分贝数必须大于标准值 ";
  struct Case {
    const char* day_standard;
    const char* period;
    const char* decibels;
    const char* short_time;
    const char* two_places;
    const char* band;  // "" when refused
    const char* unit;
    const char* tax;
    std::string message;
  } cases[] = {
      {"60", "1|昼间", "65", "", "", "101214102", "700", "700", ""},
      {"60", "1|昼间", "65", "1|是", "Y|是", "101214102", "700", "700", ""},
      {"60", "1|昼间", "65", "1|是", "", "101214102", "700", "350", ""},
      {"60", "1|昼间", "61", "", "N|否", "101214101", "350", "350", ""},
      {"60", "1|昼间", "76", "", "Y|是", "101214106", "11200", "22400", ""},
      {"60", "1|昼间", "72.5", "", "", "101214104", "2800", "2800", ""},
      {"60", "1|昼间", "60", "", "", "", "", "", too_low + "60"},
      {"60", "1|昼间", "60.5", "", "", "", "", "", too_low + "60"},
      {"60.5", "1|昼间", "65", "", "", "", "", "", too_low + "10000"},
      // Night: the night standard of the source, 55.
      {"60", "2|夜间", "59", "", "", "101214102", "700", "700", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + c.decibels + " dB, standard " + c.day_standard);
    Json source = Source("HBS330782007");
    source["噪声标准值_昼间"] = c.day_standard;
    Fill(*book, source);
    Put(*book, "E5", c.period);
    Put(*book, "G5", c.short_time);
    Put(*book, "H5", c.two_places);
    const EnvRuleOutcome outcome = Type(*book, "F5", c.decibels);
    EXPECT_EQ(outcome.message, c.message);
    // AC5 holds the computed record as JSON; a refused reading leaves it without a band code, and
    // F5 (0-based column 5) is emptied and selected.
    const Json computed = Json::parse(At(*book, "AC5"));
    if (c.message.empty()) {
      EXPECT_EQ(base::MemberText(computed, "zspm_dm"), c.band);
      // Column I (0-based 8) holds the unit tax as a number.
      EXPECT_EQ(Active(*book).Find(4, 8)->number, std::stod(c.unit));
      EXPECT_EQ(At(*book, "J5"), c.tax);
      EXPECT_EQ(At(*book, "M5"), c.tax);
      EXPECT_EQ(At(*book, "K5"), "0.00");
      EXPECT_EQ(At(*book, "L5"), "0.00");
      EXPECT_EQ(At(*book, "F5"), c.decibels);
    } else {
      EXPECT_FALSE(computed.contains("zspm_dm"));
      EXPECT_EQ(At(*book, "F5"), "");
      EXPECT_EQ(outcome.select_row, 4);
      EXPECT_EQ(outcome.select_col, 5);
    }
  }
  // 应补 = 应纳 − 减免 − 已缴; an empty reading or an unknown period changes nothing.
  Fill(*book, Source("HBS330782007"));
  Put(*book, "J5", "700");
  Put(*book, "K5", "100.5");
  Type(*book, "L5", "50");
  // 700 − 100.5 − 50 = 549.5.
  EXPECT_EQ(At(*book, "M5"), "549.5");
  Put(*book, "E5", "3|其他");
  // The unknown period "3|其他" computes nothing and raises no message, so J keeps 700.
  EXPECT_EQ(Type(*book, "F5", "90").message, "");
  EXPECT_EQ(At(*book, "J5"), "700");
  Put(*book, "E5", "1|昼间");
  EXPECT_EQ(Type(*book, "F5", "").message, "");
  EXPECT_EQ(At(*book, "J5"), "700");
}

// As the window runs them: through the cell-change frame, the message after the batch and the
// refused cell selected.
TEST_F(EnvRulesTest, TheCellChangeFrameRunsThem) {
  auto book = OpenSheet("hbszcjsb");
  Json source = Source("HBS330782007");
  source["噪声标准值_昼间"] = "60";
  Fill(*book, source);
  Put(*book, "E5", "1|昼间");
  test::RulesHostFake host;
  CellRules rules(*book, &host, nullptr);
  const std::string caption = Active(*book).caption();
  Put(*book, "F5", "65");
  // The frame takes the 0-based cell and the active sheet's caption; an accepted reading selects
  // nothing.
  rules.ExcelValChanged(4, 5, caption);
  EXPECT_EQ(At(*book, "J5"), "700");
  EXPECT_TRUE(host.selected.empty());
  const size_t shown = Messages().size();
  Put(*book, "F5", "60");
  rules.ExcelValChanged(4, 5, caption);
  EXPECT_EQ(At(*book, "F5"), "");
  ASSERT_EQ(Messages().size(), shown + 1);
  EXPECT_EQ(Messages().back(), "超标分贝不能小于1，即监测分贝数必须大于标准值 60");
  // The refusal shows one message after the batch, selects F5 at 0-based (4, 5), and detaches
  // nothing.
  EXPECT_EQ(host.selected, (std::vector<std::pair<int, int>>{{4, 5}}));
  EXPECT_EQ(host.detached, 0);
}

TEST_F(EnvRulesTest, SolidWasteAmountTaxAndReuse) {
  auto book = OpenSheet("hbsgfjsb");
  Json source = Source("HBS330782006");
  Fill(*book, source);
  Put(*book, "M5", "25");
  Type(*book, "G5", "10");
  Type(*book, "H5", "2");
  EXPECT_EQ(Type(*book, "I5", "3").message, "");
  // Remaining amount K = 10 − 2 − 3 = 5, and N = 5 × the unit tax 25 in M = 125. Reusing 1 takes
  // 25 off, leaving Q at 100.
  EXPECT_EQ(At(*book, "K5"), "5");
  EXPECT_EQ(At(*book, "N5"), "125");
  EXPECT_EQ(At(*book, "Q5"), "125");
  EXPECT_EQ(At(*book, "O5"), "0");
  EXPECT_EQ(At(*book, "P5"), "0");
  EXPECT_EQ(Type(*book, "J5", "1").message, "");
  EXPECT_EQ(At(*book, "O5"), "25");
  EXPECT_EQ(At(*book, "Q5"), "100");
  Type(*book, "L5", "0016064006|x");
  EXPECT_EQ(At(*book, "AA5"), "浓度值低于标准30%，减按75%征收");
  // A relief code in L sets its label but leaves Q at 100.
  EXPECT_EQ(At(*book, "Q5"), "100");
  Type(*book, "L5", "");
  EXPECT_EQ(At(*book, "AA5"), "");

  // Sources without storage, disposal or reuse: the warnings, the amounts kept.
  source["固废贮存情况"] = "";
  source["固废处置情况"] = "";
  source["固废综合利用情况"] = "";
  Fill(*book, source);
  Put(*book, "M5", "25");
  Type(*book, "G5", "10");
  // A missing collection only adds a warning; the amounts are still counted, K = 10 − 2 = 8 and N
  // = 8 × 25 = 200.
  EXPECT_EQ(Type(*book, "H5", "2").message, "《固体废物基础信息采集表》中“贮存”未采集！");
  EXPECT_EQ(At(*book, "K5"), "8");
  EXPECT_EQ(At(*book, "N5"), "200");
  EXPECT_EQ(Type(*book, "I5", "3").message, "《固体废物基础信息采集表》中“处置情况”未采集！");
  EXPECT_EQ(At(*book, "N5"), "125");
  EXPECT_EQ(Type(*book, "J5", "1").message, "《固体废物基础信息采集表》中“综合利用”未采集！");
  EXPECT_EQ(At(*book, "Q5"), "100");
}

TEST_F(EnvRulesTest, SamplingUnitsByTheWayOfComputing) {
  auto book = OpenSheet("hbscycsjsb");
  struct Case {
    const char* item;
    const char* sub_item;
    const char* equivalent;  // typed over the filled one; "" keeps it
    const char* factor;
    const char* quantity;
    const char* units;
    const char* tax;
  } cases[] = {
      // tzzjsf "2": quantity × equivalent; unit tax 1.2.
      {"101211403", "", "0.5", "", "10", "5", "6"},
      // "3": factor × quantity / equivalent (2.8); unit tax 1.4.
      {"101212406", "10121240603", "", "2", "7", "5", "7"},
      // Any other: quantity / equivalent (0.1); unit tax 1.4.
      {"101212401", "", "", "", "3", "30", "42"},
      // An equivalent of 0 computes nothing but for "2".
      {"101212401", "", "0", "", "3", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.sub_item);
    Json source = Source("HBS330782001");
    source["污染物名称"] = c.item;
    source["征收子目"] = c.sub_item;
    Fill(*book, source);
    if (*c.equivalent) Put(*book, "J5", c.equivalent);
    if (*c.factor) Put(*book, "I5", c.factor);
    Type(*book, "H5", c.quantity);
    EXPECT_EQ(At(*book, "K5"), c.units);
    EXPECT_EQ(At(*book, "N5"), c.tax);
    EXPECT_EQ(At(*book, "Q5"), c.tax);
  }
  // A computed record that does not parse: nothing happens.
  Put(*book, "AC5", "{broken");
  Put(*book, "J5", "2");
  Type(*book, "H5", "8");
  EXPECT_EQ(At(*book, "K5"), "0");
  Type(*book, "L5", "0016064007|x");
  EXPECT_EQ(At(*book, "AA5"), "浓度值低于标准50%，减按50%征收");
}

TEST_F(EnvRulesTest, BasicInformationClearsWhatDependsOnAChangedCode) {
  // The basic-information template is opened directly, without a period.
  auto book = std::make_unique<ReportBook>(nullptr, nullptr);
  OpenMenu("hbssyxxcj", "");
  ASSERT_TRUE(book->SetInfo(Filter("hbssyxxcj", "")));
  struct Case {
    const char* changed;
    std::vector<const char*> emptied;
    std::vector<const char*> kept;
  } cases[] = {
      {"I7", {"J7", "K7", "L7"}, {"M7"}},
      {"J7", {"K7", "L7"}, {"I7"}},
      {"K7", {"L7"}, {"I7", "J7"}},
      {"L7", {}, {"I7", "J7", "K7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    // Every cell is reset before each case. Changing a code empties only the codes to its right up
    // to L, and M is never touched.
    for (const char* cell : {"I7", "J7", "K7", "L7", "M7"}) Put(*book, cell, "x|y");
    Type(*book, c.changed, "x|y");
    for (const char* cell : c.emptied) EXPECT_EQ(At(*book, cell), "") << cell;
    for (const char* cell : c.kept) EXPECT_EQ(At(*book, cell), "x|y") << cell;
  }
  // Rows above the first data row are never touched.
  Put(*book, "J6", "x|y");
  // I6 is above the first data row 7, so J6 keeps its value.
  Type(*book, "I6", "x|y");
  EXPECT_EQ(At(*book, "J6"), "x|y");
}

TEST_F(EnvRulesTest, OtherTemplatesAreNotTheirs) {
  ReportBook land(nullptr, nullptr);
  ASSERT_TRUE(Open(land, "cztdsyssycj"));
  EnvRuleOutcome outcome;
  // A template without environmental rules makes EnvCellChanged return false, leaving the change
  // to other rules.
  EXPECT_FALSE(EnvCellChanged(land, 6, 1, &outcome));
}

}  // namespace
}  // namespace mbtq::workbook
