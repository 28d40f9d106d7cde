/*
 * Tests how environmental-tax report sheets are filled from a source record: which cells each
 * calculation method locks, how locked cells are shaded, which values and hidden JSON columns a
 * row receives, and which messages are raised. It also covers copying a row, looking up relief
 * labels in the workbook's code sheet, and applying saved rows to a restored cached copy, where
 * the sheet's rules recompute locked cells. Each test opens a template through the EnvFixture
 * helpers (OpenSheet, Source, Fill, At, LockedAt, Messages) and reads the outcome back cell by
 * cell. Row arguments are zero-based while cell addresses are A1-style, so row 4 is sheet row 5.
 */
#include "core/workbook/env/env_sheets.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/workbook/env/env_row.h"
#include "env_fixture.h"

namespace mbtq::workbook {
namespace {

using base::Json;

class EnvSheetsTest : public test::EnvFixture {
 protected:
  // Reads the packed RGB fill of a zero-based cell; a cell without a fill fails the expectation,
  // names the cell, and yields 0.
  uint32_t FillAt(ReportBook& book, int row, int col) {
    uint32_t rgb = 0;
    EXPECT_TRUE(Active(book).FillColor(row, col, &rgb)) << row << "," << col;
    return rgb;
  }
};

TEST_F(EnvSheetsTest, AirAndWaterRowsTakeTheRecordTheCodesAndTheMethodsLocks) {
  auto book = OpenSheet("hbsdqsjsb");
  // Columns: P emission; I–L measured; M–O coefficients; S relief.
  struct Case {
    // The method code written into the source record; the four flags after it are the expected
    // lock states of row 5's column groups, true meaning locked.
    const char* method;
    bool emission;
    bool measured;
    bool coefficients;
    bool relief;
  } cases[] = {
      {"1", true, false, true, false},
      {"3", false, true, true, true},
      {"4", true, true, false, true},
      {"2", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("method ") + c.method);
    // Each pass starts from a fresh source record, so only the method differs between cases.
    Json source = Source("HBS330782001");
    source["排放量计算方法"] = c.method;
    // K5 is dirtied before every fill and expected blank at the end of the pass, so a fill clears
    // it whether the method leaves it locked (method 1) or open (method 3).
    Put(*book, "K5", "stale");
    Fill(*book, source);
    EXPECT_EQ(LockedAt(*book, "P5"), c.emission);
    for (const char* cell : {"I5", "J5", "K5", "L5"}) EXPECT_EQ(LockedAt(*book, cell), c.measured);
    for (const char* cell : {"M5", "N5", "O5"}) EXPECT_EQ(LockedAt(*book, cell), c.coefficients);
    EXPECT_EQ(LockedAt(*book, "S5"), c.relief);
    // W5 stays locked under every method.
    EXPECT_TRUE(LockedAt(*book, "W5"));
    // Locked cells grey, open ones white, across the 24 mapped columns only.
    for (int col = 0; col < 24; ++col)
      EXPECT_EQ(FillAt(*book, 4, col), Active(*book).IsLocked(4, col) ? 0xD9D9D9u : 0xFFFFFFu)
          << col;
    uint32_t rgb = 0;
    // Column 24 is past the mapped columns and reports no fill at all, not even white.
    EXPECT_FALSE(Active(*book).FillColor(4, 24, &rgb));
    EXPECT_EQ(At(*book, "K5"), "");
  }
  // These checks run after the loop and so see the last fill, method "2".
  EXPECT_EQ(At(*book, "A5"), "HBS330782001");
  EXPECT_EQ(At(*book, "C5"), "锅炉废气排放口");
  EXPECT_EQ(At(*book, "D5"), "A|大气污染物");
  EXPECT_EQ(At(*book, "F5"), "101211101|二氧化硫");
  EXPECT_EQ(At(*book, "G5"), "");
  EXPECT_EQ(At(*book, "Q5"), "0.95");
  EXPECT_EQ(At(*book, "T5"), "1.2");
  for (const char* cell : {"U5", "V5", "W5", "X5"}) EXPECT_EQ(At(*book, cell), "0") << cell;
  // AB5 holds the whole source record; parsing it back and reading its unique id confirms it was
  // stored, and the computed record in AC5 carries the same id as syuuid.
  const Json record = Json::parse(At(*book, "AB5"));
  EXPECT_EQ(base::MemberText(record, "唯一编号"), "7c1e5a0e2f3a4b6c8d9e0f1a2b3c4d01");
  EXPECT_EQ(At(*book, "AB5").find(' '), std::string::npos);  // compact
  EXPECT_EQ(At(*book, "AC5"), R"({"syuuid":"7c1e5a0e2f3a4b6c8d9e0f1a2b3c4d01","wrwdw_dm":"0211"})");
  // The relief label, source record and computed record columns are all hidden.
  for (int col : {kReliefLabelColumn, kSourceRecordColumn, kComputedRecordColumn})
    EXPECT_TRUE(Active(*book).IsColumnHidden(col)) << col;
  // A regular fill raises no message.
  EXPECT_TRUE(Messages().empty());

  // An item without an equivalent: the message, no sub-item, the rest filled.
  Json unknown = Source("HBS330782001");
  // An item code with no equivalent configuration, still given a sub-item.
  unknown["污染物名称"] = "101211144";
  unknown["征收子目"] = "999";
  unknown["征收子目_zh"] = "某子目";
  // Row 5 is zero-based, so this lands on sheet row 6 and leaves row 5 as it was.
  Fill(*book, unknown, 5);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"所选征收品目无特征值配置，请选择征收子目进行申报！"});
  EXPECT_EQ(At(*book, "G6"), "");
  EXPECT_EQ(At(*book, "Q6"), "");
  EXPECT_EQ(At(*book, "T6"), "1.2");
  EXPECT_FALSE(At(*book, "AB6").empty());
  // A text that is no record writes nothing.
  Fill(*book, Json("not a record"), 6);
  EXPECT_EQ(At(*book, "A7"), "");
}

