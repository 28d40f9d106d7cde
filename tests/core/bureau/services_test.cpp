/*
 * Tests the bureau services against the fixture's simulated server, with kQinghe current.
 * FetchFunctionList and FetchTaxTypes keep their results in the shared objects and skip the
 * request while those hold data. A failure in either empties both lists. FetchEnvTaxSources and
 * FetchEntrustedItems ask the server on every call and leave the answer in jsBureauAnswer.
 * UploadEndpointOf maps an item and form code to an upload path and label, and UploadCollectedData
 * posts there. Each failure yields its own error text. Faults are armed per path with a kind:
 * status, body, result or patch.
 */
#include "core/bureau/services.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/bureau/endpoints.h"

namespace mbtq::bureau {
namespace {

using Json = nlohmann::ordered_json;
using test::kQinghe;

// Short names for the endpoint paths used in fault tables and request counts.
constexpr const char* kFunctions = endpoints::kFunctionList;
constexpr const char* kTaxTypes = endpoints::kTaxTypes;
constexpr const char* kEnv = endpoints::kEnvTaxSources;
constexpr const char* kEntrusted = endpoints::kEntrustedItems;

class ServicesTest : public test::BureauFixture {
 protected:
  void SetUp() override {
    BureauFixture::SetUp();
    if (!HasFatalFailure()) MakeCurrent(kQinghe);
  }
  // The session's shared objects, where the fetched lists and the last answer are kept.
  SharedObjects& S() { return *Session().Shared(); }
  // Builds a patch fault for one dotted member of the answer: a null value removes the member, any
  // other value sets it. The caller adds the path.
  Json Patch(const char* member, Json value) {
    if (value.is_null()) {
      return Json{{"kind", "patch"}, {"ops", Json::array({Json{{"remove", member}}})}};
    }
    return Json{{"kind", "patch"}, {"ops", Json::array({Json{{"set", member}, {"value", value}}})}};
  }
  // Finds a request header among the journal entry's name/value pairs, or gives empty text when it
  // is absent.
  std::string Header(const Json& entry, const char* name) {
    for (const Json& h : entry["headers"]) {
      if (h[0] == name) return h[1];
    }
    return {};
  }
};

TEST_F(ServicesTest, TheFunctionListIsFetchedOncePerProcess) {
  std::string error;
  ASSERT_TRUE(FetchFunctionList(&error)) << error;
  // The second call finds jsFunctions filled and makes no request, so only one call is journaled.
  ASSERT_TRUE(FetchFunctionList(&error)) << error;
  std::vector<Json> calls = sim_->Requests(kFunctions);
  ASSERT_EQ(calls.size(), 1u);
  // The body is a fixed JSON text with a non-ASCII value, sent as UTF-8 JSON.
  EXPECT_EQ(calls[0]["body"], R"({"useless":"中文"})");
  EXPECT_EQ(Header(calls[0], "Content-Type"), "application/json; charset=UTF-8");
  EXPECT_EQ(S().jsFunctions.size(), 14u);
  EXPECT_EQ(S().jsFunctions[0]["sbxmdm"], "cztdsyssycj");
  // The stamp detail limit comes from the same answer as the list.
  EXPECT_EQ(Session().StampDetailLimit(), 200);
  // The list is also kept as text indented by two spaces.
  EXPECT_EQ(Session().FunctionListText(), S().jsFunctions.dump(2));
  // A wait text is shown while fetching and hidden afterwards.
  EXPECT_EQ(ui_.wait_texts().front(), "正在获取企业功能列表信息...");
  EXPECT_FALSE(ui_.wait_visible());
}

TEST_F(ServicesTest, TheStampDetailLimitChangesOnlyWithANumber) {
  struct Case {
    Json value;  // null: the member is missing
    int limit;
  };
  // A missing or non-numeric YHSMXCJSCSL keeps the default of 50. A numeric string or a number
  // replaces it: "80" gives 80.
  const Case cases[] = {{Json(), 50}, {Json("abc"), 50}, {Json("80"), 80}, {Json(120), 120}};
  for (const Case& c : cases) {
    Session().SetStampDetailLimit(kDefaultStampDetailLimit);
    // An empty list forces a new fetch, so every case reads its own patched answer.
    S().jsFunctions = Json::object();
    Json fault = Patch("resultObj.YHSMXCJSCSL", c.value);
    fault["path"] = kFunctions;
    sim_->Fault(fault);
    std::string error;
    ASSERT_TRUE(FetchFunctionList(&error)) << error;
    EXPECT_EQ(Session().StampDetailLimit(), c.limit) << c.value.dump();
  }
}

TEST_F(ServicesTest, TaxTypesAreFetchedOncePerProcess) {
  std::string error;
  ASSERT_TRUE(FetchTaxTypes(&error)) << error;
  ASSERT_TRUE(FetchTaxTypes(&error)) << error;
  std::vector<Json> calls = sim_->Requests(kTaxTypes);
  ASSERT_EQ(calls.size(), 1u);
  // Tax types are posted with an empty JSON object as the body.
  EXPECT_EQ(calls[0]["body"], "{}");
  ASSERT_TRUE(S().jsTaxTypes.is_array());
  EXPECT_GT(S().jsTaxTypes.size(), 5u);
  // Only one login is made for all the requests in this test.
  EXPECT_EQ(Logins(), 1u);
}

TEST_F(ServicesTest, FailuresGiveEachServicesTextsAndEmptyTheCache) {
  struct Case {
    std::string path;
    Json fault;
    bool (*fetch)(std::string*);
    std::string text;
  };
  const Json html{{"kind", "body"}, {"body", "<html></html>"}, {"contentType", "text/html"}};
  const Json refused{
      {"kind", "result"}, {"resultCode", "300001"}, {"resultMsg", "未查询到该纳税人的功能权限！"}};
  const Json down{{"kind", "status"}, {"status", 503}};
  // An HTML page gives a wrong-answer text specific to the service. A refused result gives the
  // bureau's own resultMsg. A 503 gives the service text followed by the status line. The
  // environmental and entrusted services put their own lead before transport failures; the
  // function list does not.
  const Case cases[] = {
      {kFunctions, html, FetchFunctionList, "服务器返回报表信息有误1！"},
      {kFunctions, refused, FetchFunctionList, "未查询到该纳税人的功能权限！"},
      {kFunctions, down, FetchFunctionList,
       "电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
      {kTaxTypes, html, FetchTaxTypes, "服务器返回信息有误1！"},
      {kTaxTypes, refused, FetchTaxTypes, "未查询到该纳税人的功能权限！"},
      {kEnv, html, FetchEnvTaxSources, "服务器返回环保税源信息有误1！"},
      {kEnv, down, FetchEnvTaxSources,
       "获取企业环保税源信息出错！电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
      {kEnv, refused, FetchEnvTaxSources, "未查询到该纳税人的功能权限！"},
      {kEntrusted, html, FetchEntrustedItems, "服务器返回可代征信息有误1！"},
      {kEntrusted, down, FetchEntrustedItems,
       "获取企业可代征信息出错！电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
  };
  for (const Case& c : cases) {
    S().jsFunctions = Json::array({Json{{"sbxmdm", "stale"}}});
    // Empty caches make each failing fetch go to the server.
    S().jsFunctions = Json::object();
    S().jsTaxTypes = Json::object();
    Json fault = c.fault;
    fault["path"] = c.path;
    sim_->Fault(fault);
    std::string error;
    EXPECT_FALSE(c.fetch(&error)) << c.path;
    EXPECT_EQ(error, c.text) << c.path;
    // After any failure both cached lists are empty, whichever service failed.
    EXPECT_TRUE(S().jsFunctions.empty());
    EXPECT_TRUE(S().jsTaxTypes.empty());
  }
  // A failed list is fetched again next time.
  std::string error;
  EXPECT_TRUE(FetchFunctionList(&error)) << error;
}

TEST_F(ServicesTest, AnswersThatAreNoAnswerObjectAreRefusedWithTheirOwnText) {
  // The deep ones overflowed the stack wherever the document was written out or read.
  const std::string deep(100000, '[');
  const std::string deep_end(100000, ']');
  struct Case {
    std::string path;
    bool (*fetch)(std::string*);
    std::string body;
  };
  // Bodies that are arrays, null, numbers or strings are refused with the generic text, as are
  // bodies nested 100000 levels deep. Each service's own wrong-answer text is not used for these.
  const Case cases[] = {
      {kFunctions, FetchFunctionList, "[]"},
      {kFunctions, FetchFunctionList, "null"},
      {kFunctions, FetchFunctionList, "42"},
      {kFunctions, FetchFunctionList, R"("000000")"},
      {kFunctions, FetchFunctionList, R"({"resultCode":)" + deep + deep_end + "}"},
      {kFunctions, FetchFunctionList, deep + deep_end},
      {kTaxTypes, FetchTaxTypes, "[]"},
      {kEnv, FetchEnvTaxSources, "null"},
      {kEnv, FetchEnvTaxSources, R"({"resultCode":"000000","resultObj":)" + deep + deep_end + "}"},
      {kEntrusted, FetchEntrustedItems, "[]"},
  };
  for (const Case& c : cases) {
    S().jsFunctions = Json::object();
    S().jsTaxTypes = Json::object();
    sim_->Fault(Json{{"path", c.path}, {"kind", "body"}, {"body", c.body}});
    std::string error;
    EXPECT_FALSE(c.fetch(&error)) << c.path << " " << c.body.substr(0, 40);
    EXPECT_EQ(error, "服务器返回信息有误！") << c.path << " " << c.body.substr(0, 40);
  }
  // Nesting an answer may need still passes.
  sim_->Fault(Json{{"path", kEnv},
                   {"kind", "result"},
                   {"resultCode", "000000"},
                   {"resultObj", Json::parse(std::string(30, '[') + std::string(30, ']'))}});
  std::string error;
  EXPECT_TRUE(FetchEnvTaxSources(&error)) << error;
}

TEST_F(ServicesTest, AnUnreachableBureauIsNamedBeforeTheTransportText) {
  // Stop the stand-in: nothing listens on its port any more.
  sim_.reset();
  MakeCurrent(kQinghe);
  std::string error;
  EXPECT_FALSE(FetchEnvTaxSources(&error));
  // The service's lead text comes first, then the connect-failure text and a line break.
  EXPECT_TRUE(error.starts_with("获取企业环保税源信息出错！")) << error;
  EXPECT_NE(error.find("无法连接电子税务局\r\n"), std::string::npos) << error;
}

TEST_F(ServicesTest, ALoginFailureIsTheServicesText) {
  TRNsrxx wrong = Session().Enterprise();
  // A wrong password makes the login fail. The environmental fetch puts its lead before the login
  // text; the function list gives the login text alone.
  wrong.sbmm = "wrong";
  Session().SetEnterprise(std::move(wrong));
  std::string error;
  EXPECT_FALSE(FetchEnvTaxSources(&error));
  EXPECT_EQ(error, "获取企业环保税源信息出错！用户名或密码错误，请重新输入！");
  EXPECT_FALSE(FetchFunctionList(&error));
  EXPECT_EQ(error, "用户名或密码错误，请重新输入！");
}

TEST_F(ServicesTest, EnvironmentalSourcesAndEntrustedItemsAreFetchedEveryTime) {
  std::string error;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
    // Each call replaces jsBureauAnswer with the new answer.
    EXPECT_EQ(S().jsBureauAnswer["resultObj"]["resMap"]["sylb"].size(), 8u);
  }
  std::vector<Json> calls = sim_->Requests(kEnv);
  ASSERT_EQ(calls.size(), 2u);
  // The environmental request posts the period start, end and month as sssq_q, sssq_z and yf.
  EXPECT_EQ(calls[0]["body"], R"({"sssq_q":"2021-04-01","sssq_z":"2021-04-30","yf":"202104"})");
  ASSERT_TRUE(FetchEntrustedItems(&error)) << error;
  // Entrusted items are fetched with GET, not POST.
  EXPECT_EQ(sim_->Requests(kEntrusted).at(0)["method"], "GET");
  EXPECT_EQ(S().jsBureauAnswer["resultObj"]["zsxm"][0]["zspmlist"][0]["zspm_dm"], "101016100");
}

TEST_F(ServicesTest, UploadEndpointsFollowTheFilingItem) {
  struct Case {
    const char* sbxmdm;
    const char* sbbddm;
    const char* path;
    const char* label;
  };
  // Item codes match regardless of case: FCSSYCJ still maps to the house import. Vehicles and
  // vessels need the form code to choose between them, so CCSSYXXCJ without one gets no path. wtdz
  // shares the data import path but has no label.
  const Case cases[] = {
      {"cztdsyssycj", "", endpoints::kLandImport, "城镇土地使用税税源"},
      {"FCSSYCJ", "", endpoints::kHouseImport, "房产税税源"},
      {"ndywwl", "", endpoints::kDataImport, "企业年度关联业务往来报告表"},
      {"yhslfsycj", "", endpoints::kDataImport, "印花税税源信息采集"},
      {"wtdz", "wtdzmxb", endpoints::kDataImport, ""},
      {"ccssyxxcj", "ccssyxxcj_clxxcj", endpoints::kVehicleImport, "车辆税源"},
      {"ccssyxxcj", "ccssyxxcj_cbxxcj", endpoints::kVesselImport, "船舶税源"},
      {"CCSSYXXCJ", "", "", ""},
  };
  for (const Case& c : cases) {
    UploadEndpoint e = UploadEndpointOf(c.sbxmdm, c.sbbddm);
    EXPECT_EQ(e.path, c.path) << c.sbxmdm;
    EXPECT_EQ(e.label, c.label) << c.sbxmdm;
  }
}

TEST_F(ServicesTest, VehiclesAndVesselsWithoutAFormCodeMakeNoRequest) {
  std::string error;
  // Without a path the upload fails before any request, so the journal stays empty.
  EXPECT_FALSE(UploadCollectedData("ccssyxxcj", "", "{}", &error));
  EXPECT_EQ(error, "未配置上传服务！");
  EXPECT_TRUE(sim_->Journal().empty());
}

TEST_F(ServicesTest, CollectedDataArrivesAsSent) {
  // Server-side validation is turned off so that a body with one detail row is accepted.
  sim_->Control("/__sim/config", Json{{"validate", false}});  // a body cut down to one member
  Json data{{"csVersion", "1.0.0.0"}, {"sbxxList", Json::array({Json{{"zspm_dm", "101110104"}}})}};
  Json body{
      {"sbxmdm", "yhslfsycj"},
      {"pzxh", "10013301000000000106"},
      {"sjdata", Json::array({Json{
                     {"sbxmdm", "yhslfsycj"}, {"sbbddm", "yhslfsymxb"}, {"data", data.dump()}}})}};
  std::string error;
  Json answer;
  ASSERT_TRUE(UploadCollectedData("yhslfsycj", "", body.dump(), &error, &answer)) << error;
  Json uploads = sim_->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["path"], endpoints::kDataImport);
  EXPECT_EQ(uploads[0]["body"], body);
  // The upload is recorded with the body unchanged, and the inner data text appears parsed as its
  // first part.
  EXPECT_EQ(uploads[0]["parts"][0], data);
  EXPECT_EQ(answer["resultCode"], "000000");

  struct Case {
    Json fault;
    std::string text;
  };
  // Failures on the house import: a bad body gives the house-source wrong-answer text, and a
  // refused result gives its message. A 500 gives the upload lead, a line break, then the
  // transport text.
  const Case cases[] = {
      {Json{{"kind", "body"}, {"body", "oops"}}, "服务器返回房产税税源信息有误1！"},
      {Json{{"kind", "result"}, {"resultCode", "400100"}, {"resultMsg", "第2行房产原值不能为空！"}},
       "第2行房产原值不能为空！"},
      {Json{{"kind", "status"}, {"status", 500}},
       "上传房产税税源信息出错！\r\n电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = endpoints::kHouseImport;
    sim_->Fault(fault);
    EXPECT_FALSE(UploadCollectedData("fcssycj", "", R"({"fcsyxxdrGrid":[]})", &error));
    EXPECT_EQ(error, c.text);
  }
}

TEST_F(ServicesTest, DebugRunsDumpAnswersAndReadPreparedLists) {
  // In debug runs answers are dumped to files in the working directory, and gnlb.txt is read
  // instead of asking the server for the function list.
  Session().Flags().DebugRun = true;
  const auto previous = std::filesystem::current_path();
  // The working directory moves into the temporary directory, so the dumps land there; it is
  // restored at the end.
  std::filesystem::current_path(dir_.path());
  std::string error;
  ASSERT_TRUE(FetchEntrustedItems(&error)) << error;
  // The dump is converted with FromAnsi before searching, so it is not read as UTF-8.
  EXPECT_NE(base::FromAnsi(test::ReadFile(dir_ / "wtdzYS.txt")).find("增值税"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "queryDsxx.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "changeDsxx.txt"));
  const std::string log = Log();
  EXPECT_NE(log.find("url:"), std::string::npos);
  // Neither the log nor any dump may contain the password.
  EXPECT_EQ(log.find(kQinghe.password), std::string::npos);
  for (const char* dump : {"wtdzYS.txt", "queryDsxx.txt", "changeDsxx.txt"}) {
    EXPECT_EQ(test::ReadFile(dir_ / dump).find(kQinghe.password), std::string::npos);
  }

  // The prepared answer supplies both the list and the stamp limit.
  test::WriteFile(
      dir_ / "gnlb.txt",
      R"({"resultCode":"000000","resultObj":{"gnlb":[{"sbxmdm":"fcssycj"}],"YHSMXCJSCSL":7}})");
  ASSERT_TRUE(FetchFunctionList(&error)) << error;
  EXPECT_EQ(S().jsFunctions, Json::parse(R"([{"sbxmdm":"fcssycj"}])"));
  EXPECT_EQ(Session().StampDetailLimit(), 7);
  // The function list request never reaches the server.
  EXPECT_TRUE(sim_->Requests(kFunctions).empty());
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace mbtq::bureau
