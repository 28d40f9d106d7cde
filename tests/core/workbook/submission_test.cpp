/*
 * Tests Submission::Submit against sim_, the fixture's bureau server. A run disables the panel,
 * checks the rows, asks for confirmation and writes save.xlsx plus a cached copy. It then uploads
 * by land import, file upload or entrusted upload, reports the result and may open the function's
 * page. In each test here, the panel is re-enabled after the last message. Two functions are
 * instead saved locally without a single request: the cigarette return as XML, and the house
 * listing where the clerk chooses. The text helpers FunctionPageUrl and EntrustedAnswerText are
 * checked separately.
 */
#include "core/workbook/submission/submission.h"
#include "core/base/json.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bureau/endpoints.h"
#include "core/bureau/services.h"
#include "core/platform/desktop.h"
#include "core/sheet/cell_address.h"
#include "filing_fixture.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;
using base::Json;

// Upload paths used to aim faults at one request kind and to look up the requests that were sent.
constexpr const char* kLandPath = bureau::endpoints::kLandImport;
constexpr const char* kFilePath = bureau::endpoints::kFileUpload;
constexpr const char* kEntrustedPath = bureau::endpoints::kEntrustedUpload;
constexpr char kWait[] = "正在上传数据，请稍候...";
constexpr char kAccepted[] = "数据上传成功！是否前往页面查看？";

// The window around the book: records what the submission asks of it.
class FakeView : public SubmitView {
 public:
  // Keeps a reference to the fixture's UI so EnablePanel can read its message count; the FakeUi
  // must outlive the view.
  explicit FakeView(const test::FakeUi& ui) : ui_(ui) {}
  void HideEditors() override { ++hidden; }
  // The message count noted at re-enabling lets ExpectCleanEnd prove no box appeared after the
  // panel came back.
  void EnablePanel(bool enabled) override {
    panel.push_back(enabled);
    if (enabled) messages_when_enabled = ui_.messages().size();
  }
  int ActiveSheet() const override { return active; }
  // The during hook fires when the flow activates a sheet, giving a test a point inside a running
  // Submit.
  void ActivateSheet(int sheet) override {
    active = sheet;
    if (during) during();
  }
  void ShowCell(int sheet, int row, int col) override { shown = {sheet, row, col}; }
  void SelectActiveCell() override { ++reselected; }

  int hidden = 0;
  std::vector<bool> panel;
  size_t messages_when_enabled = 0;
  int active = 0;
  std::vector<int> shown;
  int reselected = 0;
  std::function<void()> during;  // runs while the flow is under way

 private:
  const test::FakeUi& ui_;
};