TEST_F(EnvSheetsTest, SolidWasteAndNoiseRows) {
  auto waste = OpenSheet("hbsgfjsb");
  // Values put into G5 and AA5 before the fill are expected blank after it, so filling a
  // solid-waste row clears both.
  Put(*waste, "G5", "9");
  Put(*waste, "AA5", "old label");
  Fill(*waste, Source("HBS330782006"));
  EXPECT_EQ(At(*waste, "E5"), "101213002|尾矿");
  EXPECT_EQ(At(*waste, "G5"), "");
  EXPECT_EQ(At(*waste, "AA5"), "");
  EXPECT_EQ(At(*waste, "M5"), "15");
  EXPECT_EQ(At(*waste, "N5"), "0");
  EXPECT_TRUE(LockedAt(*waste, "P5"));
  // The solid-waste computed record carries only syuuid, while the noise record adds sfzycsbz,
  // bzzzj and bzzyj.
  EXPECT_EQ(At(*waste, "AC5"), R"({"syuuid":"7c1e5a0e2f3a4b6c8d9e0f1a2b3c4d06"})");

  auto noise = OpenSheet("hbszcjsb");
  Fill(*noise, Source("HBS330782007"));
  EXPECT_EQ(At(*noise, "A5"), "HBS330782007");
  EXPECT_EQ(At(*noise, "F5"), "");
  EXPECT_EQ(At(*noise, "M5"), "0");
  // Adjacent raw literals join into one JSON text.
  EXPECT_EQ(At(*noise, "AC5"), R"({"syuuid":"7c1e5a0e2f3a4b6c8d9e0f1a2b3c4d07",)"
                               R"("sfzycsbz":"1","bzzzj":"65","bzzyj":"55"})");
  EXPECT_TRUE(LockedAt(*noise, "L5"));
}

