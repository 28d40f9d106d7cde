/*
 * Runs ExecRequest and DoRequest against a BureauSim server started per test, either plain HTTP or
 * HTTPS signed by its own CA. Each test builds a ThMsg record aimed at the server, sets its
 * options (POST, body, encoding, timeout, cookie flags), and checks the result code, out_info and
 * the server's journal of received requests. Faults are injected per path with Fault and cleared
 * with /__sim/reset. All records share the fixture's CookieJar, so a cookie check depends on what
 * earlier exchanges in the same test stored. The process logger writes at debug level into the
 * temp folder, and Log() reads it back.
 */
#include "core/net/request.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bureau_sim_process.h"
#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/bureau/endpoints.h"
#include "core/net/session_cookie.h"
#include "core/net/url_text.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::net {
namespace {

using Json = nlohmann::ordered_json;
using test::BureauSim;

constexpr char kPage[] = "/zjgfdzswj/some/page.html";

// A log folder and a fresh stand-in whose CA the records trust.
class RequestTest : public testing::Test {
 protected:
  // APPDATA is pointed into the temp folder, and the logger starts before any request so that
  // every record lands in dir_.
  void SetUp() override {
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    test::WriteFile(dir_ / "log4me.ini", "[log4me]\r\nlevel=debug\r\n");
    base::StartProcessLogger(dir_.path(), "test_net");
  }
  void TearDown() override { base::StopProcessLogger(); }
  // Replaces any earlier server. With trust_ca false, records get no CA file, so HTTPS
  // verification must fail.
  void Start(bool plain_http, bool trust_ca = true) {
    sim_ = std::make_unique<BureauSim>(plain_http);
    ASSERT_TRUE(sim_->ok());
    trust_ca_ = trust_ca;
  }
  std::string Url(const std::string& path) const { return sim_->url() + path; }
  // A GET of a path of the stand-in.
  ThMsg Record(const std::string& path) { return RecordOf(Url(path)); }
  // Every record shares cookies_, and it gets the server's CA only when trust_ca_ is set.
  ThMsg RecordOf(const std::string& url) {
    ThMsg m;
    m.In_url = url;
    m.transport.cookies = &cookies_;
    if (trust_ca_) m.transport.ca_file = sim_->ca();
    return m;
  }
  std::string Log() const {
    return base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()));
  }
  // A logged-in session through the login and ticket steps (the stand-in takes any password).
  void LogIn() {
    sim_->Control("/__sim/config", Json{{"anyPassword", true}});
    // The service URL is URL-encoded into the login query. The answer's resultObj is the ticket
    // URL, which is fetched next. Both steps set bz_getCookie so that the session lands in
    // cookies_.
    ThMsg login = Record(std::string(bureau::endpoints::kLogin) +
                         "?userName=91330106MA27XK3L5D&password=x&service=" +
                         UrlEncodeText(Url(bureau::endpoints::kPlaceQuery)));
    login.bz_getCookie = true;
    ASSERT_EQ(ExecRequest(login), kResAnswer);
    Json answer = Json::parse(login.out_info);
    ThMsg ticket = RecordOf(answer["resultObj"].get<std::string>());
    ticket.bz_getCookie = true;
    ASSERT_EQ(ExecRequest(ticket), kResAnswer) << ticket.out_info;
  }

  test::TempDir dir_;
  std::unique_ptr<BureauSim> sim_;
  CookieJar cookies_;  // the login session these exchanges share
  bool trust_ca_ = true;
};

// Empty text, non-numeric text and trailing garbage all give 30000 ms, while surrounding spaces
// are accepted. "-1" passes through unchanged.
TEST(TimeoutTest, EmptyOrNonNumericTimeoutsMeanThirtySeconds) {
  struct Case {
    const char* text;
    int ms;
  };
  const Case cases[] = {{"", 30000},  {"abc", 30000}, {"12x", 30000},
                        {"500", 500}, {" 700 ", 700}, {"-1", -1}};
  for (const Case& c : cases) EXPECT_EQ(TimeoutMsOf(c.text), c.ms) << c.text;
}

