/*
 * Drives UploadFile against a local BureauSim HTTPS server, first logging in through ExecRequest
 * so the shared CookieJar holds a session. Faults installed on the server make the upload endpoint
 * answer with chosen bodies, statuses or redirects. Each test then checks the result code,
 * out_info and i_res, what the server stored, and what reached the process log. SetUp starts the
 * logger and the server before any request, and TearDown stops the logger.
 */
#include "core/net/upload.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bureau_sim_process.h"
#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/bureau/endpoints.h"
#include "core/net/session_cookie.h"
#include "core/net/url_text.h"
#include "temp_dir.h"

namespace mbtq::net {
namespace {

using Json = nlohmann::ordered_json;
using test::BureauSim;

constexpr const char* kUpload = bureau::endpoints::kFileUpload;

class UploadTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    test::WriteFile(dir_ / "log4me.ini", "[log4me]\r\nlevel=debug\r\n");
    base::StartProcessLogger(dir_.path(), "test_net");
    sim_ = std::make_unique<BureauSim>();
    ASSERT_TRUE(sim_->ok());
    sim_->Control("/__sim/config", Json{{"validate", false}});  // the bytes are no workbook
    test::WriteFile(file_, std::string("PK\x03\x04 workbook bytes", 20));
  }
  void TearDown() override { base::StopProcessLogger(); }
  // Builds an upload record for file_ with query parameters the server echoes back. Both cookie
  // flags are set and the jar points at cookies_, so each upload shares the login session.
  Trc_file_upload Record() {
    Trc_file_upload u;
    u.url = sim_->url() + kUpload + "?type=sbwjdr&sbxmdm=hbssyxxcj&sbbddm=&pzxh=123";
    u.fName = file_;
    u.bz_setCookie = true;
    u.bz_getCookie = true;
    u.transport.ca_file = sim_->ca();
    u.transport.cookies = &cookies_;
    return u;
  }
  // Turns on the any-password setting, logs in, then requests the ticket URL returned in
  // resultObj; both requests use cookies_. The service parameter is URL-encoded because it is
  // itself a URL carrying its own path.
  void LogIn() {
    sim_->Control("/__sim/config", Json{{"anyPassword", true}});
    ThMsg login;
    login.In_url = sim_->url() + bureau::endpoints::kLogin +
                   "?userName=91330782MA29R6T2XB&password=x&service=" +
                   UrlEncodeText(sim_->url() + bureau::endpoints::kPlaceQuery);
    login.bz_getCookie = true;
    login.transport.ca_file = sim_->ca();
    login.transport.cookies = &cookies_;
    ASSERT_EQ(ExecRequest(login), kResAnswer);
    ThMsg ticket;
    ticket.In_url = Json::parse(login.out_info)["resultObj"].get<std::string>();
    ticket.transport.ca_file = sim_->ca();
    ticket.transport.cookies = &cookies_;
    ASSERT_EQ(ExecRequest(ticket), kResAnswer);
  }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "period" / "save.xlsx";
  std::unique_ptr<BureauSim> sim_;
  CookieJar cookies_;  // the login session these exchanges share
};

TEST_F(UploadTest, CodeZeroIsSuccessWithTheWholeAnswerAndTheFileArrivesAsOnePart) {
  LogIn();
  Trc_file_upload u = Record();
  EXPECT_EQ(UploadFile(u, true), kResAnswer) << u.out_info;
  EXPECT_EQ(Json::parse(u.out_info)["code"], "0");
  Json uploads = sim_->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["field"], "file");
  EXPECT_EQ(uploads[0]["filename"], "save.xlsx");
  EXPECT_EQ(uploads[0]["contentType"], "application");
  EXPECT_EQ(uploads[0]["query"]["pzxh"], "123");
  EXPECT_EQ(test::ReadFile(uploads[0]["file"].get<std::string>()), test::ReadFile(file_));
}

