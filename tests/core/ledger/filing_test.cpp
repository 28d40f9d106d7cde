/*
 * Drives the filing flow end to end on the fixture's database. CheckFilingSelection filters or
 * refuses the ticked rows, and GenerateFilingSheet merges documents into LedgerState and writes a
 * work copy that the external tool dumps. LoadFilingSheet reopens that copy with the period and
 * locks applied, and ChooseSubItem fills the 产权转移书据 row. Each generation test calls QueryAll first
 * so the grid holds ticked rows, and lookups_ shows how often each 税目 pair reached the rate
 * lookup. The last test covers the drop-down position and selection label helpers without a
 * database.
 */
#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/ledger/filing_check.h"
#include "core/ledger/filing_request.h"
#include "core/ledger/filing_subitem.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "filing_fixture.h"

namespace mbtq::ledger {
namespace {

namespace fs = std::filesystem;
using base::Json;

std::string M(const Json& row, const char* key) { return base::MemberText(row, key); }

TEST_F(FilingFixture, CheckRefusesOrFiltersTheSelection) {
  struct Case {
    const char* name;
    bool by_period;
    std::string start, end;
    std::vector<std::pair<std::string, std::string>> rows;  // signing date, 税目
    bool passes;
    std::vector<std::string> messages;
    std::vector<std::string> ticked;  // uuids still ticked afterwards (R0, R1, ...)
  };
  // Shown whenever a by-period check unticks rows outside the range.
  const std::string kOut = "已自动过滤不在属期范围内的台账。";
  const Case cases[] = {
      {"two dates per occurrence",
       false,
       "2023-01-01",
       "2023-03-31",
       {{"2023-01-05", "101110103"}, {"2023-01-06", "101110103"}},
       false,
       {"按次申报不允许操作多个日期台账！"},
       {"R0", "R1"}},
      {"recognized per occurrence",
       false,
       "2023-01-01",
       "2023-03-31",
       {{"2023-01-05", "101110103"}, {"2023-01-05", "101110104"}},
       false,
       {"按次申报不允许勾选已认定的税目！"},
       {"R0", "R1"}},
      {"one date per occurrence",
       false,
       "2023-01-01",
       "2023-03-31",
       {{"2023-01-05", "101110103"}, {"2023-01-05", "101110108"}},
       true,
       {},
       {"R0", "R1"}},
      {"before the law and outside the quarter",
       true,
       "2022-06-01",
       "2022-07-31",
       {{"2022-06-30", "101110103"}, {"2022-07-05", "101110104"}, {"2022-08-01", "101110103"}},
       true,
       {kOut},
       {"R1"}},
      {"none left",
       true,
       "2023-01-01",
       "2023-03-31",
       {{"2022-12-31", "101110103"}, {"2023-04-01", "101110103"}},
       false,
       {kOut, "无符合要求的申报数据。"},
       {}},
      {"nothing ticked",
       true,
       "2023-01-01",
       "2023-03-31",
       {},
       false,
       {"无符合要求的申报数据。"},
       {}},
  };
  // 101110104 is recognized in every case, and the per-occurrence check refuses to file it.
  State().RecognizedItems = {"101110104"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty table. Its rows get uuids R0, R1, … and amount 10.
    Exec("delete from SB_CXS_YHSLFSYXX");
    for (size_t i = 0; i < c.rows.size(); ++i)
      Add({"R" + std::to_string(i), "合同" + std::to_string(i), c.rows[i].second, c.rows[i].first,
           "10"});
    QueryAll();
    State().QuarterStart = c.start;
    State().QuarterEnd = c.end;
    // Only the messages added by this check are compared.
    const size_t before = Messages().size();
    book_.table.MoveTo(0);
    // Per occurrence, a refusal keeps every tick. By period, out-of-range rows are unticked, and
    // the check fails when none remain or none was ticked. In the third by-period case R0 is
    // unticked too, although its date lies inside the given range.
    EXPECT_EQ(CheckFilingSelection(State(), c.by_period, &book_.table), c.passes);
    const std::vector<std::string> all = Messages();
    const std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(Ticked(), c.ticked);
    // The check leaves the wait indicator hidden and the cursor back on the first record.
    EXPECT_FALSE(ui_.wait_visible());
    if (!c.rows.empty()) {
      EXPECT_EQ(book_.table.RecNo(), 0);
    }
  }
}

TEST_F(FilingFixture, MergesDocumentsAndWritesTheSheet) {
  State().RecognizedItems = {"101110104"};
  // A1 and A2 share number, 税目 and date, so they merge: 100.1 + 200.205 = 300.305, shown as
  // 300.31, with tax 0.09 at rate 0.0003. A3 has another number and stays apart.
  Add({"A1", "甲合同", "101110103", "2023-01-05", "100.1", "N1"});
  Add({"A2", "甲合同", "101110103", "2023-01-05", "200.205", "N1"});
  Add({"A3", "甲合同", "101110103", "2023-01-05", "5", "N2"});
  // B1 and B2 belong to the recognized 101110104 and are settled. They merge into one by-period
  // row of 120, and their two settlements become sjjsxx.
  Add({"B1", "承揽合同", "101110104", "2023-01-10", "50", "N3", "", "2023-01-10"});
  Add({"B2", "承揽合同", "101110104", "2023-02-10", "70", "N3", "", "2023-02-10"});
  // C1 and C2 merge to 500 and keep both counterparties in slrxx. The summary name reads "更多信息",
  // and dfslrsjje adds to 300.
  Add({"C1", "丙合同", "101110108", "2023-03-01", "300", "N4", "", "", "9133A", "100"});
  Add({"C2", "丙合同", "101110108", "2023-03-01", "200", "N4", "", "", "9133B", "200"});
  // A zero amount gives a document count of 0.
  Add({"Z1", "零合同", "101110108", "2023-03-02", "0", "N5"});
  QueryAll();
  const Json zspmxx = Json::parse(R"({"101110104":[]})");
  ASSERT_TRUE(GenerateFilingSheet(book_, Input(true, &zspmxx), &State()));
  const LedgerState& s = State();
  EXPECT_TRUE(s.FilingByPeriod);
  EXPECT_EQ(s.SubItemRow, 0);
  EXPECT_EQ(s.CurrentFiling.aSssq_q, "2023-01-01");
  EXPECT_EQ(s.CurrentFiling.aSssq_z, "2023-03-31");
  EXPECT_EQ(s.CurrentFiling.aFile, (dir_ / "appdata" / "zazId" / "tmpYhssb.xlsx").string());
  // FilingUuids keeps every source uuid in insertion order, while the merged rows are renumbered 1
  // to 5.
  EXPECT_EQ(s.FilingUuids,
            (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "C1", "C2", "Z1"}));
  EXPECT_EQ(s.RecognizedPairs, (std::vector<std::string>{"101110104_"}));
  const Json& rows = s.FilingDetails;
  ASSERT_EQ(rows.size(), 5u);

