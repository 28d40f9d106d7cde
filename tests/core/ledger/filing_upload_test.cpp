// The filing upload against the bureau stand-in with its ledger check on.
#include <gtest/gtest.h>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/stamp_items.h"
#include "core/ledger/filing_check.h"
#include "core/ledger/filing_request.h"
#include "core/ledger/filing_upload.h"
#include "core/ledger/session_codes.h"
#include "filing_fixture.h"

namespace mbtq::ledger {
namespace {

namespace fs = std::filesystem;
using base::Json;
using test::BureauSim;

// The keys under which BureauSim records requests: Logins() counts the requests stored under
// kLoginPath, and the accepted-upload test reads the posts stored under kUploadPath.
constexpr const char* kUploadPath = bureau::endpoints::kDataImport;
constexpr const char* kLoginPath = bureau::endpoints::kLogin;

// Runs each upload against a BureauSim with its ledger check on. The fixture keeps the simulator
// and the loaded sheet between Generate and Upload. Upload passes shown_, and only Generate fills
// it, so every test that uploads calls Generate first.
class FilingUploadTest : public FilingFixture {
 protected:
  void SetUp() override {
    FilingFixture::SetUp();
    // If the base SetUp failed fatally, this returns at once so the steps below do not run on a
    // failed base setup.
    if (HasFatalFailure()) return;
    sim_ = std::make_unique<BureauSim>();
    ASSERT_TRUE(sim_->ok());
    // With validateLedger on, the simulator checks the uploaded rows itself. The last case of
    // RefusedUploadsStampNothing injects no fault and relies on this check to refuse a wrong ynse.
    sim_->Control("/__sim/config", Json{{"validateLedger", true}});
    // Writes the config file, with CRLF line ends, using the running simulator's url and CA path.
    // It is written before ReadConfig is called on the next line.
    test::WriteFile(dir_ / "tvpz.pz", "[config]\r\nBureauBaseUrl=" + sim_->url() +
                                          "\r\nBureauCaFile=" + sim_->ca().string() + "\r\n");
    bureau::ReadConfig();
    bureau::Session().CreateSharedObjects();
    bureau::RsaEncodeFn encode = nullptr;
    std::string error;
    // Binds RSA_public_encode_pwd from RSA_lib.dll in the MBTQ_DIST directory. If binding fails,
    // the text put in error is streamed into the assertion message.
    ASSERT_TRUE(platform::BindLibraryProc(&encode, fs::path(MBTQ_DIST) / "RSA_lib.dll",
                                          "RSA_public_encode_pwd", &error))
        << error;
    bureau::Session().SetPasswordEncryptor(encode);
    // Copies the session's enterprise, sets its password and name, and stores it back with
    // SetEnterprise.
    bureau::TRNsrxx e = bureau::Session().Enterprise();
    e.sbmm = test::kQinghe.password;
    e.nsrmc = test::kQinghe.name;
    bureau::Session().SetEnterprise(e);
    bureau::Session().SetSavedDir(dir_ / "saved" / "qinghe");
    // The clerk is logged in: the tax types come from the bureau.
    ASSERT_TRUE(bureau::FetchTaxTypes(&error)) << error;
    // The recognised items come from the tax types just fetched. U1 and U2 use 101110104, so it
    // must be among them. The login count of 1 is the baseline that later checks compare against
    // to prove no second login happened.
    State().RecognizedItems = RecognizedStampItems();
    ASSERT_TRUE(State().IsRecognized("101110104"));
    ASSERT_EQ(Logins(), 1u);

    // U1 carries an eighth value, and U2 and U4 each carry two trailing values. These are the only
    // extra detail values in the rows.
    Add({"U1", "承揽合同", "101110104", "2023-01-10", "1000", "N1", "", "2023-01-10"});
    Add({"U2", "承揽合同", "101110104", "2023-02-10", "500", "N1", "", "", "9133A", "500"});
    Add({"U3", "买卖合同", "101110103", "2023-03-01", "300", "N2"});
    Add({"U4", "买卖合同", "101110103", "2023-03-01", "200", "N2", "", "", "9133B", "200"});
    Add({"U5", "租赁合同", "101110108", "2023-03-05", "80", "N3"});
    // Dated 2022-12-05, so it is outside 2023-01-01..2023-03-31. The tests expect it never to be
    // stamped, and to be the only row 未申报 still finds after a filing.
    Add({"OLD", "旧合同", "101110108", "2022-12-05", "80", "N4"});  // outside the quarter
    QueryAll();
  }
  // Waits for the tax-place queries before resetting the simulator, so none is still running when
  // the simulator is destroyed.
  void TearDown() override {
    bureau::WaitTaxPlaceQueries();
    sim_.reset();
    FilingFixture::TearDown();
  }

