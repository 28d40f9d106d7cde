// The first filing of an enterprise from the login to the uploads, scripted offscreen against
// the stand-in with its validation on and the browser launcher faked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "core/base/json.h"
#include "core/bureau/endpoints.h"
#include "core/platform/desktop.h"
#include "core/sheet/cell_address.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "filing_fixture.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"
#include "gui/mainwin/main_window.h"
#include "gui/start/login_dialog.h"
#include "gui/workbook/bb_merge.h"
#include "qt_app.h"

namespace mbtq::gui {
namespace {

namespace fs = std::filesystem;
using base::Json;
using test::kQinghe;

// The three upload endpoints; at the end each must have exactly one request in sim_'s journal, and
// each must carry cookie lines.
constexpr const char* kStampImport = bureau::endpoints::kDataImport;
constexpr const char* kLandImport = bureau::endpoints::kLandImport;
constexpr const char* kFileUpload = bureau::endpoints::kFileUpload;
// Every stamp duty cell is written and read through this sheet name, which FindSheet must match
// exactly in the loaded workbook.
constexpr char kStampSheet[] = "印花税税源信息采集表";

class FirstFilingTest : public test::FilingFixture {
 protected:
  // Runs the fixture's own setup first, so the fixture is ready before the run starts.
  void SetUp() override {
    test::App();
    FilingFixture::SetUp();
    // A fatal failure in the fixture's setup leaves nothing to log in against, so StartNewRun is
    // skipped.
    if (HasFatalFailure()) return;
    // Nobody is logged in yet: the login dialog makes the enterprise current.
    StartNewRun();
  }
  // Frees the windows the launcher owns, such as the workbooks opened through the main window,
  // before the fixture tears down its own state.
  void TearDown() override {
    FreeOwnedForms();
    FilingFixture::TearDown();
  }