  struct Expect {
    const char* ynspzbh;
    const char* jsjehjs;
    const char* yspzsl;
    const char* sl_1;
    const char* ynse;
    const char* sbqxlx;
    const char* skssqq;
    const char* skssqz;
    const char* sjjsrq;
    const char* dfslrmc;
  };
  // Rows of unrecognized 税目 are per occurrence ("01"), with the signing date as both period ends.
  // The recognized row is by period ("00"), spans the quarter and takes the quarter end as its
  // settlement date. N2's tax is 5 × 0.0003 = 0.0015, which rounds to 0.
  const Expect expected[] = {
      {"N1", "300.31", "1", "0.0003", "0.09", "01", "2023-01-05", "2023-01-05", "", ""},
      {"N2", "5", "1", "0.0003", "0", "01", "2023-01-05", "2023-01-05", "", ""},
      {"N3", "120", "1", "0.0003", "0.04", "00", "2023-01-01", "2023-03-31", "2023-03-31", ""},
      {"N4", "500", "1", "0.001", "0.5", "01", "2023-03-01", "2023-03-01", "", "更多信息"},
      {"N5", "0", "0", "0.001", "0", "01", "2023-03-02", "2023-03-02", "", ""},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const Json& r = rows[k];
    const Expect& e = expected[k];
    EXPECT_EQ(M(r, "uuid"), std::to_string(k + 1));
    EXPECT_EQ(M(r, "ynspzbh"), e.ynspzbh);
    EXPECT_EQ(M(r, "jsjehjs"), e.jsjehjs);
    EXPECT_EQ(M(r, "yspzsl"), e.yspzsl);
    EXPECT_EQ(M(r, "sl_1"), e.sl_1);
    EXPECT_EQ(M(r, "ynse"), e.ynse);
    EXPECT_EQ(M(r, "sbqxlx"), e.sbqxlx);
    EXPECT_EQ(M(r, "skssqq"), e.skssqq);
    EXPECT_EQ(M(r, "skssqz"), e.skssqz);
    EXPECT_EQ(M(r, "sjjsrq"), e.sjjsrq);
    EXPECT_EQ(M(r, "dfslrmc"), e.dfslrmc);
    EXPECT_EQ(M(r, "zszm_dm"), "");
    EXPECT_EQ(M(r, "jmse"), "");  // zero sums without relief code are emptied
  }
  EXPECT_EQ(M(rows[0], "zspm_dm"), "101110103");  // reduced to the code once written
  EXPECT_EQ(M(rows[0], "zspmmc"), "101110103|买卖合同");
  EXPECT_EQ(M(rows[2], "sjjsje"), "120");
  EXPECT_EQ(rows[2]["sjjsxx"], Json::parse(R"([{"sjjsje":"50","sjjsrq":"2023-01-10"},
                                               {"sjjsje":"70","sjjsrq":"2023-02-10"}])"));
  EXPECT_EQ(M(rows[3], "dfslrsjje"), "300");
  EXPECT_EQ(rows[3]["slrxx"].size(), 2u);
  EXPECT_FALSE(rows[0].contains("sjjsxx"));