  size_t Logins() const { return sim_->Requests(kLoginPath).size(); }
  // The filing pipeline in order. The selection check must pass and fill book_.table. The sheet is
  // then generated from book_ with the zspmxx member of the shared stamp items. Finally the sheet
  // named by State().CurrentFiling is loaded into shown_.
  void Generate() {
    ASSERT_TRUE(CheckFilingSelection(State(), true, &book_.table));
    const base::Json* zspmxx = base::MemberOf(*bureau::Session().Shared()->jsStampItems, "zspmxx");
    ASSERT_TRUE(GenerateFilingSheet(book_, Input(true, zspmxx), &State()));
    std::string error;
    shown_ = LoadFilingSheet(State().CurrentFiling, &error);
    ASSERT_TRUE(shown_) << error;
  }
  // Uploads shown_ with the session's saved directory. The fixed client version "3.1.0" is what
  // the accepted test finds in the upload part's clientVersion.
  bool Upload() {
    UploadInput in;
    in.shown = shown_.get();
    in.saved_dir = bureau::Session().SavedDir();
    in.client_version = "3.1.0";
    return UploadFiling(State(), in);
  }
  // uuid -> sbrq, sssq_q, sssq_z
  std::map<std::string, std::vector<std::string>> Stamps() {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& r : Rows("select uuid,sbrq,sssq_q,sssq_z from SB_CXS_YHSLFSYXX"))
      out[r[0]] = {r[1], r[2], r[3]};
    return out;
  }
  // An empty sbrq means not stamped. std::map keeps uuids sorted, so the expected vectors are
  // written in that order.
  std::vector<std::string> Stamped() {
    std::vector<std::string> uuids;
    for (const auto& [uuid, stamp] : Stamps())
      if (!stamp[0].empty()) uuids.push_back(uuid);
    return uuids;
  }
  // Path of the saved sheet for the 2023 first quarter. Tests check whether it exists to tell
  // whether an upload kept its sheet.
  fs::path SavedSheet() const {
    return SavedSheetPath(bureau::Session().SavedDir(), "2023-01-01", "2023-03-31");
  }

  std::unique_ptr<BureauSim> sim_;
  std::unique_ptr<sheet::Workbook> shown_;
};

TEST_F(FilingUploadTest, AcceptedUploadStampsTheFiledRowsAndKeepsTheSheet) {
  Generate();
  EXPECT_EQ(Ticked(), (std::vector<std::string>{"U1", "U2", "U3", "U4", "U5"}));
  ASSERT_TRUE(Upload());
  EXPECT_FALSE(ui_.wait_visible());
  const size_t rows = State().FilingDetails.size();
  // The expected text has two spaces after 共, and the count is the number of FilingDetails rows.
  EXPECT_EQ(Messages().back(), "数据上传成功！共  " + std::to_string(rows) + " 条数据");

  const std::vector<Json> posts = sim_->Requests(kUploadPath);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["method"], "POST");
  const auto cookies = BureauSim::CookieLines(posts[0]);
  ASSERT_EQ(cookies.size(), 1u);
  // The single cookie line must carry the JSESSIONID the simulator saw for this post, so the
  // session from the first login was reused.
  EXPECT_NE(cookies[0].find("JSESSIONID=" + posts[0]["session"].get<std::string>()),
            std::string::npos);
  EXPECT_EQ(Logins(), 1u);  // no second login
  const Json uploads = sim_->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["ledgerValidation"], "ok");
  EXPECT_EQ(uploads[0]["body"]["sssq_q"], "2023-01-01");
  const Json& part = uploads[0]["parts"][0];
  EXPECT_EQ(part["clientVersion"], "3.1.0");
  EXPECT_EQ(part["sbxxList"].size(), rows);
  // Three detail entries match the three rows that carry extra values.
  EXPECT_EQ(part["sbxxmxList"].size(), 3u);  // one settlement, two counterparties

  const auto stamps = Stamps();
  for (const char* uuid : {"U1", "U2", "U3", "U4", "U5"}) {
    SCOPED_TRACE(uuid);
    const auto& s = stamps.at(uuid);
    // sbrq is a 19-character timestamp whose date part is today. sssq_q and sssq_z are the quarter
    // bounds.
    EXPECT_EQ(s[0].size(), 19u) << s[0];  // yyyy-mm-dd hh:mm:ss
    EXPECT_EQ(s[0].substr(0, 10), base::TodayText());
    EXPECT_EQ(s[1], "2023-01-01");
    EXPECT_EQ(s[2], "2023-03-31");
  }
  EXPECT_EQ(stamps.at("OLD")[0], "");
  // 未申报 no longer finds them.
  ASSERT_TRUE(QueryLedger({true, false, true, true}, kDjxh, State(), db::qryMain(), &book_.table));
  EXPECT_EQ(Column("uuid"), (std::vector<std::string>{"OLD"}));
  ASSERT_TRUE(fs::exists(SavedSheet()));
  const Dump saved = DumpOf(SavedSheet());
  EXPECT_EQ(saved.Text("印花税税源信息采集表", "B3"), "2023-01-01");
}