  // Clicks the main window's item by group and caption, then looks up the workbook window by its
  // component name. It returns null, with a failure recorded, when none opened. A window whose
  // book failed to load is still returned, but the failure is recorded.
  TfrmBBMerge* Open(TfrmMain& main, const char* group, const char* caption) {
    main.ClickItem(QString::fromUtf8(group), QString::fromUtf8(caption));
    auto* form = qobject_cast<TfrmBBMerge*>(FindOwnedForm("frmBBMerge"));
    EXPECT_NE(form, nullptr) << caption;
    if (form) {
      EXPECT_NE(form->Book().Book(), nullptr) << caption;
    }
    return form;
  }
  // Parses an A1-style name into row and column, then writes text through the book by sheet index.
  // An ASSERT here only leaves the helper, so the test goes on after a failed write.
  static void Put(TfrmBBMerge& form, const std::string& sheet, const std::string& cell,
                  const std::string& text) {
    int row = 0;
    int col = 0;
    ASSERT_TRUE(sheet::ParseCellName(cell, &row, &col));
    const sheet::Sheet* s = form.Book().Book()->FindSheet(sheet);
    ASSERT_NE(s, nullptr) << sheet;
    ASSERT_TRUE(form.Book().WriteCell(s->index(), row, col, sheet::CellValue::Text(text)))
        << sheet << "!" << cell;
  }
  // Returns the cell's display text, or an empty string when the sheet is missing. The row scan
  // below takes an empty result as the end of the prefilled rows.
  static std::string Cell(TfrmBBMerge& form, const std::string& sheet, const std::string& cell) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(cell, &row, &col));
    const sheet::Sheet* s = form.Book().Book()->FindSheet(sheet);
    return s ? s->DisplayText(row, col) : std::string();
  }
  // Counts the requests recorded for the path whose "query" field contains query_part. An entry
  // without a query reads as "", and an empty query_part matches every request, since find("") is
  // 0.
  size_t Count(const std::string& path, const std::string& query_part = "") const {
    size_t n = 0;
    for (const Json& e : sim_->Requests(path))
      if (e.value("query", "").find(query_part) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(FirstFilingTest, FromTheLoginToTheUploads) {
  // The login dialog, as the clerk fills it.
  LoginDialogGate gate;
  // Fires once ShowLogin's modal dialog runs its event loop. It fills the enterprise id and
  // password, then presses the button, which ends the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TFrmLogin_check*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->cbb_qy()->setEditText(kQinghe.id);
    dialog->edt_pwd()->setText(kQinghe.password);
    dialog->RzBmpButton1()->click();
  });
  // Blocks until the dialog above has been answered and closed.
  const start::LoginResult login = gate.ShowLogin();
  ASSERT_TRUE(login.logged_in) << testing::PrintToString(Messages());
  gate.SelectEnterprise(login.qyid);
  ASSERT_EQ(bureau::Session().Enterprise().nsrmc, kQinghe.name);

  TfrmMain main;
  // The main window can ask to end while it is being built; the collected messages say why.
  ASSERT_FALSE(main.EndRequested()) << testing::PrintToString(Messages());
  main.show();
  ASSERT_TRUE(test::WaitFor([&] { return main.isVisible(); }, 2000));

  // Stamp duty: the recognised items come prefilled; the clerk completes them.
  TfrmBBMerge* form = Open(main, "信息采集", "印花税税源信息采集表");
  ASSERT_NE(form, nullptr);
  std::vector<std::string> rows;
  // Scans column A from row 8 down to the first empty cell. For example, with A8 and A9 filled and
  // A10 empty, rows becomes {"8","9"}.
  for (int row = 8; !Cell(*form, kStampSheet, "A" + std::to_string(row)).empty(); ++row)
    rows.push_back(std::to_string(row));
  ASSERT_GE(rows.size(), 2u);
  const std::string sssq_z = form->Book().sssq_z();
  for (size_t i = 0; i < rows.size(); ++i) {
    Put(*form, kStampSheet, "B" + rows[i], "HT-2026-" + std::to_string(i + 1));
    Put(*form, kStampSheet, "I" + rows[i], sssq_z);
    // Column K gets 10000 times the item's position, so the second row, row 9, holds 20000, which
    // the restore check reads back.
    Put(*form, kStampSheet, "K" + rows[i], std::to_string(10000 * (i + 1)));
  }
  // A third row the clerk adds and deletes again: the prefilled rows stay.
  const int extra = 8 + static_cast<int>(rows.size());
  Put(*form, kStampSheet, "A" + std::to_string(extra), std::to_string(rows.size() + 1));
  Put(*form, kStampSheet, "B" + std::to_string(extra), "HT-2026-X");
  SpreadsheetView* view = form->dxExcel();
  ASSERT_TRUE(view->SetActiveSheet(form->Book().Book()->SheetIndex(kStampSheet)));
  // The selection is zero-based, so index extra - 1 is sheet row extra, the row the delete
  // question names; columns 0 to 3 cover A to D.
  view->SelectRange({extra - 1, 0, extra - 1, 3});
  form->bt_del()->click();
  EXPECT_EQ(LastMessage(), "是否确认需要删除第 " + std::to_string(extra) + " 行信息");
  EXPECT_EQ(Cell(*form, kStampSheet, "B" + std::to_string(extra)), "");
  EXPECT_EQ(Cell(*form, kStampSheet, "B8"), "HT-2026-1");

  // 保 存, 重 置, then the cached copy back as the quick selection hands it (122).
  form->bt_temp()->click();
  EXPECT_EQ(LastMessage(), "已保存为缓存数据！");
  form->bt_clear()->click();
  EXPECT_EQ(Cell(*form, kStampSheet, "B8"), "");
  const fs::path temp = form->Book().CopiesFolder() / "temp";
  ASSERT_TRUE(fs::is_directory(temp));
  // Takes the first cached copy in the folder and sends its path as a restore notice, which
  // reloads the cells.
  const fs::path cached = fs::directory_iterator(temp)->path();
  FormResultEvent restore(base::NoticeCode::kRestoreWorkbook, QString::fromStdString(cached));
  QCoreApplication::sendEvent(form, &restore);
  EXPECT_EQ(Cell(*form, kStampSheet, "B8"), "HT-2026-1");
  EXPECT_EQ(Cell(*form, kStampSheet, "K9"), "20000");

  // 上传至电子税务局: the summary and the question, both copies, the import, the page.
  form->bt_save()->click();
  // The 15 bytes compared are the UTF-8 tail of the summary message: the five-character question
  // that ends it.
  const auto messages = Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2].substr(messages[messages.size() - 2].size() - 15),
            "确认提交？");
  EXPECT_EQ(LastMessage(), "数据上传成功！是否前往页面查看？");
  const fs::path stamp_copy = form->Book().CopiesFolder() / "save.xlsx";
  EXPECT_TRUE(fs::exists(stamp_copy));
  size_t copies = 0;
  for (auto it = fs::directory_iterator(temp); it != fs::directory_iterator(); ++it) ++copies;
  EXPECT_GE(copies, 1u);  // the submission's cached copy (may share the second of 保 存)
  // opened_ records the URLs given to the faked launcher; answering the question opened the stamp
  // duty page once.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], sim_->url() + "/dzswjsbwebxyw/view/yhs/yhslfsycj.html");

  // 代扣代缴: the saved file itself, the page with its query.
  form = Open(main, "数据申报", "代扣代缴");
  ASSERT_NE(form, nullptr);
  for (const test::CellText& c : test::kWithholdingCells)
    Put(*form, test::kWithholdingSheet, c.cell, c.text);
  form->bt_save()->click();
  EXPECT_EQ(LastMessage(), "数据上传成功！是否前往页面查看？");
  const fs::path dk_copy = form->Book().CopiesFolder() / "save.xlsx";
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], sim_->url() +
                            "/zjgfzjdzswjsbweb/view/dkdj/index.html?pzxh=10013301000000000108"
                            "&sbxmdm=sb_dkdj&sbbddm=");

  // Land: the JSON import.
  form = Open(main, "信息采集", "城镇土地使用税税源采集模板");
  ASSERT_NE(form, nullptr);
  for (const test::CellText& c : test::kLandCells) Put(*form, test::kLandSheet, c.cell, c.text);
  form->bt_save()->click();
  EXPECT_EQ(LastMessage(), "数据上传成功！是否前往页面查看？");

  // The cigarette return: its XML kept beside the copy, no request.
  const size_t journal = sim_->Journal().size();
  form = Open(main, "数据申报", "卷烟消费税纳税申报表（批发）");
  ASSERT_NE(form, nullptr);
  const std::string cig = "卷烟批发企业月份销售明细清单";
  for (const auto& [cell, text] :
       std::vector<std::pair<std::string, std::string>>{{"A4", "1"},
                                                        {"B4", "6901028001"},
                                                        {"C4", "中华"},
                                                        {"D4", "1|甲类"},
                                                        {"E4", "2|批发"},
                                                        {"F4", "10"},
                                                        {"G4", "30"}})
    Put(*form, cig, cell, text);
  form->bt_save()->click();
  const fs::path xml = form->Book().CopiesFolder() / "save.xml";
  EXPECT_EQ(LastMessage(), "申报数据已保存为 " + xml.string() + "，未上传至电子税务局。");
  EXPECT_TRUE(fs::exists(xml));
  EXPECT_EQ(sim_->Journal().size(), journal);

  // What the stand-in saw: one login and one ticket, the lists once, the cookie everywhere.
  bureau::WaitTaxPlaceQueries();
  EXPECT_EQ(Count(bureau::endpoints::kLogin), 1u);
  // Only queries whose text contains "ticket=" are counted.
  EXPECT_EQ(Count(bureau::endpoints::kPlaceQuery, "ticket="), 1u);
  EXPECT_EQ(Count(bureau::endpoints::kFunctionList), 1u);
  EXPECT_EQ(Count(bureau::endpoints::kTaxTypes), 1u);
  for (const char* path : {kStampImport, kFileUpload, kLandImport}) {
    const auto requests = sim_->Requests(path);
    ASSERT_EQ(requests.size(), 1u) << path;
    EXPECT_FALSE(test::BureauSim::CookieLines(requests[0]).empty()) << path;
  }
  const Json uploads = sim_->Uploads();
  // The uploads come in submission order: stamp duty, the withholding file and land. Index 1 is
  // the file upload, whose stored file must equal the saved withholding copy byte for byte.
  ASSERT_EQ(uploads.size(), 3u);
  for (const Json& u : uploads) EXPECT_EQ(u["validation"], "ok") << u.dump();
  EXPECT_EQ(uploads[1]["path"], kFileUpload);
  EXPECT_EQ(test::ReadFile(uploads[1]["file"].get<std::string>()), test::ReadFile(dk_copy));
  // The stamp duty's submitted copy is the period's, where the quick selection lists it.
  std::string error;
  // LoadXlsx returns null on failure and fills error with the reason.
  auto submitted = sheet::LoadXlsx(stamp_copy, &error);
  ASSERT_NE(submitted, nullptr) << error;
  // Row 7 and column 1 are zero-based, so this reads B8.
  EXPECT_EQ(submitted->FindSheet(kStampSheet)->DisplayText(7, 1), "HT-2026-1");
  EXPECT_EQ(stamp_copy.parent_path().parent_path().filename(), "印花税税源信息采集模板");
}

}  // namespace
}  // namespace mbtq::gui
