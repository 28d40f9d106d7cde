/*
 * Drives login and tax-place queries against a simulated bureau that records every request and can
 * inject faults. ResolveUrl logs in when needed, for a pending enterprise or the current one. It
 * sends the encrypted credentials, follows the returned ticket to the place query, and switches a
 * returning enterprise to its own place. The session cookie is reused for under 30 minutes unless
 * a login is forced. Place queries can also run on a background thread, whose list reaches the
 * session only when the UI runs posted jobs.
 */
#include "core/bureau/login.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include "bureau_fixture.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/transport.h"
#include "core/net/request.h"
#include "core/net/url_text.h"

namespace mbtq::bureau {
namespace {

using Json = nlohmann::ordered_json;
using test::kQinghe;
using test::kYuanfan;

// Short names for the paths whose requests the simulator is asked to list.
constexpr const char* kLoginPath = endpoints::kLogin;
constexpr const char* kPlacesPath = endpoints::kPlaceQuery;
constexpr const char* kEnvPath = endpoints::kEnvTaxSources;

class LoginTest : public test::BureauFixture {
 protected:
  std::string ProfileUrl() const { return BureauBaseUrl() + endpoints::Profile(); }
  // Resolves the profile address with a fresh request and hands back the request's info text,
  // where failures leave their message.
  bool Resolve(std::string* error = nullptr) {
    TGetUrlReq r;
    r.sReqUrl = ProfileUrl();
    InitUrlReq(r);
    bool ok = ResolveUrl(r);
    if (error) *error = r.sInfo;
    return ok;
  }
  // Sets up a new enterprise to log in. Its id serves as both nsrsbh and shxydm, and a given
  // password overrides the demo one, as the failure cases need.
  void Pending(const test::DemoEnterprise& e, const char* password = nullptr) {
    TRNsrxx pending;
    pending.nsrsbh = pending.shxydm = e.id;
    pending.sbmm = password ? password : e.password;
    Session().SetPendingLogin(std::move(pending));
  }
};

TEST_F(LoginTest, APendingLoginLogsInWithItsTicketAndFetchesThePlaces) {
  Pending(kYuanfan);
  TGetUrlReq r;
  r.sReqUrl = ProfileUrl();
  InitUrlReq(r);
  r.bReLogin = true;
  // With a pending login, bReLogin makes ResolveUrl log in, and the flag is cleared once the login
  // succeeds.
  ASSERT_TRUE(ResolveUrl(r)) << r.sInfo;
  EXPECT_EQ(r.sFinalUrl, r.sReqUrl);
  EXPECT_FALSE(r.bReLogin);

  std::vector<Json> logins = sim_->Requests(kLoginPath);
  ASSERT_EQ(logins.size(), 1u);
  const std::string query = logins[0]["query"];
  // The login request carries the user name, the password and the encoded place-query address as
  // service. It sends no cookie, since none exists yet.
  EXPECT_TRUE(query.starts_with("userName=91330102MA2H8Q7N1C&password=")) << query;
  EXPECT_NE(query.find("&service=" + net::UrlEncodeText(PlaceQueryUrl())), std::string::npos);
  EXPECT_TRUE(test::BureauSim::CookieLines(logins[0]).empty());
  std::vector<Json> tickets = sim_->Requests(kPlacesPath);
  ASSERT_EQ(tickets.size(), 1u);
  // The ticket from the login answer goes to the place query, again without cookies. A pending
  // enterprise is not switched to another place.
  EXPECT_TRUE(std::string(tickets[0]["query"]).starts_with("ticket=ST-"));
  EXPECT_TRUE(test::BureauSim::CookieLines(tickets[0]).empty());
  EXPECT_TRUE(sim_->Requests(std::string(endpoints::kPlaceSwitchHead) + "*").empty());

  const Json& places = Session().Shared()->jsTaxPlaces;
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0]["DJXH"], kYuanfan.djxh);
  EXPECT_EQ(places[1]["NSRMC"], "杭州远帆贸易有限公司拱墅分公司");
  // The two places returned for kYuanfan land in jsTaxPlaces in the bureau's order, and the new
  // cookie is valid.
  EXPECT_TRUE(Session().Cookies().Valid(ProfileUrl(), 30));
}