TEST_F(RequestTest, HttpsIsVerifiedAgainstTheConfiguredCa) {
  Start(false);
  ThMsg m = Record(bureau::endpoints::Profile());
  EXPECT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
  EXPECT_EQ(Json::parse(m.out_info)["resultCode"], "900001");
}

// The failure happens in the TLS handshake: the unreachable lead line is followed by curl's
// certificate text, and the server's journal stays empty.
TEST_F(RequestTest, HttpsWithAnUntrustedCertificateFails) {
  Start(false, false);
  ThMsg m = Record(bureau::endpoints::Profile());
  EXPECT_EQ(ExecRequest(m), kResError);
  EXPECT_TRUE(m.out_info.starts_with("无法连接电子税务局\r\n")) << m.out_info;
  EXPECT_NE(m.out_info.find("certificate"), std::string::npos) << m.out_info;
  EXPECT_TRUE(sim_->Journal().empty());
}

// On plain HTTP the 302 is followed exactly once. The second request carries the Set-Cookie value
// as the server sent it, attributes included, and the jar stores it with a leading space under the
// server's base URL.
TEST_F(RequestTest, PlainHttp302IsFollowedOnceWithTheCapturedCookie) {
  Start(true);
  sim_->Fault(Json{{"path", kPage}, {"kind", "redirect"}, {"setCookie", "JSESSIONID=r1; Path=/"}});
  ThMsg m = Record(kPage);
  EXPECT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
  EXPECT_NE(m.out_info.find("bureau-sim page"), std::string::npos);
  std::vector<Json> hits = sim_->Requests(kPage);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_TRUE(BureauSim::CookieLines(hits[0]).empty());
  EXPECT_EQ(BureauSim::CookieLines(hits[1]), std::vector<std::string>{"JSESSIONID=r1; Path=/"});
  // Captured even though the record did not ask for cookies, attributes included.
  EXPECT_EQ(cookies_.Get().sCookie, " JSESSIONID=r1; Path=/");
  EXPECT_EQ(cookies_.Get().sUrl, sim_->url());
}

// The second 302 on plain HTTP is not followed: it ends as an error with the status line.
TEST_F(RequestTest, ASecond302EndsAsMinusOne) {
  Start(true);
  sim_->Fault(Json{{"path", kPage}, {"kind", "redirect"}, {"times", 2}});
  ThMsg m = Record(kPage);
  EXPECT_EQ(ExecRequest(m), kResError);
  EXPECT_EQ(m.out_info, "电子税务局服务异常\r\nHTTP/1.1 302 Found");
  EXPECT_EQ(sim_->Requests(kPage).size(), 2u);
}

// "other.html?a=1" is resolved against the directory of kPage and the query is dropped from the
// path, while "../up.html" climbs one level. An absolute path is used as it stands, and the
// "relative" fault sends the request back to kPage.
TEST_F(RequestTest, ARelativeLocationIsResolvedAgainstTheRequestUrl) {
  Start(true);
  struct Case {
    Json redirect;
    std::string then;  // the path asked next
  };
  const Case cases[] = {
      {Json{{"relative", true}}, kPage},
      {Json{{"location", "other.html?a=1"}}, "/zjgfdzswj/some/other.html"},
      {Json{{"location", "../up.html"}}, "/zjgfdzswj/up.html"},
      {Json{{"location", "/zjgfdzswj/root.html"}}, "/zjgfdzswj/root.html"},
  };
  for (const Case& c : cases) {
    sim_->Control("/__sim/reset", Json::object());
    Json fault = c.redirect;
    fault["path"] = kPage;
    fault["kind"] = "redirect";
    sim_->Fault(fault);
    ThMsg m = Record(kPage);
    EXPECT_EQ(ExecRequest(m), kResAnswer) << c.then << ": " << m.out_info;
    EXPECT_NE(m.out_info.find("bureau-sim page " + c.then), std::string::npos) << m.out_info;
    Json journal = sim_->Journal();
    ASSERT_EQ(journal.size(), 2u) << c.then;
    EXPECT_EQ(journal[1]["path"], c.then);
  }
}

// Unlike plain HTTP, two 302s over HTTPS are both followed, so the page is hit three times.
TEST_F(RequestTest, HttpsFollowsRedirectsItself) {
  Start(false);
  sim_->Fault(Json{{"path", kPage}, {"kind", "redirect"}, {"times", 2}});
  ThMsg m = Record(kPage);
  EXPECT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
  EXPECT_EQ(sim_->Requests(kPage).size(), 3u);
}