  // The work copy as another program reads it.
  const Dump d = DumpOf(s.CurrentFiling.aFile);
  // Data starts on sheet row 8, one sheet row per merged row in order, so N3 lands on row 10 and
  // the zero row on row 12. A13 is empty because nothing follows.
  const std::string main = "印花税税源信息采集表";
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"A8", "1"},           {"B8", "N1"},          {"C8", "甲合同"},
      {"D8", "01|按次申报"}, {"E8", "1"},           {"F8", "101110103|买卖合同"},
      {"H8", "2023-01-05"},  {"I8", "2023-01-05"},  {"J8", "2023-01-05"},
      {"K8", "300.31"},      {"N8", "0.0003"},      {"O8", "0.09"},
      {"A9", "2"},           {"K9", "5"},           {"D10", "00|按期申报"},
      {"H10", "2023-01-01"}, {"I10", "2023-03-31"}, {"L10", "2023-03-31"},
      {"M10", "120"},        {"R11", "更多信息"},   {"S11", "更多信息"},
      {"T11", "300"},        {"E12", "0"},          {"O12", "0"},
  };
  for (const auto& [address, text] : cells) EXPECT_EQ(d.Text(main, address), text) << address;
  EXPECT_EQ(d.Cell(main, "A13"), nullptr);
  // The serial number is written as text here, while the detail sheets write it as a number.
  EXPECT_EQ((*d.Cell(main, "A8"))["type"], "text");
  EXPECT_EQ(d.Sheet(main)["rowHeights"]["8"], 20);
  EXPECT_EQ(d.Sheet(main)["rowHeights"]["12"], 20);
  const std::string settled = "实际结算信息";
  // Detail sheets link each line to its main row by that row's serial, settlements to 3 and
  // parties to 4, with one line per sheet row from row 2.
  EXPECT_EQ((*d.Cell(settled, "A2"))["value"], 3);
  EXPECT_EQ((*d.Cell(settled, "A2"))["type"], "number");
  EXPECT_EQ(d.Text(settled, "B2"), "2023-01-10");
  EXPECT_EQ(d.Text(settled, "C3"), "70");
  EXPECT_EQ(d.Cell(settled, "A4"), nullptr);
  const std::string parties = "对方书立人信息";
  EXPECT_EQ((*d.Cell(parties, "A3"))["value"], 4);
  EXPECT_EQ(d.Text(parties, "B2"), "方9133A");
  EXPECT_EQ(d.Text(parties, "C3"), "9133B");
  EXPECT_EQ(d.Text(parties, "D3"), "200");

  // The sheet as shown: the period, locks down to 20 rows past the last row.
  std::string error;
  auto shown = LoadFilingSheet(s.CurrentFiling, &error);
  ASSERT_TRUE(shown) << error;
  const sheet::Sheet& sheet = shown->GetSheet(0);
  // Zero-based (31, 10) is K32, twenty rows past the last data row 12. K33 keeps the template's
  // unlocked input style.
  EXPECT_TRUE(sheet.IsLocked(31, 10));   // K32: 20 rows past the last row (12)
  EXPECT_FALSE(sheet.IsLocked(32, 10));  // K33 keeps the template's input style
  ASSERT_TRUE(sheet::SaveXlsx(*shown, dir_ / "shown.xlsx", &error)) << error;
  const Dump shown_dump = DumpOf(dir_ / "shown.xlsx");
  // Loading writes the period into B3 and D3.
  EXPECT_EQ(shown_dump.Text(main, "B3"), "2023-01-01");
  EXPECT_EQ(shown_dump.Text(main, "D3"), "2023-03-31");
  ASSERT_NE(shown_dump.Cell(main, "K8"), nullptr);
  EXPECT_EQ((*shown_dump.Cell(main, "K8"))["locked"], true);
  EXPECT_EQ((*d.Cell(main, "K8"))["locked"], false);  // the template's input column
  // Three pairs, each looked up once although several documents share them.
  EXPECT_EQ(lookups_.size(), 3u);                     // 101110103_, 101110104_, 101110108_
  for (const auto& [pair, calls] : lookups_) EXPECT_EQ(calls, 1) << pair;
}