class SubmissionTest : public test::FilingFixture {
 protected:
  // Opens a function as the main window would: the bureau's own menu entry (pzxh, fwdz, ljdz).
  void OpenFunction(ReportBook& book, const std::string& sbxmdm, const std::string& sbbddm = "") {
    // The function list is fetched only when the session has none yet.
    auto& functions = bureau::Session().Shared()->jsFunctions;
    if (!functions.is_array() || functions.empty()) {
      std::string error;
      ASSERT_TRUE(bureau::FetchFunctionList(&error)) << error;
    }
    std::string index;
    // The menu index is "i", or "i_j" when form j matches sbbddm. For example, function 2 with
    // form 0 gives "2_0". An empty sbbddm also matches a form whose own sbbddm is empty.
    for (size_t i = 0; i < functions.size() && index.empty(); ++i) {
      if (functions[i].value("sbxmdm", "") != sbxmdm) continue;
      index = std::to_string(i);
      const Json forms = functions[i].value("sbbd", Json::array());
      for (size_t j = 0; j < forms.size(); ++j)
        if (forms[j].value("sbbddm", "") == sbbddm) index += "_" + std::to_string(j);
    }
    ASSERT_FALSE(index.empty()) << sbxmdm;
    bureau::Session().SetMenuIndex(index);
    ASSERT_TRUE(book.SetInfo(Filter(sbxmdm, sbbddm))) << LastMessage();
  }
  // The entry is returned by reference, so tests can change its ljdz or pzxh in place; a missing
  // entry throws.
  Json& MenuEntry(const std::string& sbxmdm) {
    for (Json& entry : bureau::Session().Shared()->jsFunctions)
      if (entry.value("sbxmdm", "") == sbxmdm) return entry;
    throw std::runtime_error("no menu entry " + sbxmdm);
  }
  static void Put(ReportBook& book, const std::string& sheet, const std::string& cell,
                  const std::string& text) {
    int row = 0;
    int col = 0;
    ASSERT_TRUE(sheet::ParseCellName(cell, &row, &col)) << cell;
    sheet::Sheet* s = book.Book()->FindSheet(sheet);
    ASSERT_NE(s, nullptr) << sheet;
    s->SetText(row, col, text);
  }
  void FillLand(ReportBook& book) {
    for (const test::CellText& c : test::kLandCells) Put(book, test::kLandSheet, c.cell, c.text);
  }
  void FillWithholding(ReportBook& book) {
    for (const test::CellText& c : test::kWithholdingCells)
      Put(book, test::kWithholdingSheet, c.cell, c.text);
  }
  fs::path SavedCopy(const ReportBook& book) const { return book.CopiesFolder() / "save.xlsx"; }
  size_t CachedCopies(const ReportBook& book) const {
    std::error_code ec;
    size_t n = 0;
    // A missing temp folder sets the error code and counts as zero copies.
    for (auto it = fs::directory_iterator(book.CopiesFolder() / "temp", ec);
         !ec && it != fs::directory_iterator(); ++it)
      ++n;
    return n;
  }
  // Every exit: the panel on again after the last message, the wait text gone.
  void ExpectCleanEnd(const FakeView& view, const std::string& label) {
    // At least two panel calls are required: off when the run starts and on when it ends.
    ASSERT_GE(view.panel.size(), 2u) << label;
    EXPECT_FALSE(view.panel.front()) << label;
    EXPECT_TRUE(view.panel.back()) << label;
    EXPECT_EQ(view.messages_when_enabled, ui_.messages().size()) << label;
    EXPECT_FALSE(ui_.wait_visible()) << label;
  }
};

TEST_F(SubmissionTest, AnAcceptedImportSavesBothCopiesAndOpensThePage) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "cztdsyssycj");
  FillLand(book);
  FakeView view(ui_);
  Submission submission(book, &view);
  bool second = true;
  // A second Submit made while the first is running returns false without starting another run.
  view.during = [&] {
    if (submission.Running()) second = submission.Submit();
  };
  EXPECT_TRUE(submission.Submit()) << LastMessage();
  EXPECT_FALSE(second);  // the second press while the first runs is ignored
  EXPECT_FALSE(submission.Running());
  // Two boxes: the confirmation with the row count, then the Yes/No offer to open the page.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], "城镇土地使用税申报-土地信息采集 共 1 行数据\r\n\r\n确认提交？");
  EXPECT_EQ(Messages()[1], kAccepted);
  EXPECT_EQ(ui_.messages()[1].box.buttons, base::MsgButtons::kYesNo);
  ExpectCleanEnd(view, "land");
  EXPECT_EQ(view.panel.size(), 2u);
  EXPECT_EQ(view.hidden, 1);
  EXPECT_TRUE(fs::exists(SavedCopy(book)));
  EXPECT_EQ(CachedCopies(book), 1u);
  const auto waits = ui_.wait_texts();
  EXPECT_NE(std::find(waits.begin(), waits.end(), kWait), waits.end());
  const Json uploads = sim_->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["path"], kLandPath);
  EXPECT_EQ(uploads[0]["validation"], "ok") << uploads[0]["validation"].dump();
  // The uploaded grid carries the land name written by FillLand.
  EXPECT_EQ(uploads[0]["body"]["tdsyxxdrGrid"][0]["tdmc"], "地块一");
  ASSERT_EQ(opened_.size(), 1u);
  // The page is the server address followed by the menu entry's fwdz and ljdz.
  EXPECT_EQ(opened_[0], sim_->url() + "/dzswjsbwebxyw/view/cztdsyssycj/cztdsys.html");

  // "No" to the page opens nothing; an empty ljdz opens nothing even after "Yes".
  ui_.QueueAnswer(base::MsgAnswer::kYes);
  ui_.QueueAnswer(base::MsgAnswer::kNo);
  EXPECT_TRUE(submission.Submit());
  MenuEntry("cztdsyssycj")["ljdz"] = "";
  EXPECT_TRUE(submission.Submit());
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_EQ(sim_->Uploads().size(), 3u);
}