TEST_F(RequestTest, NonNumericTimeoutWaitsLongerThanAShortOne) {
  Start(true);
  // "abc" means 30 s, so a 3 s answer arrives; 500 ms gives up on it.
  struct Case {
    const char* time_out;
    int result;
  };
  // The same 3-second delay is applied to each case; "abc" falls back to 30 s and waits it out,
  // while 500 ms ends with the timeout lead line.
  for (const Case& c : {Case{"abc", kResAnswer}, Case{"500", kResError}}) {
    sim_->Fault(Json{{"path", kPage}, {"kind", "delay"}, {"ms", 3000}});
    ThMsg m = Record(kPage);
    m.sTimeOut = c.time_out;
    EXPECT_EQ(ExecRequest(m), c.result) << c.time_out << ": " << m.out_info;
    if (c.result == kResError) {
      EXPECT_TRUE(m.out_info.starts_with("连接超时\r\n")) << m.out_info;
    }
  }
}

// A 500, 404 or 503 gives the service-error lead line plus the status line. A closed connection
// gives the lead line plus the transport text. Every resulting out_info must also appear in the
// log.
TEST_F(RequestTest, StatusErrorsAndClosedConnectionsEndAsMinusOneAndAreLogged) {
  Start(false);
  struct Case {
    Json fault;
    std::string text;
  };
  const Case cases[] = {
      {Json{{"kind", "status"}, {"status", 500}},
       "电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error"},
      {Json{{"kind", "status"}, {"status", 404}}, "电子税务局服务异常\r\nHTTP/1.1 404 Not Found"},
      {Json{{"kind", "status"}, {"status", 503}},
       "电子税务局服务异常\r\nHTTP/1.1 503 Service Unavailable"},
      {Json{{"kind", "close"}}, ""},
  };
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = kPage;
    sim_->Fault(fault);
    ThMsg m = Record(kPage);
    EXPECT_EQ(ExecRequest(m), kResError);
    if (!c.text.empty()) {
      EXPECT_EQ(m.out_info, c.text);
    } else {
      // A cut-off answer: the lead line, then the transport's own text.
      EXPECT_TRUE(m.out_info.starts_with("电子税务局服务异常\r\n")) << m.out_info;
      EXPECT_GT(m.out_info.size(), std::string("电子税务局服务异常\r\n").size());
    }
    EXPECT_NE(Log().find(m.out_info), std::string::npos);
  }
}

TEST_F(RequestTest, AnUnreachableBureauFailsWithTheLeadLineAndTheTransportText) {
  Start(true);
  ThMsg m = RecordOf("http://127.0.0.1:1/x");
  EXPECT_EQ(ExecRequest(m), kResError);
  EXPECT_TRUE(m.out_info.starts_with("无法连接电子税务局\r\n")) << m.out_info;
  EXPECT_NE(m.out_info.find("onnect"), std::string::npos) << m.out_info;
}

// The session cookie is sent only when bz_setCookie is set and the jar's base equals the server's
// URL; the Set before the loop is overwritten by each case.
TEST_F(RequestTest, TheSessionCookieGoesOnlyToItsOwnBaseWhenAskedFor) {
  Start(false);
  cookies_.Set({sim_->url(), std::chrono::system_clock::now(), "JSESSIONID=abc;"});
  struct Case {
    bool set_cookie;
    std::string base;
    bool sent;
  };
  const Case cases[] = {
      {true, sim_->url(), true}, {false, sim_->url(), false}, {true, "https://127.0.0.1:1", false}};
  for (const Case& c : cases) {
    cookies_.Set({c.base, std::chrono::system_clock::now(), "JSESSIONID=abc;"});
    sim_->Control("/__sim/reset", Json::object());
    ThMsg m = Record(kPage);
    m.bz_setCookie = c.set_cookie;
    ASSERT_EQ(ExecRequest(m), kResAnswer);
    std::vector<std::string> lines = BureauSim::CookieLines(sim_->Requests(kPage).at(0));
    EXPECT_EQ(lines == std::vector<std::string>{"JSESSIONID=abc;"}, c.sent) << c.base;
  }
}