TEST_F(EnvSheetsTest, SamplingRowsNeedACharacteristicValue) {
  auto book = OpenSheet("hbscycsjsb");
  struct Case {
    const char* item;
    const char* sub_item;
    // Whether the row is written at all; a refused row adds exactly one message and leaves A, AB
    // and AC empty.
    bool filled;
    // Whether J (the equivalent) is left open; factor_open is the same for I.
    bool equivalent_open;
    bool factor_open;
    const char* equivalent;
  } cases[] = {
      {"101211401", "", true, true, false, "0.46"},             // ≠ 0, SFCZXJ Y, not "3"
      {"101212406", "10121240603", true, false, true, "2.8"},   // ≠ 0, SFCZXJ Y, "3"
      {"101212406", "10121240604", true, false, false, "1.4"},  // SFCZXJ N
      {"101211101", "", true, true, false, "0"},                // 0: the equivalent is typed
      {"101212203", "", false, false, false, ""},               // TZZBZ_1 N
      {"101299999", "", false, false, false, ""},               // no configuration
  };
  // One row per case starting at zero-based 4, so the cases land on sheet rows 5 to 10 and the
  // checks after the loop see the first two cases on rows 5 and 6.
  int row = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.sub_item);
    Json source = Source("HBS330782001");
    source["污染物名称"] = c.item;
    source["征收子目"] = c.sub_item;
    // Counting messages before each fill lets a case check that only a refused row adds one.
    const size_t shown = Messages().size();
    Fill(*book, source, row);
    const std::string n = std::to_string(row + 1);
    EXPECT_EQ(Messages().size(), shown + (c.filled ? 0 : 1));
    EXPECT_EQ(!At(*book, "AB" + n).empty(), c.filled);
    EXPECT_EQ(!At(*book, "AC" + n).empty(), c.filled);
    EXPECT_EQ(!At(*book, "A" + n).empty(), c.filled);
    EXPECT_EQ(At(*book, "J" + n), c.equivalent);
    EXPECT_EQ(!LockedAt(*book, "J" + n), c.equivalent_open);
    EXPECT_EQ(!LockedAt(*book, "I" + n), c.factor_open);
    ++row;
  }
  // Row 5 comes from item 101211401 and row 6 from sub-item 10121240603, whose computed record
  // carries tzzjsf "3" and tzcwxs "1".
  EXPECT_EQ(At(*book, "G5"), "吨燃料");
  EXPECT_EQ(At(*book, "I6"), "1");
  EXPECT_EQ(At(*book, "H5"), "0");
  EXPECT_EQ(At(*book, "M5"), "1.2");
  EXPECT_EQ(At(*book, "AC6"), R"({"syuuid":"7c1e5a0e2f3a4b6c8d9e0f1a2b3c4d01","tzzjsf":"3",)"
                              R"("tzcwxs":"1"})");
}

TEST_F(EnvSheetsTest, CopiedRowsKeepTextsLocksAndFills) {
  auto book = OpenSheet("hbsdqsjsb");
  Fill(*book, Source("HBS330782003"));
  // I5 gets a typed value and I6 a different one, so the copy must overwrite the target row rather
  // than keep what was there.
  Put(*book, "I5", "12");
  Put(*book, "I6", "old");
  // Zero-based rows: sheet row 5 is copied onto sheet row 6.
  CopyRow(*book, 4, 5);
  sheet::Sheet& s = Active(*book);
  // Walks columns 0 to 30 of the source row, skipping blank cells, and compares each non-blank
  // cell's text and lock with the copy.
  s.ForEachCellIn(sheet::Range{4, 0, 4, 30}, [&](int, int col, const sheet::Cell& cell) {
    if (cell.IsBlank()) return;
    EXPECT_EQ(s.DisplayText(5, col), s.DisplayText(4, col)) << col;
    EXPECT_EQ(s.IsLocked(5, col), s.IsLocked(4, col)) << col;
  });
  EXPECT_EQ(At(*book, "I6"), "12");
  // The grey shading of locked cells is copied too, here in columns 2 and 23.
  EXPECT_EQ(FillAt(*book, 5, 2), 0xD9D9D9u);
  EXPECT_EQ(FillAt(*book, 5, 23), 0xD9D9D9u);
}

