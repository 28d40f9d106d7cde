// filing-tool over shipped templates filled with xlsx-tool: its exit codes, and its output
// against the same check and build done in process.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/json.h"
#include "core/db/database.h"
#include "core/platform/process.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/registry/filing_context.h"
#include "core/workbook/request/filing_report.h"
#include "core/workbook/request/request_xml.h"
#include "temp_dir.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;

// Wraps a path in single quotes so /bin/sh keeps paths with spaces or CJK characters as one
// argument.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class FilingToolTest : public ::testing::Test {
 protected:
  // Copies the three app files the tool needs from MBTQ_DIST into a fresh app folder, and writes
  // the enterprise JSON that build reads through --enterprise; its fields equal the ones Context
  // sets by hand.
  void SetUp() override {
    const fs::path dist(MBTQ_DIST);
    fs::create_directories(dir_ / "app");
    for (const char* name : {"tax_sb.db", "ExcelSet.json", "关联业务往来.json"})
      fs::copy_file(dist / name, dir_ / "app" / name);
    test::WriteFile(dir_ / "enterprise.json",
                    R"({"swjgdm":"13301060000","djxh":"10113301000012345678",)"
                    R"("shxydm":"91330106MA2A000001","nsrmc":"杭州清河贸易有限公司"})");
  }
  // Closes the database that Context may have opened, so the next test starts with none open.
  void TearDown() override { db::CloseDatabase(); }

  // Runs a shell command line; its exit code.
  static int Run(const std::string& command) {
    std::string error;
    // Each command runs under a 120-second timeout so a hung tool fails the test instead of
    // blocking it; RunProgram must report no error of its own, and rc is the program's exit
    // status.
    const int rc =
        platform::RunProgram({"/bin/sh", "-c", "/usr/bin/timeout 120 " + command}, true, &error);
    EXPECT_TRUE(error.empty()) << error;
    return rc;
  }

  // A shipped template with cells set ("Sheet!A1=value").
  fs::path Fill(const std::string& tmpl, const std::vector<std::string>& cells) {
    // A new numbered output file for each call, so several filled copies in one test never
    // overwrite one another.
    const fs::path out = dir_ / ("filled" + std::to_string(++files_) + ".xlsx");
    std::string command = std::string("'") + MBTQ_XLSX_TOOL + "' set " +
                          Quoted(fs::path(MBTQ_DIST) / "template" / tmpl) + " " + Quoted(out);
    for (const std::string& cell : cells) command += " '" + cell + "'";
    EXPECT_EQ(Run(command), 0) << command;
    return out;
  }

  int Tool(const std::string& arguments, std::string* out) {
    const fs::path file = dir_ / "out.txt";
    // Standard output goes to out.txt for the caller and standard error to err.txt, which the
    // bad-argument test reads.
    const int rc = Run(std::string("'") + MBTQ_FILING_TOOL + "' " + arguments + " >" +
                       Quoted(file) + " 2>" + Quoted(dir_ / "err.txt"));
    *out = test::ReadFile(file);
    return rc;
  }

  // The options check and build both need; the leading and trailing spaces in these strings keep
  // options apart when they are concatenated.
  std::string Common(const std::string& function) {
    return "--appdir " + Quoted(dir_ / "app") + " --function " + function +
           " --period 2026-10-01:2026-12-31";
  }
  std::string BuildOptions() {
    return " --pzxh PZ0001 --enterprise " + Quoted(dir_ / "enterprise.json") +
           " --today 2026-12-14 --version 1.0.0 ";
  }

  // The context the tool builds, in process.
  FilingContext Context(const char* sbxmdm, const char* sbbddm) {
    std::string error;
    // Closes any open database before opening the copied one, so Context can be called more than
    // once in a test.
    db::CloseDatabase();
    EXPECT_TRUE(db::OpenDatabase(dir_ / "app" / "tax_sb.db", &error)) << error;
    FilingContext context;
    EXPECT_TRUE(LoadFilingContext(dir_ / "app", sbxmdm, sbbddm, &context, &error)) << error;
    // Sets by hand the same period, numbers, names and version the command line passes, and pins
    // the clock to the --today date, so in-process output can equal the tool's byte for byte.
    context.sssq_q = "2026-10-01";
    context.sssq_z = "2026-12-31";
    context.pzxh = "PZ0001";
    context.swjgdm = "13301060000";
    context.djxh = "10113301000012345678";
    context.shxydm = "91330106MA2A000001";
    context.nsrmc = "杭州清河贸易有限公司";
    context.app_version = "1.0.0";
    const base::TimePoint today = base::FromCivil({2026, 12, 14});
    context.clock = [today] { return today; };
    return context;
  }

  static std::unique_ptr<sheet::Workbook> Load(const fs::path& file) {
    std::string error;
    auto book = sheet::LoadXlsx(file, &error);
    EXPECT_TRUE(book) << error;
    return book;
  }

  test::TempDir dir_;
  int files_ = 0;
};