TEST_F(LoginTest, TwoServiceCallsWithinThirtyMinutesLogInOnceAndSendTheCookie) {
  MakeCurrent(kQinghe);
  std::string error;
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  // The second call finds a fresh cookie, so there is only one login. Both calls send exactly the
  // login's cookie, in the same bureau session.
  EXPECT_EQ(Logins(), 1u);
  std::vector<Json> calls = sim_->Requests(kEnvPath);
  ASSERT_EQ(calls.size(), 2u);
  const std::string cookie = Session().Cookies().Get().sCookie;
  EXPECT_TRUE(cookie.starts_with("JSESSIONID=")) << cookie;
  for (const Json& call : calls) {
    EXPECT_EQ(test::BureauSim::CookieLines(call), std::vector<std::string>{cookie});
    EXPECT_EQ(call["session"], sim_->Requests(kLoginPath)[0]["session"]);
  }
  // A returning enterprise is switched to its own place after the login.
  std::vector<Json> switches = sim_->Requests(std::string(endpoints::kPlaceSwitchHead) + "*");
  ASSERT_EQ(switches.size(), 1u);
  // The switch goes to the path built from kQinghe's djxh and already carries the session cookie.
  EXPECT_EQ(switches[0]["path"], endpoints::PlaceSwitch(kQinghe.djxh));
  EXPECT_FALSE(test::BureauSim::CookieLines(switches[0]).empty());
}

TEST_F(LoginTest, ForceLoginLogsInDespiteAValidCookieAndIsCleared) {
  MakeCurrent(kQinghe);
  std::string error;
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  Session().SetForceLogin(true);
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  // The forced login uses up the flag, so the third call reuses the new cookie and the count ends
  // at 2.
  EXPECT_FALSE(Session().ForceLogin());
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  EXPECT_EQ(Logins(), 2u);
}

TEST_F(LoginTest, ACookieThirtyMinutesOldMeansANewLogin) {
  MakeCurrent(kQinghe);
  std::string error;
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  net::TCookie old = Session().Cookies().Get();
  // Backdating by exactly 30 minutes is enough for the cookie to count as expired, and the new
  // login brings a different cookie.
  old.dt_Time -= std::chrono::minutes(30);
  Session().Cookies().Set(old);
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  EXPECT_EQ(Logins(), 2u);
  EXPECT_NE(Session().Cookies().Get().sCookie, old.sCookie);
}

TEST_F(LoginTest, AFailingPlaceSwitchFailsTheLoginWithTheBureausText) {
  MakeCurrent(kQinghe);
  // A switch answer with a failing resultCode fails the whole login, and its resultMsg becomes
  // sInfo.
  sim_->Fault(Json{{"path", std::string(endpoints::kPlaceSwitchHead) + "*"},
                   {"kind", "result"},
                   {"resultCode", "020009"},
                   {"resultMsg", "税源地切换失败，请稍后再试！"}});
  TLoginInfo l;
  l.openUrl = ProfileUrl();
  EXPECT_FALSE(LoginBureau(l));
  EXPECT_EQ(l.sInfo, "税源地切换失败，请稍后再试！");

  sim_->Fault(Json{{"path", std::string(endpoints::kPlaceSwitchHead) + "*"},
                   {"kind", "body"},
                   {"body", "<html>busy</html>"},
                   {"contentType", "text/html"}});
  EXPECT_FALSE(LoginBureau(l));
  EXPECT_EQ(l.sInfo, "");  // not JSON: no text of its own
}

TEST_F(LoginTest, AReturningBranchLogsInWithItsOwnCodeAndSwitchesToItsPlace) {
  TRNsrxx branch;
  branch.shxydm = "91330105MA2H8Q7N3E";
  branch.sbmm = kYuanfan.password;
  branch.djxh = test::kYuanfanBranchDjxh;
  // The branch is set as the current enterprise instead of a pending one. The login therefore uses
  // its own shxydm and then switches to the branch's djxh, which the profile answer reports.
  Session().SetEnterprise(std::move(branch));
  ASSERT_TRUE(Resolve());
  net::ThMsg m;
  m.In_url = ProfileUrl();
  m.bz_setCookie = true;
  ASSERT_EQ(RunRequest(m, true), net::kResAnswer);
  EXPECT_EQ(Json::parse(m.out_info)["resultObj"]["nsrInfo"]["nsrxx"]["DJXH"],
            test::kYuanfanBranchDjxh);
}