TEST_F(SubmissionTest, NoOrFailingChecksSaveAndSendNothing) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "cztdsyssycj");
  FakeView view(ui_);
  Submission submission(book, &view);
  // The template as it opens has no data row.
  EXPECT_FALSE(submission.Submit());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].box.buttons, base::MsgButtons::kOk);
  EXPECT_EQ(view.reselected, 1);
  ExpectCleanEnd(view, "empty");
  // A row missing a required cell: its sheet and cell are shown.
  Put(book, "城镇土地使用税申报-土地信息采集", "B6", "TD001");
  EXPECT_FALSE(submission.Submit());
  ASSERT_EQ(view.shown.size(), 3u);
  EXPECT_EQ(view.shown[1], 5);
  // Declined.
  FillLand(book);
  // Declining happens before any saving, so no copies folder exists and nothing was sent.
  ui_.QueueAnswer(base::MsgAnswer::kNo);
  EXPECT_FALSE(submission.Submit());
  EXPECT_EQ(LastMessage().substr(LastMessage().size() - 15), "确认提交？");
  ExpectCleanEnd(view, "declined");
  EXPECT_FALSE(fs::exists(book.CopiesFolder()));
  EXPECT_TRUE(sim_->Requests(kLandPath).empty());
  // A folder that cannot be written: the message, nothing sent.
  test::WriteFile(dir_ / "blocked", "a file where the folder should be");
  bureau::Session().SetSavedDir(dir_ / "blocked");
  // The folder is written before the upload, so the write error stops the run before any request.
  EXPECT_FALSE(submission.Submit());
  EXPECT_EQ(LastMessage().rfind("Err:", 0), 0u) << LastMessage();
  EXPECT_TRUE(sim_->Requests(kLandPath).empty());
  ExpectCleanEnd(view, "blocked");
}