TEST_F(FilingFixture, ZeroRowsOfRecognizedItemsAndTheSubItemChoice) {
  // Four recognized 税目 have no documents, and each of them gets a zero row. 101110104 has one
  // document.
  State().RecognizedItems = {"101110104", "101110200", "101110109", "101110999"};
  Add({"P1", "承揽合同", "101110104", "2023-02-01", "10"});
  Add({"S1", "买卖一", "101110103", "2023-02-02", "10"});
  Add({"S2", "买卖二", "101110103", "2023-02-03", "20"});
  QueryAll();
  const Json zspmxx =
      Json::parse(R"({"101110104":[],"101110200":[],"101110109":[],"101110999":[]})");
  ASSERT_TRUE(GenerateFilingSheet(book_, Input(true, &zspmxx), &State()));
  LedgerState& s = State();
  // 999 and 109 were inserted after 产权转移书据, which sits at sheet row 10 (index 9).
  EXPECT_EQ(s.SubItemRow, 9);
  const Json& rows = s.FilingDetails;
  // The zero rows for 101110999, 101110109 and 101110200 come first, then the 101110104 row, then
  // S1 and S2, which stay apart because their dates differ.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(M(rows[0], "zspmmc"), "101110999");  // not in the 税目 list: its bare code
  EXPECT_EQ(M(rows[1], "zspmmc"), "101110109|保管合同");
  EXPECT_EQ(M(rows[2], "zspmmc"), "101110200|产权转移书据");
  EXPECT_EQ(M(rows[2], "yspzmc"), "101110200|产权转移书据");
  // A zero row takes its 税目 name as document name, the quarter end as date, zero amount and count,
  // and the by-period type.
  EXPECT_EQ(M(rows[2], "ynspzsllsrq"), "2023-03-31");
  EXPECT_EQ(M(rows[2], "jsjehjs"), "0");
  EXPECT_EQ(M(rows[2], "yspzsl"), "0");
  EXPECT_EQ(M(rows[2], "sbqxlx"), "00");
  EXPECT_EQ(M(rows[0], "sl_1"), "");  // no rate for an unknown 税目
  EXPECT_EQ(M(rows[0], "ynse"), "0");
  EXPECT_EQ(M(rows[3], "yspzmc"), "承揽合同");
  // Every zero row has the members of a merged row, in the same order.
  std::vector<std::string> zero_keys, merged_keys;
  for (const auto& [k, v] : rows[2].items()) zero_keys.push_back(k);
  for (const auto& [k, v] : rows[3].items()) merged_keys.push_back(k);
  // The key order matches a merged row.
  EXPECT_EQ(zero_keys, merged_keys);
  // S1 and S2 share one lookup.
  EXPECT_EQ(lookups_["101110103_"], 1);

  std::string error;
  auto shown = LoadFilingSheet(s.CurrentFiling, &error);
  ASSERT_TRUE(shown) << error;
  const sheet::Sheet& sheet = shown->GetSheet(0);
  EXPECT_EQ(sheet.DisplayText(9, 5), "101110200|产权转移书据");
  struct At {
    int row, col;
    bool shows;
  };
  // The drop-down shows only in zero-based column 6 of SubItemRow. The neighbouring column, the
  // rows above and below, and a SubItemRow of 0 give none.
  for (const At& at : {At{9, 6, true}, At{9, 5, false}, At{8, 6, false}, At{10, 6, false}})
    EXPECT_EQ(SubItemDropDownAt(sheet, s.SubItemRow, at.row, at.col), at.shows)
        << at.row << "," << at.col;
  EXPECT_FALSE(SubItemDropDownAt(sheet, 0, 9, 6));
  EXPECT_EQ(CheckUploadRows(rows, true, s.SubItemRow), "第 10 行，产权转移税目必须指定对应子目！");

  const std::string chosen = "101110204|商标专用权、著作权、专利权、专有技术使用权转让书据";
  // ChooseSubItem writes the code and name into the detail row, together with the rate from the
  // lookup for "101110200_101110204". It also writes the name and the rate into zero-based columns
  // 6 and 13 of the sheet.
  ASSERT_TRUE(ChooseSubItem(&s, shown.get(), chosen, Input(true).lookup));
  EXPECT_EQ(M(rows[2], "zszm_dm"), "101110204");
  EXPECT_EQ(M(rows[2], "zszmmc"), chosen);
  EXPECT_EQ(M(rows[2], "sl_1"), "0.0003");
  EXPECT_EQ(sheet.DisplayText(9, 6), chosen);
  EXPECT_EQ(sheet.DisplayText(9, 13), "0.0003");
  EXPECT_EQ(lookups_["101110200_101110204"], 1);
  for (const auto& [pair, calls] : lookups_) EXPECT_EQ(calls, 1) << pair;
  // The next refusal is the unknown 税目 without a rate.
  EXPECT_EQ(CheckUploadRows(rows, true, s.SubItemRow),
            "第 8 行，采集信息中有“税率”为空的数据，不允许上传！请检查台账数据是否有误。");

  // The 产权转移书据 row gone from its place: the first one is taken; none at all refuses.
  s.SubItemRow = 7;
  ASSERT_TRUE(ChooseSubItem(&s, shown.get(), "101110201|土地使用权出让书据", Input(true).lookup));
  EXPECT_EQ(M(rows[2], "zszm_dm"), "101110201");
  s.FilingDetails = Json::array({rows[0]});
  EXPECT_FALSE(ChooseSubItem(&s, shown.get(), chosen, Input(true).lookup));
  EXPECT_EQ(Messages().back(), "无法设置“101110200|产权转移书据”数据！");
}