TEST_F(LoginTest, LoginFailuresEndWithTheirTexts) {
  struct Case {
    const char* name;
    Json fault;
    const char* password;
    std::string text;  // empty: any non-empty text
    size_t tickets;
  };
  const Case cases[] = {
      {"wrong password", Json(), "wrong", "用户名或密码错误，请重新输入！", 0},
      {"bureau code",
       Json{{"kind", "result"},
            {"resultCode", "010009"},
            {"resultMsg", "账户已锁定，请联系主管税务机关！"}},
       nullptr, "账户已锁定，请联系主管税务机关！", 0},
      {"500", Json{{"kind", "status"}, {"status", 500}}, nullptr,
       "电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error", 0},
      {"no resultObj",
       Json{{"kind", "patch"}, {"ops", Json::array({Json{{"remove", "resultObj"}}})}}, nullptr, "",
       0},
  };
  for (const Case& c : cases) {
    // Each case resets the simulator and clears the cookie so that it logs in from scratch, with
    // any fault aimed at the login path. A failed login never reaches the ticket step and leaves
    // no places.
    sim_->Control("/__sim/reset", Json::object());
    Session().Cookies().Clear();
    if (!c.fault.is_null()) {
      Json fault = c.fault;
      fault["path"] = kLoginPath;
      sim_->Fault(fault);
    }
    Pending(kQinghe, c.password);
    std::string error;
    EXPECT_FALSE(Resolve(&error)) << c.name;
    if (c.text.empty()) {
      EXPECT_FALSE(error.empty()) << c.name;
    } else {
      EXPECT_EQ(error, c.text) << c.name;
    }
    EXPECT_EQ(sim_->Requests(kPlacesPath).size(), c.tickets) << c.name;
    EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty()) << c.name;
  }
}

TEST_F(LoginTest, AReplayedTicketGetsTheBureausRefusalAsAnAnswer) {
  // The ticket step does not look at resultCode: the login goes on without places.
  Pending(kQinghe);
  // The patched answer points the ticket step at a ticket that was already used, and the refusal
  // 010003 is kept as the ticket step's answer.
  sim_->Fault(Json{{"path", kLoginPath},
                   {"kind", "patch"},
                   {"ops", Json::array({Json{{"set", "resultObj"},
                                             {"value", PlaceQueryUrl() + "?ticket=ST-used"}}})}});
  std::string error;
  EXPECT_TRUE(Resolve(&error)) << error;
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty());
  EXPECT_NE(std::string(sim_->Requests(kPlacesPath).at(0)["answer"]).find("010003"),
            std::string::npos);
}

TEST_F(LoginTest, ANonJsonLoginAnswerGoesOnToTheServiceUrl) {
  Pending(kQinghe);
  // An HTML login answer skips the ticket and place steps and goes straight to the requested
  // profile address.
  sim_->Fault(Json{{"path", kLoginPath}, {"kind", "body"}, {"body", "<html>ok</html>"}});
  std::string error;
  EXPECT_TRUE(Resolve(&error)) << error;
  EXPECT_TRUE(sim_->Requests(kPlacesPath).empty());
  EXPECT_EQ(sim_->Requests(endpoints::Profile()).size(), 1u);
}

TEST_F(LoginTest, EncryptionFailuresStopTheLoginBeforeAnyRequest) {
  Pending(kQinghe);
  // An encryptor that gives zero length makes the login fail with the internal-error text before
  // any login request is sent.
  Session().SetPasswordEncryptor([](const char*, const char*, int* length) -> const char* {
    *length = 0;
    return "";
  });
  std::string error;
  EXPECT_FALSE(Resolve(&error));
  EXPECT_EQ(error, "系统内部异常，无法处理加密信息！");
  EXPECT_EQ(Logins(), 0u);
}

TEST_F(LoginTest, ThePlaceQueryUsesTheSessionWithoutLoggingIn) {
  Pending(kYuanfan);
  ASSERT_TRUE(Resolve());
  // Emptying the list lets the second query be seen refilling it.
  Session().Shared()->jsTaxPlaces = Json::array();
  std::string error;
  ASSERT_TRUE(QueryTaxSourcePlaces(&error)) << error;
  EXPECT_EQ(Session().Shared()->jsTaxPlaces.size(), 2u);
  // The query reuses the session: there is no new login, the query string is empty, and the
  // session cookie is sent instead of a ticket.
  EXPECT_EQ(Logins(), 1u);
  std::vector<Json> queries = sim_->Requests(kPlacesPath);
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[1]["query"], "");
  EXPECT_FALSE(test::BureauSim::CookieLines(queries[1]).empty());

  // A failing query clears the list and prefixes its error with the place-query text.
  sim_->Fault(Json{{"path", kPlacesPath}, {"kind", "status"}, {"status", 500}});
  EXPECT_FALSE(QueryTaxSourcePlaces(&error));
  EXPECT_EQ(error, "查询税源地信息出错！电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error");
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty());
}