TEST_F(SubmissionTest, EveryImportFaultEndsInItsText) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "cztdsyssycj");
  FillLand(book);
  FakeView view(ui_);
  Submission submission(book, &view);
  const std::string prefix = "上传城镇土地使用税税源信息出错！\r\n";
  struct Case {
    const char* label;
    Json fault;  // empty: the stand-in's own refusal
    std::string text;
    bool prefix_only;
  };
  const Case cases[] = {
      {"500", Json{{"kind", "status"}, {"status", 500}}, prefix, true},
      {"closed", Json{{"kind", "close"}}, prefix, true},
      {"html",
       Json{{"kind", "body"}, {"body", "<html>维护中</html>"}, {"contentType", "text/html"}},
       "服务器返回城镇土地使用税税源信息有误1！", false},
      {"not json", Json{{"kind", "body"}, {"body", "{oops"}},
       "服务器返回城镇土地使用税税源信息有误1！", false},
      {"refused",
       Json{{"kind", "result"}, {"resultCode", "400100"}, {"resultMsg", "第1行土地面积有误！"}},
       "第1行土地面积有误！", false},
      {"expired", Json{{"kind", "unauthenticated"}}, "会话已失效，请重新登录电子税务局！", false},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = kLandPath;
    sim_->Fault(fault);
    const size_t before = ui_.messages().size();
    view.panel.clear();
    EXPECT_FALSE(submission.Submit()) << c.label;
    // Each fault adds two boxes, the confirmation and the error. Transport faults are checked by
    // prefix only because details follow it.
    ASSERT_EQ(ui_.messages().size(), before + 2) << c.label;
    if (c.prefix_only)
      EXPECT_EQ(LastMessage().rfind(c.text, 0), 0u) << c.label << ": " << LastMessage();
    else
      EXPECT_EQ(LastMessage(), c.text) << c.label;
    ExpectCleanEnd(view, c.label);
  }
  // save.xlsx is written before the upload, so it survives every fault.
  EXPECT_TRUE(fs::exists(SavedCopy(book)));  // kept whatever the bureau said
  // The stand-in's own check: a registration number that is not the place's.
  sim_->Control("/__sim/account",
                Json{{"user", test::kQinghe.id}, {"set", Json{{"djxh", "10113301000099999999"}}}});
  EXPECT_FALSE(submission.Submit());
  EXPECT_NE(LastMessage().find("djxh应为“10113301000099999999”"), std::string::npos)
      << LastMessage();
  EXPECT_EQ(LastMessage().rfind("第1条", 0), 0u) << LastMessage();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(SubmissionTest, FileUploadsSendTheSavedCopyAndEndInTheirTexts) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "sb_dkdj");
  FillWithholding(book);
  FakeView view(ui_);
  Submission submission(book, &view);
  ASSERT_TRUE(submission.Submit()) << LastMessage();
  EXPECT_EQ(LastMessage(), kAccepted);
  const Json uploads = sim_->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["validation"], "ok") << uploads[0]["validation"].dump();
  EXPECT_EQ(uploads[0]["query"]["pzxh"], "10013301000000000108");
  // The uploaded file is byte-for-byte the save.xlsx just written, and its request carries a
  // single cookie line.
  EXPECT_EQ(test::ReadFile(uploads[0]["file"].get<std::string>()), test::ReadFile(SavedCopy(book)));
  const auto requests = sim_->Requests(kFilePath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(test::BureauSim::CookieLines(requests[0]).size(), 1u);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], sim_->url() +
                            "/zjgfzjdzswjsbweb/view/dkdj/index.html?pzxh=10013301000000000108"
                            "&sbxmdm=sb_dkdj&sbbddm=");

  const std::string failed = "数据上传失败！\r\n";
  struct Case {
    const char* label;
    Json fault;
    std::string text;
  };
  const Case cases[] = {
      {"500", Json{{"kind", "status"}, {"status", 500}}, failed + "请求服务出错！\r\n"},
      {"closed", Json{{"kind", "close"}}, failed + "请求服务出错！\r\n"},
      {"html",
       Json{{"kind", "body"}, {"body", "<html>维护中</html>"}, {"contentType", "text/html"}},
       failed + "服务器返回信息错误！"},
      {"not json", Json{{"kind", "body"}, {"body", "{oops"}}, failed + "服务器返回信息错误！"},
      {"code", Json{{"kind", "body"}, {"body", R"({"code":"2","msg":"文件格式有误"})"}},
       failed + "2 文件格式有误"},
      {"expired", Json{{"kind", "unauthenticated"}}, failed + " "},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = kFilePath;
    sim_->Fault(fault);
    view.panel.clear();
    EXPECT_FALSE(submission.Submit()) << c.label;
    EXPECT_EQ(LastMessage().rfind(c.text, 0), 0u) << c.label << ": " << LastMessage();
    ExpectCleanEnd(view, c.label);
  }
  // The stand-in's own check: a voucher number the bureau does not know.
  MenuEntry("sb_dkdj")["pzxh"] = "PZ&1";
  EXPECT_FALSE(submission.Submit());
  EXPECT_EQ(LastMessage(), failed + "1 pzxh应为“10013301000000000108”！");
  EXPECT_EQ(sim_->Requests(kFilePath).back()["query"],
            "type=sbwjdr&sbxmdm=sb_dkdj&sbbddm=&pzxh=PZ%261");
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(SubmissionTest, AFileUploadThatTimesOutEndsInItsText) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "sb_dkdj");
  FillWithholding(book);
  FakeView view(ui_);
  Submission submission(book, &view);
  // A 31-second delay makes the upload time out, which is reported like other transport failures.
  sim_->Fault(Json{{"path", kFilePath}, {"kind", "delay"}, {"ms", 31000}});
  EXPECT_FALSE(submission.Submit());
  EXPECT_EQ(LastMessage().rfind("数据上传失败！\r\n请求服务出错！\r\n", 0), 0u) << LastMessage();
  ExpectCleanEnd(view, "timeout");
}