TEST_F(EnvSheetsTest, ReliefLabelsComeFromTheCodeSheet) {
  auto book = OpenSheet("hbsdqsjsb");
  struct Case {
    const char* code;
    const char* label;
  } cases[] = {
      {"0016064006", "浓度值低于标准30%，减按75%征收"},
      {"0016064007|排放…", "浓度值低于标准50%，减按50%征收"},
      {"0016064099", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReliefLabel(*book->Book(), c.code), c.label) << c.code;
  // Codes compare without case; a workbook without the code sheet has no labels.
  Put(*book, "A5", "x");
  // Writes a mixed-case code and a label into the workbook's second sheet; the lookup of "abc"
  // then finds that label, so codes match without regard to case.
  book->Book()->GetSheet(1).SetText(4, 1, "AbC|名称");
  book->Book()->GetSheet(1).SetText(19, 1, "小写也算");
  EXPECT_EQ(ReliefLabel(*book->Book(), "abc"), "小写也算");
  // A workbook holding only the 大气、水 sheet, with no code sheet.
  sheet::Workbook bare;
  bare.AddSheet("大气、水");
  EXPECT_EQ(ReliefLabel(bare, "0016064006"), "");
}

TEST_F(EnvSheetsTest, SavedRowsGoIntoOpenCellsAndTheRulesRecomputeARestoredCopy) {
  auto book = OpenSheet("hbsdqsjsb");
  Fill(*book, Source("HBS330782001"));  // method 1: P locked, I–L and S open; standard 50
  // Writes a cached copy into the copies folder's temp subfolder; the loop keeps whichever entry
  // it sees last, so the test only needs the folder to hold at least one copy.
  ASSERT_TRUE(book->SaveCached(false));
  std::filesystem::path copy;
  for (const auto& entry : std::filesystem::directory_iterator(book->CopiesFolder() / "temp"))
    copy = entry.path();
  ASSERT_FALSE(copy.empty());
  ASSERT_TRUE(book->Restore(copy));
  EXPECT_EQ(At(*book, "A5"), "HBS330782001");

  // On this sheet the saved keys that land match one-based column numbers (2 → B, 9 → I, 19 → S);
  // the keys "x" and "0" name no column and are dropped.
  const Json element = {{"SyInfo", Source("HBS330782001")},
                        {"Data",
                         {{"1", "HBS330782001"},
                          {"2", "11"},
                          {"9", "100"},
                          {"10", "50"},
                          {"11", "20"},
                          {"16", "999"},
                          {"18", "777"},
                          {"19", "0016064006|浓度值低于标准30%"},
                          {"x", "ignored"},
                          {"0", "ignored"}}}};
  ApplySavedRow(*book, element, 4);
  EXPECT_EQ(At(*book, "B5"), "11");
  EXPECT_EQ(At(*book, "I5"), "100");
  // Locked cells keep what the rules computed.
  EXPECT_EQ(At(*book, "P5"), "50");
  // The numbers agree with 50 ÷ 0.95 = 52.631579 and 52.631579 × 1.2 ≈ 63.16, the Q5 and T5 values
  // filled for this source.
  EXPECT_EQ(At(*book, "R5"), "52.631579");
  EXPECT_EQ(At(*book, "U5"), "63.16");
  // 63.16 × 0.75 = 47.37: relief 15.79 after the relief's rule.
  EXPECT_EQ(At(*book, "S5"), "0016064006|浓度值低于标准30%");
  EXPECT_EQ(At(*book, "AA5"), "浓度值低于标准30%，减按75%征收");
  EXPECT_EQ(At(*book, "X5"), "47.37");
  EXPECT_EQ(At(*book, "V5"), "15.79");
  EXPECT_TRUE(Messages().empty());

  // A refused saved relief: its message, the relief empty.
  Json refused = element;
  // Raising the saved K value from 20 to 40 makes the relief refused; the message names row 5 and
  // the standard 50.
  refused["Data"]["11"] = "40";
  ApplySavedRow(*book, refused, 4);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"第5行，纳税人不应享受低于排放标准浓度(50)幅度的优惠政策。"});
  EXPECT_EQ(At(*book, "S5"), "");
  // With the relief gone, X5 falls back to the unrelieved 63.16.
  EXPECT_EQ(At(*book, "X5"), "63.16");
  // No Data: nothing changes.
  ApplySavedRow(*book, Json{{"SyInfo", Source("HBS330782001")}}, 4);
  EXPECT_EQ(At(*book, "I5"), "100");
}

TEST_F(EnvSheetsTest, SavedNoiseAndSamplingRows) {
  auto noise = OpenSheet("hbszcjsb");
  Fill(*noise, Source("HBS330782007"));  // day standard 65
  // Keys 7 and 8 are saved as empty strings.
  ApplySavedRow(*noise,
                Json{{"Data", {{"5", "1|昼间"}, {"6", "70"}, {"7", ""}, {"8", ""}, {"12", "100"}}}},
                4);
  EXPECT_EQ(At(*noise, "J5"), "700");
  EXPECT_EQ(At(*noise, "L5"), "100");
  // The results agree with M5 = J5 − L5, 700 − 100.
  EXPECT_EQ(At(*noise, "M5"), "600");

  auto sampling = OpenSheet("hbscycsjsb");
  Json source = Source("HBS330782001");
  source["污染物名称"] = "101212406";
  source["征收子目"] = "10121240603";
  Fill(*sampling, source);
  // Here keys land by the sampling sheet's own mapping: "8" ends in N5 and "16" in K5, so keys are
  // not plain column numbers on every sheet.
  ApplySavedRow(*sampling, Json{{"Data", {{"8", "7"}, {"9", "2"}, {"16", "5"}}}}, 4);
  EXPECT_EQ(At(*sampling, "K5"), "5");
  EXPECT_EQ(At(*sampling, "N5"), "7");
  EXPECT_EQ(At(*sampling, "P5"), "0");  // 本期已缴税额 is locked
}

}  // namespace
}  // namespace mbtq::workbook