constexpr char kLand[] = "城镇土地使用税模板.xlsx";
// Ends in "!" so it prefixes a cell reference, as xlsx-tool's "Sheet!A1=value" arguments need.
const std::string kLandSheet = "城镇土地使用税申报-土地信息采集!";

TEST_F(FilingToolTest, CheckPrintsWhatTheCheckFinds) {
  const fs::path failing = Fill(kLand, {kLandSheet + "B6=TD001", kLandSheet + "D6=地块一"});
  std::string out;
  // Only B6 and D6 are set, so check exits with 1 and prints a report pointing at J6.
  EXPECT_EQ(Tool("check " + Common("cztdsyssycj") + " " + Quoted(failing), &out), 1);
  auto book = Load(failing);
  const FilingContext context = Context("cztdsyssycj", "");
  const base::Json report = CheckReport(*book, CheckWorkbook(*book, context));
  // The tool prints the report's JSON dump followed by one newline.
  EXPECT_EQ(out, report.dump() + "\n");
  EXPECT_EQ(report["cell"], "J6");

  std::vector<std::string> cells;
  // Adding J6, K6, L6, V6 and X6 makes the same sheet pass.
  for (const char* cell : {"B6=TD001", "D6=地块一", "J6=2020-01-01", "K6=100", "L6=330106|西湖区",
                           "V6=1|一级", "X6=2026-01-01"})
    cells.push_back(kLandSheet + cell);
  const fs::path passing = Fill(kLand, cells);
  EXPECT_EQ(Tool("check " + Common("cztdsyssycj") + " " + Quoted(passing), &out), 0);
  auto passed = Load(passing);
  const base::Json ok = CheckReport(*passed, CheckWorkbook(*passed, context));
  EXPECT_EQ(out, ok.dump() + "\n");
  // The summary counts one data row and ends with CRLF.
  EXPECT_EQ(ok["summary"], "城镇土地使用税申报-土地信息采集 共 1 行数据\r\n");

  // The same workbook built: the request the window would send.
  EXPECT_EQ(Tool("build " + Common("cztdsyssycj") + BuildOptions() + Quoted(passing), &out), 0);
  EXPECT_EQ(out, RequestText(BuildJsonRequest(*passed, context)));
  // slrq carries the --today date, which only matches because Context pins the clock to the same
  // day.
  EXPECT_NE(out.find("\"slrq\": \"2026-12-14\""), std::string::npos);
}

TEST_F(FilingToolTest, CigaretteReturnBuildsXml) {
  const std::string s = "卷烟批发企业月份销售明细清单!";
  const fs::path file = Fill("卷烟消费税纳税申报表（批发）.xlsx",
                             {s + "A4=1", s + "B4=6901028001", s + "C4=中华 & <软>",
                              s + "D4=1|甲类", s + "E4=2|批发", s + "G4=30"});
  std::string out;
  EXPECT_EQ(Tool("build " + Common("jypfxfs") + BuildOptions() + Quoted(file), &out), 0);
  auto book = Load(file);
  const RequestResult in_process = BuildXmlRequest(*book, Context("jypfxfs", ""));
  ASSERT_TRUE(in_process.ok) << in_process.message;
  EXPECT_EQ(out, in_process.xml);
  EXPECT_NE(out.find("<jypzgg>中华 &amp; &lt;软&gt;</jypzgg>"), std::string::npos) << out;
}

TEST_F(FilingToolTest, BadArgumentsAndFilesExitWithTwo) {
  const fs::path file = Fill(kLand, {kLandSheet + "B6=TD001"});
  test::WriteFile(dir_ / "bad.xlsx", "not a workbook");
  std::string out;
  // Each case must exit with 2 and write something to standard error: no arguments, an unknown
  // command, a missing --period, no file, an unknown function, a file that is no workbook, a
  // missing app folder, a period without an end, and a build without its other required options.
  const std::string cases[] = {
      "",
      "sign " + Common("cztdsyssycj") + " " + Quoted(file),
      "check --appdir " + Quoted(dir_ / "app") + " --function cztdsyssycj " + Quoted(file),
      "check " + Common("cztdsyssycj") + "",
      "check " + Common("nosuchfunction") + " " + Quoted(file),
      "check " + Common("cztdsyssycj") + " " + Quoted(dir_ / "bad.xlsx"),
      "check --appdir " + Quoted(dir_ / "nowhere") +
          " --function cztdsyssycj --period 2026-10-01:2026-12-31 " + Quoted(file),
      "check --appdir " + Quoted(dir_ / "app") + " --function cztdsyssycj --period 2026-10-01 " +
          Quoted(file),
      "build " + Common("cztdsyssycj") + " --today 2026-12-14 " + Quoted(file),
  };
  for (const std::string& arguments : cases) {
    EXPECT_EQ(Tool(arguments, &out), 2) << arguments;
    EXPECT_FALSE(test::ReadFile(dir_ / "err.txt").empty()) << arguments;
  }
}

}  // namespace
}  // namespace mbtq::workbook