// Without bz_getCookie, an answer's cookies are not captured. Over HTTPS the jar gets the
// name=value pairs from curl's store with the attributes dropped; over plain HTTP it gets the raw
// header texts joined together. Either way the jar's URL is the server's base.
TEST_F(RequestTest, CapturedCookiesFollowTheStoreOnHttpsAndTheRawLinesOnHttp) {
  struct Case {
    bool plain;
    std::string cookie;
  };
  const Case cases[] = {{false, "JSESSIONID=s1;B=2;"},
                        {true, " JSESSIONID=s1; Path=/;  B=2; HttpOnly"}};
  const Json set_cookies = Json::array({"JSESSIONID=s1; Path=/", "B=2; HttpOnly"});
  for (const Case& c : cases) {
    Start(c.plain);
    cookies_.Clear();
    sim_->Fault(Json{{"path", kPage}, {"kind", "cookies"}, {"setCookies", set_cookies}});
    ThMsg m = Record(kPage);
    m.bz_getCookie = false;
    ASSERT_EQ(ExecRequest(m), kResAnswer);
    EXPECT_TRUE(cookies_.Get().sCookie.empty());
    sim_->Fault(Json{{"path", kPage}, {"kind", "cookies"}, {"setCookies", set_cookies}});
    m.bz_getCookie = true;
    ASSERT_EQ(ExecRequest(m), kResAnswer);
    EXPECT_EQ(cookies_.Get().sCookie, c.cookie);
    EXPECT_EQ(cookies_.Get().sUrl, sim_->url());
  }
}

// The jar is replaced only when an answer sets a cookie named exactly JSESSIONID. Other names,
// including ones that merely contain it, keep the old session, and a cookie refused by the store
// over HTTPS counts as not set.
TEST_F(RequestTest, OnlyAnAnswerThatSetsTheSessionCookieReplacesTheSession) {
  struct Case {
    bool plain;
    Json set_cookies;
    std::string session;  // afterwards
  };
  const std::string old = "JSESSIONID=old;";
  const Case cases[] = {
      {false, Json::array({"A=1; Path=/"}), old},
      {true, Json::array({"A=1; Path=/"}), old},
      // Refused by the store (another domain): no longer taken from the raw header lines.
      {false, Json::array({"JSESSIONID=evil; Domain=example.com; Path=/"}), old},
      {false, Json::array({"JSESSIONIDX=1", "XJSESSIONID=2"}), old},
      {false, Json::array({"JSESSIONID=new; Path=/", "A=1"}), "JSESSIONID=new;A=1;"},
      {true, Json::array({"A=1", "JSESSIONID=new"}), " A=1;  JSESSIONID=new"},
  };
  for (const Case& c : cases) {
    Start(c.plain);
    cookies_.Set({sim_->url(), std::chrono::system_clock::now(), old});
    sim_->Fault(Json{{"path", kPage}, {"kind", "cookies"}, {"setCookies", c.set_cookies}});
    ThMsg m = Record(kPage);
    m.bz_getCookie = true;
    ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
    EXPECT_EQ(cookies_.Get().sCookie, c.session) << c.set_cookies.dump();
  }
}

// A GET follows 301, 302 and 307. A POST follows only 307 and 308, which keep the method and body;
// a POST answered with 301, 302 or 303 fails after a single hit.
TEST_F(RequestTest, HttpsRedirectsAreFollowedOnlyWhereTheyKeepThePostBody) {
  Start(false);
  constexpr const char* kPost = bureau::endpoints::kFunctionList;
  struct Case {
    bool post;
    int status;
    int result;
  };
  const Case cases[] = {
      {false, 302, kResAnswer}, {false, 301, kResAnswer}, {false, 307, kResAnswer},
      {true, 307, kResAnswer},  {true, 308, kResAnswer},  {true, 302, kResError},
      {true, 301, kResError},   {true, 303, kResError},
  };
  for (const Case& c : cases) {
    sim_->Control("/__sim/reset", Json::object());
    const std::string path = c.post ? kPost : kPage;
    sim_->Fault(Json{{"path", path}, {"kind", "redirect"}, {"status", c.status}});
    ThMsg m = Record(path);
    m.bz_post = c.post;
    m.In_nr = R"({"useless":"中文"})";
    m.Encoding = "UTF-8";
    const std::string what = (c.post ? "POST " : "GET ") + std::to_string(c.status);
    EXPECT_EQ(ExecRequest(m), c.result) << what << ": " << m.out_info;
    std::vector<Json> hits = sim_->Requests(path);
    if (c.result == kResAnswer) {
      ASSERT_EQ(hits.size(), 2u) << what;
      EXPECT_EQ(hits[1]["method"], c.post ? "POST" : "GET") << what;
      if (c.post) {
        EXPECT_EQ(hits[1]["body"], m.In_nr) << what;
      }
    } else {
      EXPECT_EQ(hits.size(), 1u) << what;
      EXPECT_TRUE(m.out_info.starts_with("电子税务局服务异常\r\n")) << m.out_info;
    }
  }
}