TEST_F(UploadTest, AnswersAreJudgedByTheirCode) {
  struct Case {
    std::string body;
    bool res_all;
    int result;
    std::string text;
  };
  const std::string rejected =
      R"({"code":"000999","msg":"校验未通过","msgList":["第3行税额有误"]})";
  const Case cases[] = {
      {R"({"code":"0","msg":"成功"})", false, kResAnswer, R"({"code":"0","msg":"成功"})"},
      {rejected, false, kResRejected, "000999 校验未通过"},
      {rejected, true, kResRejected, rejected},
      {R"({"code":5,"msg":"格式错误"})", false, kResRejected, "5 格式错误"},
      {"<html><body>error</body></html>", false, kResError, "服务器返回信息错误！"},
      {"", false, kResError, "服务器返回信息错误！"},
      {"[]", false, kResError, "服务器返回信息错误！"},
      // Far too deep to read: refused before anything walks it.
      {R"({"code":)" + std::string(100000, '[') + std::string(100000, ']') + "}", false, kResError,
       "服务器返回信息错误！"},
  };
  // Each case replaces the upload endpoint's answer. Code "0" returns the body unchanged. Any
  // other code, string or number, gives kResRejected with "code msg", or the whole body when
  // bz_resAll is set. A body that is not a JSON object with a code, including one nested 100000
  // levels deep, gives kResError with the fixed message.
  for (const Case& c : cases) {
    sim_->Fault(Json{{"path", kUpload}, {"kind", "body"}, {"body", c.body}});
    Trc_file_upload u = Record();
    u.bz_resAll = c.res_all;
    EXPECT_EQ(UploadFile(u, false), c.result) << c.body.substr(0, 80);
    EXPECT_EQ(u.out_info, c.text);
    EXPECT_EQ(u.i_res, c.result);
  }
  // The HTML answer must appear in the log after an UpFile_server: prefix; the log text is
  // converted with FromAnsi before it is searched.
  EXPECT_NE(base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()))
                .find("UpFile_server:<html>"),
            std::string::npos);
}

TEST_F(UploadTest, TransportFailuresEndAsMinusOneWithTheServiceText) {
  // A 500 status gives kResError, with out_info holding a fixed first line, the service line and
  // the HTTP status line, joined by CRLF.
  sim_->Fault(Json{{"path", kUpload}, {"kind", "status"}, {"status", 500}});
  Trc_file_upload u = Record();
  EXPECT_EQ(UploadFile(u, true), kResError);
  EXPECT_EQ(u.out_info,
            "请求服务出错！\r\n电子税务局服务异常\r\nHTTP/1.1 500 Internal Server Error");

  // A file that does not exist also ends as kResError, and out_info starts with the same first
  // line.
  Trc_file_upload missing = Record();
  missing.fName = dir_ / "no such file.xlsx";
  EXPECT_EQ(UploadFile(missing, false), kResError);
  EXPECT_TRUE(missing.out_info.starts_with("请求服务出错！\r\n")) << missing.out_info;
}

TEST_F(UploadTest, TheFileNeverLeavesHttpsAndNoRedirectDropsIt) {
  BureauSim plain(true);
  ASSERT_TRUE(plain.ok());
  LogIn();
  const TCookie session = cookies_.Get();
  ASSERT_FALSE(session.sCookie.empty());
  struct Case {
    int status;
    bool to_plain;
    int result;
  };
  // Only a 307 back to the same HTTPS server re-sends the file. Any redirect to the plain server,
  // and any 302 or 303, fails, stores no upload and leaves the jar's cookie unchanged, even though
  // each redirect sets a new JSESSIONID.
  const Case cases[] = {
      {307, true, kResError},  {308, true, kResError},  {302, true, kResError},
      {302, false, kResError}, {303, false, kResError}, {307, false, kResAnswer},
  };
  for (const Case& c : cases) {
    const std::string target = (c.to_plain ? plain.url() : sim_->url()) + kUpload + "?again=1";
    sim_->Fault(Json{{"path", kUpload},
                     {"kind", "redirect"},
                     {"status", c.status},
                     {"location", target},
                     {"setCookie", "JSESSIONID=moved; Path=/"}});
    // Counting before the attempt lets a refused redirect be shown to add no upload.
    const size_t stored = sim_->Uploads().size();
    Trc_file_upload u = Record();
    const std::string what = std::to_string(c.status) + (c.to_plain ? " to http" : " to https");
    EXPECT_EQ(UploadFile(u, false), c.result) << what << ": " << u.out_info;
    if (c.result == kResAnswer) {
      Json uploads = sim_->Uploads();
      ASSERT_EQ(uploads.size(), stored + 1) << what;
      EXPECT_EQ(uploads.back()["query"]["again"], "1");
      EXPECT_EQ(test::ReadFile(uploads.back()["file"].get<std::string>()), test::ReadFile(file_));
    } else {
      EXPECT_TRUE(u.out_info.starts_with("请求服务出错！\r\n电子税务局服务异常\r\n")) << u.out_info;
      EXPECT_EQ(sim_->Uploads().size(), stored) << what;
      EXPECT_EQ(cookies_.Get().sCookie, session.sCookie) << what;
    }
  }
  // The plain server's journal stays empty, so no request from any case reached it.
  EXPECT_TRUE(plain.Journal().empty());
}

}  // namespace
}  // namespace mbtq::net