TEST_F(SubmissionTest, EntrustedAnswersShowTheBureausChecks) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "wtdz", "wtdzmxb");
  const std::string sheet = "委托代征明细报告表";
  // The form's own period cells, at row 3 columns 1 and 4, supply the dates written into L9 and
  // M9.
  const std::string from = book.Book()->FindSheet(sheet)->DisplayText(3, 1);
  const std::string to = book.Book()->FindSheet(sheet)->DisplayText(3, 4);
  for (const auto& [cell, text] :
       std::vector<std::pair<std::string, std::string>>{{"A9", "91330106MA2B000002"},
                                                        {"B9", "杭州某某个体户"},
                                                        {"I9", "10101|增值税"},
                                                        {"J9", "101010101|货物"},
                                                        {"L9", from},
                                                        {"M9", to},
                                                        {"N9", "5000"},
                                                        {"O9", "0.03"}})
    Put(book, sheet, cell, text);
  FakeView view(ui_);
  Submission submission(book, &view);
  struct Case {
    const char* mode;
    Json fault;
    bool accepted;
    std::string text;
  };
  const Case cases[] = {
      {"", Json(), true, "上传成功！"},  // the stand-in's checks find nothing
      {"ok", Json(), true, "上传成功！"},
      {"checks", Json(), false,
       "以下是强制校验项\r\n第9行被代征单位纳税人识别号不能为空 \r\n以下是建议校验项\r\n "
       "第9行计税依据为0，请确认"},
      {"empty", Json(), false, "校验未通过！"},
      {"", Json{{"kind", "body"}, {"body", "{oops"}}, false,
       "数据上传失败！\r\n服务器返回信息错误！"},
      {"", Json{{"kind", "status"}, {"status", 503}}, false,
       "数据上传失败！\r\n请求服务出错！\r\n"},
  };
  for (const Case& c : cases) {
    // Each mode sets how the server answers the entrusted upload. Forced and suggested checks
    // arrive under their headings, and an empty check list falls back to the message text.
    sim_->Control("/__sim/config", Json{{"wtdzAnswer", c.mode}});
    if (!c.fault.is_null()) {
      Json fault = c.fault;
      fault["path"] = kEntrustedPath;
      sim_->Fault(fault);
    }
    view.panel.clear();
    EXPECT_EQ(submission.Submit(), c.accepted) << c.mode << " " << c.fault.dump();
    EXPECT_EQ(LastMessage().rfind(c.text, 0), 0u) << c.mode << ": " << LastMessage();
    ExpectCleanEnd(view, c.mode);
  }
  EXPECT_TRUE(opened_.empty());  // the entrusted upload offers no page
  // The entrusted query carries no sbbddm, although the function was opened with one.
  EXPECT_EQ(sim_->Requests(kEntrustedPath).front()["query"], "type=wtdz&sbxmdm=wtdz");
}

TEST_F(SubmissionTest, TheCigaretteReturnIsSavedBesideTheCopyAndNotSent) {
  ReportBook book(nullptr, nullptr);
  OpenFunction(book, "jypfxfs");
  const std::string sheet = "卷烟批发企业月份销售明细清单";
  for (const auto& [cell, text] :
       std::vector<std::pair<std::string, std::string>>{{"A4", "1"},
                                                        {"B4", "6901028001"},
                                                        {"C4", "中华"},
                                                        {"D4", "1|甲类"},
                                                        {"E4", "2|批发"},
                                                        {"F4", "10"},
                                                        {"G4", "30"}})
    Put(book, sheet, cell, text);
  FakeView view(ui_);
  Submission submission(book, &view);
  const size_t journal = sim_->Journal().size();
  // Submit returns false even though the XML was saved, because nothing reached the bureau.
  EXPECT_FALSE(submission.Submit());
  const fs::path xml = book.CopiesFolder() / "save.xml";
  EXPECT_EQ(LastMessage(), "申报数据已保存为 " + xml.string() + "，未上传至电子税务局。");
  EXPECT_NE(test::ReadFile(xml).find("<jypzgg>中华</jypzgg>"), std::string::npos);
  EXPECT_TRUE(fs::exists(SavedCopy(book)));
  EXPECT_EQ(sim_->Journal().size(), journal);  // not a single request
  ExpectCleanEnd(view, "cigarette");
}