// Every redirect status aimed at a plain-HTTP URL fails: the plain server is never hit and no
// cookie is captured.
TEST_F(RequestTest, HttpsNeverRedirectsToPlainHttp) {
  Start(false);
  BureauSim plain(true);
  ASSERT_TRUE(plain.ok());
  for (int status : {301, 302, 303, 307, 308}) {
    sim_->Fault(Json{{"path", kPage},
                     {"kind", "redirect"},
                     {"status", status},
                     {"location", plain.url() + kPage}});
    ThMsg m = Record(kPage);
    m.bz_getCookie = true;
    EXPECT_EQ(ExecRequest(m), kResError) << status;
    EXPECT_TRUE(m.out_info.starts_with("电子税务局服务异常\r\n")) << m.out_info;
  }
  EXPECT_TRUE(plain.Journal().empty());
  EXPECT_TRUE(cookies_.Get().sCookie.empty());
}

// On the same host, the redirected request carries both the hop's cookie and the session header,
// and the jar ends holding the hop's cookie. After a redirect to another host name, the second
// request carries no session header.
TEST_F(RequestTest, HttpsRedirectHopsShareTheirCookieStoreButNotTheSessionHeader) {
  Start(false);
  cookies_.Set({sim_->url(), std::chrono::system_clock::now(), "JSESSIONID=abc;"});
  // The same host: the hop's cookie joins the session header.
  sim_->Fault(Json{{"path", kPage}, {"kind", "redirect"}, {"setCookie", "JSESSIONID=hop; Path=/"}});
  ThMsg m = Record(kPage);
  m.bz_setCookie = true;
  m.bz_getCookie = true;
  ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
  std::vector<Json> hits = sim_->Requests(kPage);
  ASSERT_EQ(hits.size(), 2u);
  std::string sent;
  for (const std::string& line : BureauSim::CookieLines(hits[1])) sent += line + "|";
  EXPECT_NE(sent.find("JSESSIONID=hop"), std::string::npos) << sent;
  EXPECT_NE(sent.find("JSESSIONID=abc"), std::string::npos) << sent;
  EXPECT_EQ(cookies_.Get().sCookie, "JSESSIONID=hop;");

  // Another host name: the session header stays behind.
  sim_->Control("/__sim/reset", Json::object());
  cookies_.Set({sim_->url(), std::chrono::system_clock::now(), "JSESSIONID=abc;"});
  std::string other = sim_->url();
  other.replace(other.find("127.0.0.1"), 9, "localhost");
  sim_->Fault(Json{{"path", kPage}, {"kind", "redirect"}, {"location", other + "/zjgfdzswj/x"}});
  ThMsg away = Record(kPage);
  away.bz_setCookie = true;
  ASSERT_EQ(ExecRequest(away), kResAnswer) << away.out_info;
  std::vector<Json> journal = sim_->Journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(BureauSim::CookieLines(journal[0]), std::vector<std::string>{"JSESSIONID=abc;"});
  EXPECT_TRUE(BureauSim::CookieLines(journal[1]).empty());
}