TEST_F(FilingFixture, PerOccurrenceTakesTheSigningDateAsPeriod) {
  Add({"O1", "运输合同", "101110106", "2023-02-14", "1000"});
  QueryAll();
  // Per occurrence, the single signing date becomes both period ends, and the tax is 1000 × 0.0003
  // = 0.3.
  ASSERT_TRUE(GenerateFilingSheet(book_, Input(false), &State()));
  EXPECT_FALSE(State().FilingByPeriod);
  EXPECT_EQ(State().CurrentFiling.aSssq_q, "2023-02-14");
  EXPECT_EQ(State().CurrentFiling.aSssq_z, "2023-02-14");
  const Dump d = DumpOf(State().CurrentFiling.aFile);
  EXPECT_EQ(d.Text("印花税税源信息采集表", "D8"), "01|按次申报");
  EXPECT_EQ(d.Text("印花税税源信息采集表", "O8"), "0.3");
}

TEST_F(FilingFixture, AFaultyTemplateKeepsThePreviousGeneration) {
  Add({"K1", "运输合同", "101110106", "2023-02-14", "1000"});
  QueryAll();
  ASSERT_TRUE(GenerateFilingSheet(book_, Input(true), &State()));
  // The successful generation is the baseline that each failure must leave intact.
  const LedgerState before = State();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string message;
  };
  // A missing template fails with its own message. A file that is not a workbook and a different
  // workbook both count as a faulty template.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "准备数据申报失败！"},
      {"not a workbook", [](const fs::path& f) { test::WriteFile(f, "PK?"); },
       "生成申报数据失败，模板文件有误！"},
      {"another workbook",
       [this](const fs::path& f) { fs::copy_file(dir_ / "template" / "印花税台账信息.xlsx", f); },
       "生成申报数据失败，模板文件有误！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bad = dir_ / (std::string(c.name) + ".xlsx");
    c.make(bad);
    FilingInput in = Input(false);
    in.template_file = bad;
    EXPECT_FALSE(GenerateFilingSheet(book_, in, &State()));
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_FALSE(ui_.wait_visible());
    EXPECT_EQ(State().FilingDetails, before.FilingDetails);
    EXPECT_EQ(State().FilingUuids, before.FilingUuids);
    EXPECT_EQ(State().CurrentFiling.aSssq_q, before.CurrentFiling.aSssq_q);
    // FilingByPeriod stays true from the baseline, although each failed input asks for
    // per-occurrence filing.
    EXPECT_TRUE(State().FilingByPeriod);
  }
}