TEST_F(LoginTest, TheBackgroundPlaceQueryHandsItsListToTheMainThread) {
  Pending(kYuanfan);
  ASSERT_TRUE(Resolve());
  Session().Shared()->jsTaxPlaces = Json::array();
  getSydThread();
  WaitTaxPlaceQueries();
  // The background query has finished, but its list waits on the UI queue until RunPostedJobs
  // hands it over.
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty());
  ui_.RunPostedJobs();
  EXPECT_EQ(Session().Shared()->jsTaxPlaces.size(), 2u);

  // A closed connection leaves the list empty and writes the error to the log with the syd prefix.
  sim_->Fault(Json{{"path", kPlacesPath}, {"kind", "close"}});
  getSydThread();
  WaitTaxPlaceQueries();
  ui_.RunPostedJobs();
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty());
  EXPECT_NE(Log().find("syd===========查询税源地信息出错！"), std::string::npos);
}

TEST_F(LoginTest, PlaceQueriesAskedWhileOneRunsBecomeOneMoreQuery) {
  Pending(kYuanfan);
  ASSERT_TRUE(Resolve());
  Session().Shared()->jsTaxPlaces = Json::array();
  const size_t before = sim_->Requests(kPlacesPath).size();
  // The first query is held by the bureau while the menu is built four more times.
  sim_->Fault(Json{{"path", kPlacesPath}, {"kind", "delay"}, {"ms", 1500}});
  // The first call's query is held for 1500 ms. The four calls made meanwhile fold into a single
  // follow-up, making two requests in all.
  for (int i = 0; i < 5; ++i) getSydThread();
  WaitTaxPlaceQueries();
  EXPECT_EQ(sim_->Requests(kPlacesPath).size() - before, 2u);
  ui_.RunPostedJobs();
  EXPECT_EQ(Session().Shared()->jsTaxPlaces.size(), 2u);
}

TEST_F(LoginTest, TheEndOfTheProgramWaitsForTheRunningPlaceQueryOnly) {
  Pending(kYuanfan);
  ASSERT_TRUE(Resolve());
  Session().Shared()->jsTaxPlaces = Json::array();
  const size_t before = sim_->Requests(kPlacesPath).size();
  sim_->Fault(Json{{"path", kPlacesPath}, {"kind", "delay"}, {"ms", 1500}});
  for (int i = 0; i < 5; ++i) getSydThread();
  // Stopping waits for the query in flight and drops the queued follow-up, and the list stays
  // empty even after posted jobs run.
  StopTaxPlaceQueries();
  EXPECT_EQ(sim_->Requests(kPlacesPath).size() - before, 1u);
  ui_.RunPostedJobs();
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.empty());
}

TEST_F(LoginTest, AnExpiredBureauSessionWithinThirtyMinutesEndsInTheServicesText) {
  MakeCurrent(kQinghe);
  std::string error;
  ASSERT_TRUE(FetchEnvTaxSources(&error)) << error;
  // The bureau forgets the session while the cookie is still fresh, so no new login is tried and
  // the service's own expiry text comes back.
  sim_->Control("/__sim/sessions/expire", Json::object());
  EXPECT_FALSE(FetchEnvTaxSources(&error));
  EXPECT_EQ(error, "会话已失效，请重新登录电子税务局！");
  // A bureau that redirects the POST to its login page would drop the body: refused.
  sim_->Control("/__sim/config", Json{{"unauthenticated", "redirect"}});
  EXPECT_FALSE(FetchEnvTaxSources(&error));
  EXPECT_TRUE(error.starts_with("获取企业环保税源信息出错！电子税务局服务异常\r\n")) << error;
  // Neither failure starts a new login.
  EXPECT_EQ(Logins(), 1u);
}

}  // namespace
}  // namespace mbtq::bureau