TEST_F(RequestTest, LateAndDribblingAnswersEndAtTheTimeout) {
  Start(true);
  struct Case {
    bool post;
    Json fault;
  };
  // A POST's late answer outlived its timeout by seconds; a byte every 200 ms kept a call
  // alive until the server stopped.
  const Case cases[] = {
      {true, Json{{"kind", "delay"}, {"ms", 2500}}},
      {false, Json{{"kind", "dribble"}, {"bytes", 50}, {"intervalMs", 200}}},
      {true, Json{{"kind", "dribble"}, {"bytes", 50}, {"intervalMs", 200}}},
  };
  constexpr const char* kPost = bureau::endpoints::kFunctionList;
  // With a 500 ms timeout, both a late POST answer and an answer dribbling 50 bytes at 200 ms
  // intervals (about 10 s in all) must end with the timeout lead line.
  for (const Case& c : cases) {
    Json fault = c.fault;
    fault["path"] = c.post ? kPost : kPage;
    sim_->Fault(fault);
    ThMsg m = Record(c.post ? kPost : kPage);
    m.bz_post = c.post;
    m.In_nr = "{}";
    m.sTimeOut = "500";
    EXPECT_EQ(ExecRequest(m), kResError) << fault.dump();
    EXPECT_TRUE(m.out_info.starts_with("连接超时\r\n")) << m.out_info;
  }
}

// Bodies go out in the record's encoding, and the encoding name is matched without regard to case.
// A character that GB2312 cannot hold, or an unknown encoding name, sends the ANSI (GBK) bytes
// instead and logs the encoding error with the name.
TEST_F(RequestTest, OtherEncodingsAreHonouredForTheBody) {
  Start(false);
  constexpr const char* kPost = bureau::endpoints::kFunctionList;
  struct Case {
    std::string body;
    std::string encoding;
    std::string hex;  // the bytes that went out
    bool reported;    // "请求内容编码出错" and the ANSI bytes instead
  };
  const Case cases[] = {
      {"中文", "GBK", "D6D0CEC4", false},
      {"中文", "gb2312", "D6D0CEC4", false},
      {"中文\xF0\xA0\x80\x80", "GB18030", "D6D0CEC495328236", false},
      {"開", "GB2312", "E95F", true},  // not in GB2312: the GBK bytes
      {"中文", "NO-SUCH-CODE", "D6D0CEC4", true},
  };
  for (const Case& c : cases) {
    sim_->Control("/__sim/reset", Json::object());
    // The log size is taken first so that only the log lines written during this case are
    // searched.
    const size_t log_before = Log().size();
    ThMsg m = Record(kPost);
    m.bz_post = true;
    m.In_nr = c.body;
    m.Encoding = c.encoding;
    ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
    Json entry = sim_->Requests(kPost).at(0);
    EXPECT_EQ(entry.value("bodyHex", ""), c.hex) << c.encoding;
    const bool reported =
        Log().substr(log_before).find("请求内容编码出错:" + c.encoding) != std::string::npos;
    EXPECT_EQ(reported, c.reported) << c.encoding;
  }
}

// The record's Encoding takes precedence over the answer's charset; an empty Encoding falls back
// to the charset. The GBK case uses a body without the supplementary character, since GBK cannot
// carry it.
TEST_F(RequestTest, AnswersAreDecodedWithTheRecordsEncodingBeforeTheirCharset) {
  Start(false);
  const std::string text = "{\"a\":\"中文\xF0\xA0\x80\x80\"}";
  struct Case {
    std::string charset;  // of the answer's bytes
    std::string content_type;
    std::string encoding;  // of the record
  };
  const Case cases[] = {
      {"GB18030", "application/json;charset=UTF-8", "GB18030"},
      {"GB18030", "application/json;charset=GB18030", ""},
      {"GB18030", "application/json", "gb18030"},
      {"GBK", "application/json;charset=UTF-8", "GBK"},
      {"UTF-8", "application/json;charset=GBK", "UTF-8"},
  };
  for (const Case& c : cases) {
    sim_->Fault(Json{{"path", kPage},
                     {"kind", "body"},
                     {"body", c.charset == "GBK" ? std::string("{\"a\":\"中文\"}") : text},
                     {"charset", c.charset},
                     {"contentType", c.content_type}});
    ThMsg m = Record(kPage);
    m.Encoding = c.encoding;
    ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
    EXPECT_EQ(m.out_info, c.charset == "GBK" ? std::string("{\"a\":\"中文\"}") : text)
        << c.charset << " " << c.content_type << " " << c.encoding;
  }
}