TEST(FilingSubItemTest, DropDownPlaceAndSelectionLabel) {
  struct Case {
    int left, parent, expected;
  };
  // Lefts up to 580 pass through, and 581 and above come back as 570 with parent 1000.
  for (const Case& c :
       {Case{100, 1000, 100}, Case{580, 1000, 580}, Case{581, 1000, 570}, Case{900, 1000, 570}})
    EXPECT_EQ(DropDownLeft(c.left, c.parent), c.expected) << c.left;

  sheet::Workbook book;
  sheet::Sheet& s = *book.AddSheet("S");
  s.SetText(0, 0, "101110200|产权转移书据");
  s.SetNumber(0, 1, 2);
  s.SetFormula(0, 2, "B1*2");
  s.SetText(1, 0, "合并|内容");
  s.AddMerge(sheet::Range{1, 0, 2, 3});
  struct Label {
    int row, col;
    std::string text, hint;
  };
  // Each label carries the "选中内容：" prefix. The text keeps "|", and the hint turns it into a space.
  // A formula cell shows its formula with "=", a cell inside a merge shows the merge's top-left
  // text, and an empty cell leaves only the prefix.
  for (const Label& l :
       {Label{0, 0, "选中内容：101110200|产权转移书据", "选中内容：101110200 产权转移书据"},
        Label{0, 2, "选中内容：=B1*2", "选中内容：=B1*2"},
        Label{2, 3, "选中内容：合并|内容", "选中内容：合并 内容"},
        Label{5, 5, "选中内容：", "选中内容："}}) {
    const SelectionLabel got = SelectionText(s, l.row, l.col);
    EXPECT_EQ(got.text, l.text);
    EXPECT_EQ(got.hint, l.hint);
  }
}

}  // namespace
}  // namespace mbtq::ledger
