/*
 * Tests the ledger workbook path from end to end. Rows added through the fixture are queried into
 * the grid table, and the ticked ones are exported through the shipped template. Exported files,
 * or files built by an openpyxl script, are then imported back and saved. External readers (the
 * xlsx-tool dump and python3 with openpyxl) run through a shell under a 120-second timeout, so the
 * checks cover what other programs see in the files. Every test shares the fixture's database,
 * message list and book_, and relies on SetUp having found the template.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/base/json.h"
#include "core/db/database.h"
#include "core/ledger/ledger_export.h"
#include "core/ledger/ledger_import.h"
#include "core/ledger/ledger_query.h"
#include "core/ledger/ledger_sheet.h"
#include "core/platform/process.h"
#include "ledger_fixture.h"

namespace mbtq::ledger {
namespace {

namespace fs = std::filesystem;

// MBTQ_DIST is a path the build defines; the template is looked up under its template folder.
const fs::path kTemplate = fs::path(MBTQ_DIST) / "template" / std::string(kLedgerTemplateName);

// Wraps the command in /bin/sh -c with a 120-second timeout. It succeeds only on exit code 0 with
// no error text from RunProgram, and any error text also fails the current test.
bool RunShell(const std::string& command) {
  std::string error;
  const int rc =
      platform::RunProgram({"/bin/sh", "-c", "/usr/bin/timeout 120 " + command}, true, &error);
  EXPECT_TRUE(error.empty()) << error;
  return rc == 0 && error.empty();
}

// Single quotes make the shell take a path with spaces as one word; a path that itself holds a
// quote would break the command.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class LedgerWorkbookTest : public test::LedgerFixture {
 protected:
  // Stops if the base fixture already failed fatally; otherwise every test needs the template and
  // an empty out folder.
  void SetUp() override {
    LedgerFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(kTemplate)) << kTemplate;
    fs::create_directories(dir_ / "out");
  }

  void QueryAll() {
    ASSERT_TRUE(QueryLedger({true, true, true, true}, kDjxh, State(), db::qryMain(), &book_.table));
  }
  // Sets bz to 1 or 0 on every grid row whose uuid matches, moving to, editing and posting each
  // one; with no match, nothing changes.
  void Tick(const std::string& uuid, bool on) {
    const int field = book_.table.FieldIndex("uuid");
    for (int r = 0; r < book_.table.RecordCount(); ++r) {
      if (db::ValueText(book_.table.RecordAt(r)[field]) != uuid) continue;
      book_.table.MoveTo(r);
      book_.table.Edit();
      book_.table.Set("bz", db::Value(int64_t{on ? 1 : 0}));
      ASSERT_TRUE(book_.table.Post());
    }
  }
  ImportOutcome Import(const fs::path& file) {
    ImportOutcome outcome;
    ImportLedger(file, {kShxydm, authorities_}, &book_, &outcome);
    return outcome;
  }
  // Returns the stored row count as text, taken from the first cell of the first row.
  std::string Count() { return Rows("select count(*) from SB_CXS_YHSLFSYXX")[0][0]; }
};

// U2 is unticked, so only U1 and U3 are written, on consecutive sheet rows 4 and 5. Code cells
// carry "code|name", and the subitem set through SQL shows in column D. Importing the written file
// back imports nothing: both sheet rows are reported as exported duplicates, and the grid ends
// empty.
TEST_F(LedgerWorkbookTest, ExportWritesTickedRowsWithoutGapsAndReimportsNothing) {
  AddRow("U1", "甲合同", "101110103", "2023-01-05", 1234.5);
  AddRow("U2", "乙合同", "101110108", "2023-01-06", 20);
  AddRow("U3", "丙书据", "101110200", "2023-01-07", 30, "2023-01-07");
  Exec("update SB_CXS_YHSLFSYXX set zszm_dm='101110201' where uuid='U3'");
  QueryAll();
  SelectAll(true, &State(), &book_.table);
  Tick("U2", false);
  fs::path written;
  ASSERT_TRUE(
      ExportLedger(book_, kTemplate, dir_ / "appdata" / "zazId", dir_ / "out", kShxydm, &written));
  EXPECT_EQ(written, dir_ / "out" / (std::string(kShxydm) + "_yhstz.xlsx"));
  EXPECT_EQ(Messages().back(), "导出成功！文件名为：" + written.string());
  EXPECT_TRUE(fs::exists(dir_ / "appdata" / "zazId" / "tmpYhs.xlsx"));
  EXPECT_FALSE(ui_.wait_visible());

  // xlsx-tool sees the sheet and the cells.
  ASSERT_TRUE(RunShell(std::string("'") + MBTQ_XLSX_TOOL + "' dump " + Quoted(written) + " >" +
                       Quoted(dir_ / "dump.json")));
  // The dump lists sheets, each with a caption, a visibility state and its cells as address/text
  // pairs.
  const base::Json dump = base::Json::parse(test::ReadFile(dir_ / "dump.json"));
  const base::Json& sheet = dump["sheets"][0];
  EXPECT_EQ(sheet["caption"], "印花税台账信息");
  EXPECT_EQ(sheet["state"], "visible");
  std::map<std::string, std::string> cells;
  for (const base::Json& cell : sheet["cells"])
    cells[cell["address"].get<std::string>()] = cell["text"].get<std::string>();
  EXPECT_EQ(cells["B4"], "甲合同");
  EXPECT_EQ(cells["C4"], "101110103|买卖合同");
  EXPECT_EQ(cells["F4"], "1234.5");
  EXPECT_EQ(cells["P4"], "U1");
  EXPECT_EQ(cells["B5"], "丙书据");  // U2 is unticked: no gap
  EXPECT_EQ(cells["D5"], "101110201|土地使用权出让书据");
  EXPECT_EQ(cells["E5"], "2023-01-07");
  EXPECT_EQ(cells["J5"], "2023-01-07");
  EXPECT_EQ(cells.count("B6"), 0u);

  // openpyxl reads the same.
  test::WriteFile(dir_ / "read.py", R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(ws.title, ws.sheet_state, ws["B4"].value, ws["C4"].value, ws["B5"].value, ws["P5"].value,
      ws["B6"].value)
)PY");
  // The script prints the title, the sheet state and five cells; "None" for B6 confirms that no
  // third data row exists.
  ASSERT_TRUE(RunShell("/usr/bin/python3 " + Quoted(dir_ / "read.py") + " " + Quoted(written) +
                       " >" + Quoted(dir_ / "read.txt")));
  EXPECT_EQ(test::ReadFile(dir_ / "read.txt"),
            "印花税台账信息 visible 甲合同 101110103|买卖合同 丙书据 U3 None\n");

  const ImportOutcome again = Import(written);
  EXPECT_EQ(again.imported, 0);
  // Sheet rows 4 and 5 are recognised as rows this program exported and are filtered out rather
  // than imported.
  EXPECT_EQ(again.exported_duplicates, (std::vector<int>{4, 5}));
  EXPECT_EQ(Messages().back(), "导入成功 0 条。\n有 2 条导出的重复信息已过滤：分别为 4,5 行\n");
  EXPECT_EQ(book_.table.RecordCount(), 0);
}

// A file that exists but is no workbook gives the template-error message. A missing template fails
// earlier, with the data-preparation message. Neither case leaves an output file behind.
TEST_F(LedgerWorkbookTest, ExportStopsOnABadTemplate) {
  test::WriteFile(dir_ / "broken.xlsx", "not a workbook");
  EXPECT_FALSE(ExportLedger(book_, dir_ / "broken.xlsx", dir_ / "work", dir_ / "out", kShxydm));
  EXPECT_EQ(Messages().back(), "导出失败，模板文件有误！");
  EXPECT_FALSE(ExportLedger(book_, dir_ / "missing.xlsx", dir_ / "work", dir_ / "out", kShxydm));
  EXPECT_EQ(Messages().back(), "准备数据导出失败！");
  EXPECT_FALSE(fs::exists(dir_ / "out" / (std::string(kShxydm) + "_yhstz.xlsx")));
}

// Rows 1-3 stay empty, so the used range starts at row 4: the last row must still be read.
const char* kErrorTable = R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = sys.argv[2]
relief = sys.argv[3]
rows = {
  4: ["N4", "千分符", "101110103|买卖合同", None, "2023-01-05", "1,234.00"],
  5: ["N5", "三位小数", "101110103", None, "2023-01-05", "100.456"],
  6: ["N6", "子目不符", "101110103", "101110201", "2023-01-05", "1"],
  7: ["N7", "产权无子目", "101110200|产权转移书据", None, "2023-01-05", "1"],
  8: ["N8", "无税目", None, None, "2023-01-05", "1"],
  9: ["N9", "只有结算日期", "101110103", None, "2023-01-05", "1", None, None, None, "2023-01-05"],
  10: ["N10", "书立人不全", "101110103", None, "2023-01-05", "1", "乙方"],
  11: ["N11", "减免不全", "101110103", None, "2023-01-05", "1", None, None, None, None, None, relief],
  12: ["N12", "结算日期不同", "101110103", None, "2023-01-05", "1", None, None, None, "2023-01-06", "1"],
  13: ["N13", "结算金额不同", "101110103", None, "2023-01-05", "1", None, None, None, "2023-01-05", "2"],
  14: ["N14", "真日期", "101110200", "101110202|土地使用权、房屋等建筑物和构筑物所有权转让书据",
       datetime.datetime(2023, 2, 3), 88, None, None, None, datetime.date(2023, 2, 3), 88],
  15: ["N15", "坏日期", "101110103", None, "2023/01/05", "1"],
  16: ["N16", None, "101110103", None, "2023-01-05", "1"],
  17: ["N17", "坏税目", "999|不存在", None, "2023-01-05", "1"],
  18: ["N18", "重复合同", "101110103|买卖合同", None, "2023-01-05", 800],
  19: ["N19", "他户标识", "101110103", None, "2023-01-05", "5"] + [None] * 9 + ["OTHER"],
  20: ["N20", "无日期", "101110103", None, None, "1"],
  21: ["N21", "无金额", "101110103", None, "2023-01-05", None],
  22: ["N22", "最后一行", "101110108", None, "2023-03-05", "9.99", "丙方", "9133", "9.99", None,
       None, relief, "1"],
}
for r, values in rows.items():
  for c, v in enumerate(values, start=1):
    if v is not None:
      ws.cell(row=r, column=c, value=v)
if sys.argv[4] == "hidden":
  ws.sheet_state = "hidden"
  wb.create_sheet("其他")
wb.save(sys.argv[1])
)PY";

// Writes kErrorTable next to the file and runs it with the file path, caption, relief code and
// mode. Only the caption is quoted for the shell, so the relief code and mode must be plain words.
// The path is returned even when the script failed; the failure is already recorded by
// EXPECT_TRUE.
fs::path WriteErrorTable(const fs::path& dir, const std::string& name, const std::string& caption,
                         const std::string& relief, const std::string& mode = "visible") {
  test::WriteFile(dir / "errors.py", kErrorTable);
  const fs::path file = dir / name;
  EXPECT_TRUE(RunShell("/usr/bin/python3 " + Quoted(dir / "errors.py") + " " + Quoted(file) + " '" +
                       caption + "' " + relief + " " + mode));
  return file;
}

// EX1 matches row 18's name, code, date and amount, so row 18 is imported but flagged as a
// duplicate. OTHER is the uuid row 19 carries. Of sheet rows 4 to 22, rows 5, 14, 18, 19 and 22
// are imported and 13 are reported. Row 16, whose name is empty, appears neither in the report nor
// in the grid.
TEST_F(LedgerWorkbookTest, ErrorTableGivesTheExactReport) {
  AddRow("EX1", "重复合同", "101110103", "2023-01-05", 800);
  AddRow("OTHER", "他户", "101110103", "2023-01-05", 5, nullptr, nullptr, "X", "Y");
  const std::string relief = State().Reliefs.at(0).jmxzdm;
  const fs::path file = WriteErrorTable(dir_.path(), "errors.xlsx", "印花税台账信息", relief);
  const ImportOutcome outcome = Import(file);
  const std::string expected =
      "导入成功 5 条。\n"
      "有 1 条内容信息重复请检查，不需要的话请勾选并删除：分别为 18 行\n"
      "有 13 条错误信息：\n"
      "第 4 行，6(F) 列 数值不符合要求(不能包含千分符等特殊符号)\n"
      "第 6 行，该子目不在对应税目下！\n"
      "第 7 行，产权转移税目必须指定对应子目！\n"
      "第 8 行，“税目”不能为空！\n"
      "第 9 行，结算日期与金额必须同时填写或不填写！\n"
      "第 10 行，书立人信息必须同时填写或不填写！\n"
      "第 11 行，减免性质代码与减免税额必须同时填写或不填写！\n"
      "第 12 行，“实际结算日期” 必须与“应纳税凭证书立日期”一致！\n"
      "第 13 行，“实际结算金额” 必须与“计税金额”一致！\n"
      "第 15 行，5(E) 列 日期格式不符合要求(YYYY-MM-DD)\n"
      "第 17 行，3(C) 列 内容不符合要求\n"
      "第 20 行，“应纳税凭证书立日期”不能为空！\n"
      "第 21 行，“计税金额”不能为空！";
  EXPECT_EQ(outcome.report, expected);
  EXPECT_EQ(Messages().back(), expected);
  EXPECT_EQ(Column("yspzmc"),
            (std::vector<std::string>{"三位小数", "真日期", "重复合同", "他户标识", "最后一行"}));
  // Row 5's "100.456" is rounded to two places, giving "100.46".
  EXPECT_EQ(Column("jsjehjs")[0], "100.46");
  // Row 14's datetime and date cells both come out as date text.
  EXPECT_EQ(Column("ynspzsllsrq")[1], "2023-02-03");
  EXPECT_EQ(Column("sjjsrq")[1], "2023-02-03");
  // Only the code before "|" is kept in zszm_dm.
  EXPECT_EQ(Column("zszm_dm")[1], "101110202");
  for (const std::string& tick : Column("bz")) EXPECT_EQ(tick, "1");
  const auto uuids = Column("uuid");
  // Index 3 is row 19: its uuid matched an already stored row, so it is given a new one.
  EXPECT_NE(uuids[3], "OTHER");  // another enterprise's key gets a new one
  for (const std::string& uuid : uuids) EXPECT_EQ(uuid.size(), 32u) << uuid;
  // Still 2 (EX1 and OTHER): import only fills the grid, and the database changes only when
  // SaveImportedRows runs.
  EXPECT_EQ(Count(), "2");  // nothing stored before saving

  // The five imported rows are stored with the imported origin (CZLX "2"), the given djxh and the
  // given timestamp as tbrq, and the amount is stored as an SQLite real.
  ASSERT_TRUE(SaveImportedRows(&book_, kDjxh, kShxydm, "2023-05-01 08:00:00"));
  EXPECT_EQ(Count(), "7");
  const auto saved = Rows(
      "select czlx,nsrdzdah,tbrq,jsjehjs,typeof(jsjehjs) from SB_CXS_YHSLFSYXX where "
      "yspzmc='三位小数'");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0],
            (std::vector<std::string>{"2", kDjxh, "2023-05-01 08:00:00", "100.46", "real"}));
}

// The first sheet must carry the exact caption and be visible; a shorter caption, a hidden first
// sheet or a missing file all give the same template-error message.
TEST_F(LedgerWorkbookTest, HiddenOrMisnamedFirstSheetIsRefused) {
  const std::string relief = State().Reliefs.at(0).jmxzdm;
  for (const auto& [caption, mode] : std::vector<std::pair<std::string, std::string>>{
           {"印花税台账", "visible"}, {"印花税台账信息", "hidden"}}) {
    const fs::path file = WriteErrorTable(dir_.path(), "bad.xlsx", caption, relief, mode);
    Import(file);
    EXPECT_EQ(Messages().back(), "导入失败，模板文件有误！") << caption << " " << mode;
  }
  Import(dir_ / "missing.xlsx");
  EXPECT_EQ(Messages().back(), "导入失败，模板文件有误！");
}

// The trigger aborts the insert of row 19's record, so the whole save is rolled back. The count
// stays 1, the message names sheet row 19 and carries SQLite's "refused" text, and no transaction
// is left open.
TEST_F(LedgerWorkbookTest, FailingInsertLeavesTheTableUnchanged) {
  AddRow("EX1", "原有", "101110103", "2023-01-05", 1);
  const fs::path file =
      WriteErrorTable(dir_.path(), "e.xlsx", "印花税台账信息", State().Reliefs.at(0).jmxzdm);
  ASSERT_EQ(Import(file).imported, 5);
  Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON SB_CXS_YHSLFSYXX WHEN NEW.yspzmc='他户标识' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(SaveImportedRows(&book_, kDjxh, kShxydm, "2023-05-01 08:00:00"));
  EXPECT_EQ(Count(), "1");
  // rfind at position 0 checks that the message starts with this text.
  EXPECT_EQ(Messages().back().rfind("导入数据保存出错，已全部撤销！第 19 行：", 0), 0u)
      << Messages().back();
  EXPECT_NE(Messages().back().find("refused"), std::string::npos);
  EXPECT_FALSE(db::MainConnection()->InTransaction());
}

// The first imported row is marked as already present and the second is unticked, so only 3 of the
// 5 are stored.
TEST_F(LedgerWorkbookTest, RowsMarkedAsPresentAreNotSaved) {
  const fs::path file =
      WriteErrorTable(dir_.path(), "e.xlsx", "印花税台账信息", State().Reliefs.at(0).jmxzdm);
  ASSERT_EQ(Import(file).imported, 5);
  book_.table.First();
  book_.table.Edit();
  book_.table.SetText("bzhave", "1");
  ASSERT_TRUE(book_.table.Post());
  book_.table.Next();
  book_.table.Edit();
  book_.table.Set("bz", db::Value(int64_t{0}));
  ASSERT_TRUE(book_.table.Post());
  ASSERT_TRUE(SaveImportedRows(&book_, kDjxh, kShxydm, "2023-05-01 08:00:00"));
  EXPECT_EQ(Count(), "3");
}

}  // namespace
}  // namespace mbtq::ledger