// A UTF-8 body goes out as it is, with the given content type. With no encoding, the ANSI bytes go
// out and the journal shows only their length. A whitespace-only body goes out as an empty entity
// with Content-Length 0.
TEST_F(RequestTest, BodiesGoOutInTheirEncodingAndEmptyBodiesAsEmptyEntities) {
  Start(false);
  struct Case {
    std::string body;
    std::string encoding;
    std::string content_type;
    std::string journal_body;
  };
  const Case cases[] = {
      {R"({"useless":"中文"})", "UTF-8", "application/json; charset=UTF-8",
       R"({"useless":"中文"})"},
      {"中文", "", "", "(4 bytes)"},  // the ANSI (GBK) bytes
      {"  ", "UTF-8", "", ""},
  };
  for (const Case& c : cases) {
    sim_->Control("/__sim/reset", Json::object());
    ThMsg m = Record(bureau::endpoints::kFunctionList);
    m.bz_post = true;
    m.In_nr = c.body;
    m.Encoding = c.encoding;
    m.ContentType = c.content_type;
    ASSERT_EQ(ExecRequest(m), kResAnswer) << m.out_info;
    Json entry = sim_->Requests(bureau::endpoints::kFunctionList).at(0);
    EXPECT_EQ(entry["method"], "POST");
    EXPECT_EQ(entry["body"], c.journal_body);
    std::string type, length;
    for (const Json& h : entry["headers"]) {
      if (h[0] == "Content-Type") type = h[1];
      if (h[0] == "Content-Length") length = h[1];
    }
    EXPECT_EQ(type, c.content_type);
    if (c.journal_body.empty()) {
      EXPECT_EQ(length, "0");
    }
  }
}

// After logging in, the profile answer must keep its Chinese text both with the "patch" fault and
// when the answer carries no charset.
TEST_F(RequestTest, ChineseTextSurvivesWithAndWithoutACharset) {
  Start(false);
  LogIn();
  for (const char* kind : {"patch", "nocharset"}) {
    sim_->Fault(Json{{"path", bureau::endpoints::Profile()}, {"kind", kind}});
    ThMsg m = Record(bureau::endpoints::Profile());
    m.bz_setCookie = true;
    ASSERT_EQ(ExecRequest(m), kResAnswer);
    Json answer = Json::parse(m.out_info);
    EXPECT_EQ(answer["resultObj"]["nsrInfo"]["nsrxx"]["NSRMC"], "杭州青禾科技有限公司") << kind;
  }
}

// The second argument true makes DoRequest run in-thread, so the UI's events must be pumped at
// least once during the 400 ms delay.
TEST_F(RequestTest, InThreadRequestsPumpEventsUntilTheWorkerEnds) {
  Start(true);
  test::FakeUi ui;
  sim_->Fault(Json{{"path", kPage}, {"kind", "delay"}, {"ms", 400}});
  ThMsg m = Record(kPage);
  EXPECT_EQ(DoRequest(m, true), kResAnswer);
  EXPECT_NE(m.out_info.find("bureau-sim page"), std::string::npos);
  EXPECT_GT(ui.pump_count(), 0);
}

// The login's 500 forces an error record. With debug_log set, the "url:" debug line is written
// too, and in every line the password must appear masked as "***".
TEST_F(RequestTest, ThePasswordOfALoginUrlNeverReachesTheLog) {
  Start(false);
  sim_->Fault(Json{{"path", bureau::endpoints::kLogin}, {"kind", "status"}, {"status", 500}});
  ThMsg m =
      Record(std::string(bureau::endpoints::kLogin) + "?userName=u&password=S3cr3tX&service=s");
  m.transport.debug_log = true;  // also the "url:" debug line
  EXPECT_EQ(ExecRequest(m), kResError);
  std::string log = Log();
  EXPECT_NE(log.find("url:"), std::string::npos);
  EXPECT_NE(log.find("password=***"), std::string::npos);
  EXPECT_EQ(log.find("S3cr3tX"), std::string::npos);
}

}  // namespace
}  // namespace mbtq::net