TEST_F(SubmissionTest, TheHouseListingIsSavedWhereTheClerkChoosesAndNotSent) {
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "tdzzsfyxx")) << LastMessage();
  for (const auto& [col, text] : std::vector<std::pair<int, std::string>>{
           {0, "1"}, {1, "YS2026-001"}, {6, "杭州市西湖区文三路1号"}})
    ASSERT_TRUE(book.WriteCell(0, 2, col, sheet::CellValue::Text(text))) << col;
  fs::create_directories(dir_ / "out");
  FakeView view(ui_);
  Submission submission(book, &view);
  const size_t journal = sim_->Journal().size();
  // The chosen path has no extension, and ".xlsx" is added to it. Two answers are queued: yes to
  // the confirmation, then no to opening the folder.
  ui_.QueueChosenPath(dir_ / "out" / "清单");
  ui_.QueueAnswer(base::MsgAnswer::kYes);  // 确认提交？
  ui_.QueueAnswer(base::MsgAnswer::kNo);   // show the folder?
  EXPECT_TRUE(submission.Submit()) << LastMessage();
  EXPECT_EQ(LastMessage(),
            "已成功保存为 " + (dir_ / "out" / "清单.xlsx").string() + "。\r\n是否打开对应文件夹？");
  EXPECT_TRUE(fs::exists(dir_ / "out" / "清单.xlsx"));
  EXPECT_TRUE(fs::exists(SavedCopy(book)));
  EXPECT_EQ(sim_->Journal().size(), journal);  // not a single request
  ExpectCleanEnd(view, "house listing");
}

TEST(SubmissionTextTest, AddressesAndEntrustedMessages) {
  const std::string base = "https://127.0.0.1:8443";
  struct Page {
    const char* fwdz;
    const char* ljdz;
    std::string url;
  };
  // An empty fwdz still gives a page, while an empty ljdz gives none. An fwdz beginning with "@",
  // ".", "//" or ":" gives an empty address instead of joining.
  const Page pages[] = {
      {"/dzswjsbwebxyw", "/view/a.html", base + "/dzswjsbwebxyw/view/a.html"},
      {"", "/view/a.html", base + "/view/a.html"},
      {"/dzswjsbwebxyw", "", ""},
      {"@evil.example", "/x", ""},
      {".evil.example", "/x", ""},
      {"//evil.example", "/x", ""},
      {":9999", "/x", ""},
  };
  for (const Page& p : pages)
    EXPECT_EQ(FunctionPageUrl(base, p.fwdz, p.ljdz), p.url) << p.fwdz << p.ljdz;

  struct Answer {
    std::string out_info;
    bool accepted;
    std::string text;
  };
  // With code 000999, msgList goes under the forced heading and tsmsgList under the suggested
  // heading, each only when non-empty, and item spacing is kept. With both lists empty, msg is
  // used. With msg missing, or empty under another code, the raw answer follows the failure
  // prefix; text that is not JSON follows that prefix too.
  const Answer answers[] = {
      {R"({"code":"0","msg":"上传成功"})", true, "上传成功"},
      {R"({"code":"1","msg":"申报期已过"})", false, "申报期已过"},
      {R"({"code":"000999","msg":"校验未通过","msgList":[" a "],"tsmsgList":["b"]})", false,
       "以下是强制校验项\r\n a \r\n以下是建议校验项\r\nb"},
      {R"({"code":"000999","msg":"校验未通过","msgList":[],"tsmsgList":["b "]})", false,
       "以下是建议校验项\r\nb"},
      {R"({"code":"000999","msg":"校验未通过","msgList":[],"tsmsgList":[]})", false, "校验未通过"},
      {R"({"code":"000999","msgList":[]})", false,
       "数据上传失败！\r\n{\"code\":\"000999\",\"msgList\":[]}"},
      {"请求服务出错！\r\ntimeout", false, "数据上传失败！\r\n请求服务出错！\r\ntimeout"},
      {R"({"code":"5","msg":""})", false, "数据上传失败！\r\n{\"code\":\"5\",\"msg\":\"\"}"},
  };
  for (const Answer& a : answers)
    EXPECT_EQ(EntrustedAnswerText(a.out_info, a.accepted), a.text) << a.out_info;
}

}  // namespace
}  // namespace mbtq::workbook