TEST_F(FilingUploadTest, RefusedUploadsStampNothing) {
  struct Case {
    const char* name;
    Json fault;
    std::function<void()> change;
    std::string message;
  };
  const Case cases[] = {
      {"bureau refusal",
       Json{{"kind", "result"},
            {"resultCode", "400101"},
            {"resultMsg", "该属期已申报，不允许重复采集！"}},
       [] {}, "该属期已申报，不允许重复采集！"},
      {"status 500", Json{{"kind", "status"}, {"status", 500}}, [] {},
       "上传印花税税源信息采集信息出错！\r\n电子税务局服务异常\r\nHTTP/1.1 500 Internal Server "
       "Error"},
      {"dropped connection", Json{{"kind", "close"}}, [] {}, ""},
      {"not JSON", Json{{"kind", "body"}, {"body", "<html>oops</html>"}}, [] {},
       "服务器返回印花税税源信息采集信息有误1！"},
      {"the stand-in's check", Json(), [this] { State().FilingDetails[0]["ynse"] = "99"; },
       "第1条采集信息的应纳税额（ynse）与计税金额×税率不符！"},
  };
  Generate();
  // Before each case, State() is restored to this copy, so one case's change, such as the altered
  // ynse, does not reach the next.
  const LedgerState generated = State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State() = generated;
    c.change();
    // A null fault means nothing is injected. The path limits an injected fault to the upload
    // endpoint.
    if (!c.fault.is_null()) {
      Json fault = c.fault;
      fault["path"] = kUploadPath;
      sim_->Fault(fault);
    }
    const size_t before = Messages().size();
    EXPECT_FALSE(Upload());
    ASSERT_EQ(Messages().size(), before + 1);
    // The dropped-connection case has no fixed text, so it is only checked to be non-blank below.
    if (!c.message.empty()) {
      EXPECT_EQ(Messages().back(), c.message);
    }
    EXPECT_NE(Messages().back().find_first_not_of(' '), std::string::npos);
    EXPECT_TRUE(Stamped().empty());
    EXPECT_FALSE(fs::exists(SavedSheet()));
    EXPECT_FALSE(ui_.wait_visible());
  }
  // No failure case triggered a second login.
  EXPECT_EQ(Logins(), 1u);
}

// After generation the ticks are changed, yet exactly U1..U5 are stamped. The stamped set follows
// the generated filing, not the ticks current at upload.
TEST_F(FilingUploadTest, ChangedTicksStillStampTheGeneratedRows) {
  Generate();
  // After generation the clerk unticks U3 and ticks the old row.
  SelectAll(false, &State(), &book_.table);
  const int uuid = book_.table.FieldIndex("uuid");
  for (int r = 0; r < book_.table.RecordCount(); ++r) {
    const std::string id = db::ValueText(book_.table.RecordAt(r)[uuid]);
    book_.table.MoveTo(r);
    book_.table.Edit();
    // Ticks every row except U3, including OLD.
    book_.table.Set("bz", db::Value(int64_t{id != "U3" ? 1 : 0}));
    book_.table.Post();
  }
  ASSERT_TRUE(Upload());
  EXPECT_EQ(Stamped(), (std::vector<std::string>{"U1", "U2", "U3", "U4", "U5"}));
}

TEST_F(FilingUploadTest, MarkingBindsEveryValue) {
  // A uuid containing quotes and an or-clause stamps nothing beyond U1.
  const std::string hostile = "x') or ('1'='1";
  std::string error;
  ASSERT_TRUE(MarkRowsFiled({"U1", hostile}, "2023-01-01", "2023-03-31", &error)) << error;
  EXPECT_EQ(Stamped(), (std::vector<std::string>{"U1"}));
  std::vector<std::string> many;
  // 1200 unknown ids plus U5 are passed in one call, and only U5 is stamped in addition.
  for (int i = 0; i < 1200; ++i) many.push_back("M" + std::to_string(i));
  many.push_back("U5");
  ASSERT_TRUE(MarkRowsFiled(many, "2023-01-01", "2023-03-31", &error)) << error;
  EXPECT_EQ(Stamped(), (std::vector<std::string>{"U1", "U5"}));
  // A failing marking after an accepted upload is shown, not only logged.
  Generate();
  // Dropping the table after generation makes the marking fail after the bureau has accepted the
  // upload. The success message must still come second-to-last, the failure message last, and the
  // sheet must still be saved.
  Exec("drop table SB_CXS_YHSLFSYXX");
  ASSERT_TRUE(Upload());
  const auto shown = Messages();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(shown[shown.size() - 2].starts_with("数据上传成功！共  "));
  EXPECT_TRUE(shown.back().starts_with("数据已上传，但本地台账标记失败：")) << shown.back();
  EXPECT_TRUE(fs::exists(SavedSheet()));
}

}  // namespace
}  // namespace mbtq::ledger
