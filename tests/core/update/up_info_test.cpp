/*
 * Tests the update check from the server's answer back to the request that produced it.
 * ReadUpdateAnswer turns an XML, JSON or query-kind answer plus the local version into a result
 * code and a filled TUpInfo. BuildUpdateRequest reads LocalConf.ini and tvprm.ini and chooses the
 * URL, the method, the body and the kind of answer to expect. GetUpInfo runs both against a
 * simulated bureau server and reports its progress lines through a callback. CheckFile and
 * ForgetPackage decide whether a half-downloaded package is still the one on offer.
 */
#include "core/update/up_info.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "bureau_sim_process.h"
#include "core/base/codepage.h"
#include "core/base/ini_file.h"
#include "temp_dir.h"

namespace mbtq::update {
namespace {
namespace fs = std::filesystem;
using test::BureauSim;
using test::TempDir;
using Json = nlohmann::ordered_json;

// Writes the text through IniFile, so tests see files in the encoding IniFile saves. The ASSERT
// only returns from this helper, so callers carry on after a failed save.
void WriteIni(const fs::path& path, const std::string& utf8_text) {
  base::IniFile ini;
  ini.SetText(utf8_text);
  ASSERT_TRUE(ini.SaveAs(path));
}

struct AnswerCase {
  const char* name;
  AnswerKind kind;
  std::string answer;
  std::string local;
  int code;
  // The brace order matches the TUpInfo fields the loop compares: NewVersion, DownUrl, Describe,
  // Force, Md5, UpdateTime, ErrMsg.
  TUpInfo info;  // fields expected (ErrMsg compared by prefix)
};

TEST(UpInfoTest, AnswersOfEachKind) {
  // One JSON offer shared by two cases: it is spliced into VERSION_MX in one case and into VERSION
  // in the other, and both must read the same fields.
  const std::string item =
      R"({"VERSION":"1.1","SFQZ":"N","SJMS":"修复","LJDZ":"http://h/p.zip","MD5":"ab","XGRQ":"t"})";
  // "2.10" over "2.9" gives kUpNone because versions compare as decimal numbers (2.1 < 2.9). For
  // the query case, zxbb "null" is not a number and reads as 1.0, which beats 0.5 and gives an
  // offer.
  const AnswerCase cases[] = {
      {"xml offer",
       AnswerKind::kXml,
       "<?xml version=\"1.0\" encoding=\"gb2312\"?><wap><new_version>1.1</new_version><sfqz>N"
       "</sfqz><sjms>说明</sjms><xzdz>http://h/p.rar</xzdz><md5>m</md5><xgsj>d</xgsj></wap>",
       "1.0",
       kUpOptional,
       {"1.1", "http://h/p.rar", "说明", "N", "m", "d", ""}},
      {"xml forced lower case",
       AnswerKind::kXml,
       "<wap><new_version>1.1</new_version><sfqz>y</sfqz></wap>",
       "1.0",
       kUpForced,
       {"1.1", "", "", "y", "", "", ""}},
      {"xml missing nodes are empty",
       AnswerKind::kXml,
       "<wap><new_version>2</new_version></wap>",
       "1.0",
       kUpOptional,
       {"2", "", "", "", "", "", ""}},
      {"xml not newer",
       AnswerKind::kXml,
       "<wap><new_version>2.10</new_version></wap>",
       "2.9",
       kUpNone,
       {}},
      {"xml unreadable",
       AnswerKind::kXml,
       "<wap><new",
       "1.0",
       kUpHttpFailed,
       {"", "", "", "", "", "", kHttpFailedLead}},
      {"json 000000 VERSION_MX",
       AnswerKind::kJson,
       R"({"resultCode":"000000","resultObj":{"VERSION_MX":[)" + item + "]}}",
       "1.0",
       kUpOptional,
       {"1.1", "http://h/p.zip", "修复", "N", "ab", "t", ""}},
      {"json 00 empty VERSION_MX uses VERSION",
       AnswerKind::kJson,
       R"({"resultCode":"00","resultObj":{"VERSION_MX":[],"VERSION":[)" + item + "]}}",
       "1.0",
       kUpOptional,
       {"1.1", "http://h/p.zip", "修复", "N", "ab", "t", ""}},
      {"json both empty",
       AnswerKind::kJson,
       R"({"resultCode":"00","resultObj":{"VERSION_MX":[],"VERSION":[]}})",
       "1.0",
       kUpNone,
       {}},
      {"json null texts",
       AnswerKind::kJson,
       R"({"resultCode":"000000","resultObj":{"VERSION_MX":[{"VERSION":"1.2","SFQZ":"Y",)"
       R"("SJMS":"NULL","LJDZ":"http://h/x.zip","MD5":null,"XGRQ":"null"}]}})",
       "1.0",
       kUpForced,
       {"1.2", "http://h/x.zip", "", "Y", "", "", ""}},
      {"json failure",
       AnswerKind::kJson,
       R"({"resultCode":"999","resultMsg":"停用"})",
       "1.0",
       kUpJsonFailed,
       {"", "", "", "", "", "", "升级检测出错：停用"}},
      {"json not parsed",
       AnswerKind::kJson,
       "<html>",
       "1.0",
       kUpJsonBad,
       {"", "", "", "", "", "", "升级检测出错：<html>"}},
      {"query offer",
       AnswerKind::kQueryString,
       R"({"zxbb":"1.5","sfqz":"n","sjms":"s","xzdz":"ftp://h/a.rar","md5":"x","xgsj":"y"})",
       "1.4",
       kUpOptional,
       {"1.5", "ftp://h/a.rar", "s", "n", "x", "y", ""}},
      {"query null version",
       AnswerKind::kQueryString,
       R"({"zxbb":"null"})",
       "0.5",
       kUpOptional,
       {"null", "", "", "", "", "", ""}},
      {"query unreadable",
       AnswerKind::kQueryString,
       "zxbb=1.5",
       "1.0",
       kUpQueryJsonBad,
       {"", "", "", "", "", "", kQueryJsonLead}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TUpInfo info;
    EXPECT_EQ(ReadUpdateAnswer(c.kind, c.answer, c.local, &info), c.code);
    // NewVersion is compared only for offers. An expected "null" means the stored version must
    // come out empty.
    if (c.code == kUpOptional || c.code == kUpForced) {
      EXPECT_EQ(info.NewVersion, c.info.NewVersion == "null" ? "" : c.info.NewVersion);
    }
    EXPECT_EQ(info.DownUrl, c.info.DownUrl);
    EXPECT_EQ(info.Describe, c.info.Describe);
    EXPECT_EQ(info.Force, c.info.Force);
    EXPECT_EQ(info.Md5, c.info.Md5);
    EXPECT_EQ(info.UpdateTime, c.info.UpdateTime);
    // The comparison is by prefix because failure messages add details after a fixed lead. Every
    // string starts with "", so an empty expectation needs the exact check below.
    EXPECT_TRUE(info.ErrMsg.starts_with(c.info.ErrMsg)) << info.ErrMsg;
    if (c.info.ErrMsg.empty()) {
      EXPECT_EQ(info.ErrMsg, "");
    }
  }
}

struct RequestCase {
  const char* name;
  std::string conf;   // extra Config lines
  std::string tvprm;  // "" = no file
  std::string url;
  bool post;
  std::string body;  // UTF-8 (the XML one is checked after decoding)
  AnswerKind kind;
};

TEST(UpInfoTest, RequestsFromTheParameterFile) {
  // "91 330" holds a space: the URL must carry it as %20, while the JSON and XML bodies keep it
  // raw. In the JSON body, clientlx is expected under the key app_type.
  const std::string parms = "[parms]\r\nversion=1.0\r\nnsrsbh=91 330\r\nclientlx=1\r\n";
  // submit=url (in any letter case) wins over ContentType=json. TransferType=GET keeps the JSON
  // kind but sends no body. With no tvprm.ini, the request is a GET that expects XML.
  // TransferType=Post forces a POST even with an empty body.
  const RequestCase cases[] = {
      {"url submit", "", "[mode]\r\nsubmit=url\r\n" + parms,
       "http://s/u.do?version=1.0&nsrsbh=91%20330&clientlx=1", false, "", AnswerKind::kQueryString},
      {"url submit without parms", "", "[mode]\r\nsubmit=url\r\n", "http://s/u.do", false, "",
       AnswerKind::kQueryString},
      {"url submit wins over JSON", "ContentType=json\r\n", "[mode]\r\nsubmit=URL\r\n" + parms,
       "http://s/u.do?version=1.0&nsrsbh=91%20330&clientlx=1", false, "", AnswerKind::kQueryString},
      {"json body", "ContentType=JSON\r\n", "[mode]\r\nformat=json\r\n" + parms, "http://s/u.do",
       true, R"({"version":"1.0","nsrsbh":"91 330","app_type":"1"})", AnswerKind::kJson},
      {"json body sent by GET drops it", "ContentType=JSON\r\nTransferType=GET\r\n",
       "[mode]\r\nformat=json\r\n" + parms, "http://s/u.do", false, "", AnswerKind::kJson},
      {"xml body", "", parms, "http://s/u.do", true,
       "<?xml version=\"1.0\" encoding=\"gb2312\"?><wap><head><version>1.0</version><nsrsbh>91 "
       "330</nsrsbh><clientlx>1</clientlx></head></wap>",
       AnswerKind::kXml},
      {"no parameter file", "", "", "http://s/u.do", false, "", AnswerKind::kXml},
      {"post forced without body", "TransferType=Post\r\n", "", "http://s/u.do", true, "",
       AnswerKind::kXml},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so a tvprm.ini written by one case cannot leak into the "no
    // parameter file" case.
    TempDir dir;
    WriteIni(dir / "LocalConf.ini", "[Config]\r\nFileServer=http://s/u.do\r\n" + c.conf);
    if (!c.tvprm.empty()) WriteIni(dir / "tvprm.ini", c.tvprm);
    UpdateRequest request;
    std::string error;
    ASSERT_TRUE(BuildUpdateRequest(ReadLocalConf(dir / "LocalConf.ini"), dir / "tvprm.ini",
                                   &request, &error))
        << error;
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.post, c.post);
    EXPECT_EQ(request.kind, c.kind);
    std::string body = request.body;
    // XML bodies go out in GBK, so they are decoded before comparing with the UTF-8 expectation.
    // The other kinds are compared byte for byte.
    if (c.kind == AnswerKind::kXml) {
      ASSERT_TRUE(base::DecodeText(request.body, "GBK", &body));
    }
    EXPECT_EQ(body, c.body);
  }
}

// The Chinese text has different bytes in GBK and UTF-8. Finding the GBK form of the element in
// the raw body therefore proves the body was encoded, not left in UTF-8.
TEST(UpInfoTest, XmlBodyIsGbk) {
  TempDir dir;
  WriteIni(dir / "LocalConf.ini", "[Config]\r\nFileServer=http://s/u.do\r\n");
  WriteIni(dir / "tvprm.ini", "[parms]\r\nname=税务\r\n");
  UpdateRequest request;
  std::string error;
  ASSERT_TRUE(BuildUpdateRequest(ReadLocalConf(dir / "LocalConf.ini"), dir / "tvprm.ini", &request,
                                 &error));
  std::string gbk;
  ASSERT_TRUE(base::EncodeText("<name>税务</name>", "GBK", &gbk, &error));
  EXPECT_NE(request.body.find(gbk), std::string::npos);
}

// Shares one simulated server and one folder per test. Conf points FileServer at the server's
// /update/check.do with local version 1.0 and RunExe client, then appends the test's own lines.
// Check clears the collected lines and runs the whole check.
class UpInfoSimTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp stops gtest from running the test body, so no test talks to a server
  // that failed to start.
  void SetUp() override { ASSERT_TRUE(sim_.ok()); }
  void Conf(const std::string& extra) {
    WriteIni(dir_ / "LocalConf.ini", "[Config]\r\nFileServer=" + sim_.url() +
                                         "/update/check.do\r\nVersion=1.0\r\nRunExe=client\r\n" +
                                         extra);
  }
  int Check() {
    lines_.clear();
    return GetUpInfo(dir_ / "LocalConf.ini", dir_ / "tvprm.ini", &info_, &run_,
                     [this](const std::string& l) { lines_.push_back(l); });
  }
  BureauSim sim_{true};
  TempDir dir_;
  TUpInfo info_;
  RunState run_;
  std::vector<std::string> lines_;
};

// The simulator shows the posted body as upper-case hex with two digits per byte, so the expected
// GBK bytes are converted the same way (byte 0xC4 becomes "C4") and searched for in it.
TEST_F(UpInfoSimTest, XmlKindPostsGbkAndReadsGbk) {
  Conf("");
  WriteIni(dir_ / "tvprm.ini", "[parms]\r\nversion=1.0\r\nnsrsbh=纳税人\r\n");
  sim_.Control("/__sim/update", Json{{"kind", "xml"},
                                     {"version", "1.1"},
                                     {"describe", "新功能"},
                                     {"url", "http://x/p.zip"},
                                     {"md5", "abc"}});
  EXPECT_EQ(Check(), kUpOptional) << info_.ErrMsg;
  EXPECT_EQ(info_.Describe, "新功能");
  EXPECT_EQ(info_.DownUrl, "http://x/p.zip");
  // The install folder is expected to be the parent of the folder holding LocalConf.ini.
  EXPECT_EQ(run_.install_dir, dir_.path().parent_path());
  EXPECT_EQ(run_.run_exe, "client");
  auto requests = sim_.Requests("/update/check.do");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "POST");
  std::string expected;
  std::string error;
  ASSERT_TRUE(base::EncodeText("<nsrsbh>纳税人</nsrsbh>", "GBK", &expected, &error));
  std::string hex;
  for (unsigned char c : expected) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  EXPECT_NE(requests[0].value("bodyHex", "").find(hex), std::string::npos);
}

// The query must hold the [parms] values in file order, joined with &. The force "Y" makes the
// offer forced.
TEST_F(UpInfoSimTest, QueryKindSendsAGetWithTheParameters) {
  Conf("");
  WriteIni(dir_ / "tvprm.ini", "[mode]\r\nsubmit=url\r\n[parms]\r\nversion=1.0\r\nclientlx=2\r\n");
  sim_.Control("/__sim/update", Json{{"kind", "query"}, {"version", "1.2"}, {"force", "Y"}});
  EXPECT_EQ(Check(), kUpForced) << info_.ErrMsg;
  auto requests = sim_.Requests("/update/check.do");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["query"], "version=1.0&clientlx=2");
  EXPECT_TRUE(run_.query_string);
}

TEST_F(UpInfoSimTest, JsonKindSendsJson) {
  Conf("ContentType=JSON\r\n");
  WriteIni(dir_ / "tvprm.ini", "[mode]\r\nformat=json\r\n[parms]\r\nclientlx=1\r\n");
  sim_.Control("/__sim/update", Json{{"kind", "json"}, {"version", "1.0"}});
  EXPECT_EQ(Check(), kUpNone);
  auto requests = sim_.Requests("/update/check.do");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["body"], R"({"app_type":"1"})");
  bool json_type = false;
  // Headers come as [name, value] pairs. If several are named Content-Type, the last one decides.
  for (const Json& h : requests[0]["headers"]) {
    if (h[0] == "Content-Type") json_type = h[1] == "application/json";
  }
  EXPECT_TRUE(json_type);
}

// Each case replaces the simulator's offer. The error text must also be the last line sent to the
// callback. In the GBK case the message is still read as 停用, so the answer is decoded by its
// charset.
TEST_F(UpInfoSimTest, FailuresGiveNegativeCodes) {
  struct Case {
    const char* name;
    Json offer;
    int code;
    std::string lead;
  };
  const Case cases[] = {
      {"server error", Json{{"status", 500}, {"raw", "<html>"}}, kUpHttpFailed, kHttpFailedLead},
      {"json failure", Json{{"kind", "json"}, {"resultCode", "500"}, {"resultMsg", "维护"}},
       kUpJsonFailed, "升级检测出错：维护"},
      {"json not parsed", Json{{"raw", "oops"}}, kUpJsonBad, "升级检测出错：oops"},
      {"gbk answer", Json{{"raw", R"({"resultCode":"99","resultMsg":"停用"})"}, {"charset", "GBK"}},
       kUpJsonFailed, "升级检测出错：停用"},
  };
  Conf("ContentType=JSON\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.Control("/__sim/update", c.offer);
    EXPECT_EQ(Check(), c.code);
    EXPECT_TRUE(info_.ErrMsg.starts_with(c.lead)) << info_.ErrMsg;
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), info_.ErrMsg);
  }
}

// Port 1 on the loopback address is used as an unreachable server. ConnectTimeOut limits how long
// the attempt waits, and no tvprm.ini exists.
TEST_F(UpInfoSimTest, UnreachableServer) {
  WriteIni(dir_ / "LocalConf.ini",
           "[Config]\r\nFileServer=http://127.0.0.1:1/u.do\r\nConnectTimeOut=2000\r\n");
  EXPECT_EQ(Check(), kUpHttpFailed);
  EXPECT_TRUE(info_.ErrMsg.starts_with(kHttpFailedLead));
}

// Three steps on one TUpInfo. A missing LocalConf.ini clears the stale version and leaves
// install_dir empty. A FileServer of only spaces counts as no server, but install_dir is already
// set. With TransferMode=ftp the result is kUpNone, not the kUpHttpFailed an attempt to reach port
// 1 gives in the test above, so no request is made.
TEST(UpInfoConfigTest, MissingOrBlankConfiguration) {
  TempDir dir;
  TUpInfo info;
  info.NewVersion = "stale";
  RunState run;
  std::vector<std::string> lines;
  auto sink = [&](const std::string& l) { lines.push_back(l); };
  EXPECT_EQ(GetUpInfo(dir / "LocalConf.ini", dir / "tvprm.ini", &info, &run, sink), kUpNoConfig);
  EXPECT_EQ(info.NewVersion, "");
  EXPECT_TRUE(run.install_dir.empty());
  EXPECT_EQ(lines, std::vector<std::string>{"不存在升级配置文件"});
  WriteIni(dir / "LocalConf.ini", "[Config]\r\nFileServer=  \r\nRunExe=c\r\n");
  EXPECT_EQ(GetUpInfo(dir / "LocalConf.ini", dir / "tvprm.ini", &info, &run, sink), kUpNoServer);
  EXPECT_EQ(lines.back(), "请检查升级配置！");
  EXPECT_EQ(run.install_dir, dir.path().parent_path());
  WriteIni(dir / "LocalConf.ini",
           "[Config]\r\nFileServer=http://127.0.0.1:1/\r\nTransferMode=ftp\r\n");
  EXPECT_EQ(GetUpInfo(dir / "LocalConf.ini", dir / "tvprm.ini", &info, &run, sink), kUpNone);
}

// An info.ini that differs is overwritten with the new md5 and date and reported as a different
// package. Md5 matches ignoring letter case ("abcdef" against "ABCDEF"). After ForgetPackage, the
// same info no longer matches.
TEST(UpInfoConfigTest, CheckFileResumesTheSamePackageOnly) {
  TempDir dir;
  const fs::path ini = dir / "info.ini";
  TUpInfo info;
  EXPECT_TRUE(CheckFile(ini, info)) << "empty on both sides counts as the same package";
  info.Md5 = "ABCDEF";
  info.UpdateTime = "2026-01-02";
  EXPECT_FALSE(CheckFile(ini, info));
  EXPECT_EQ(base::IniRead(ini, "INFO", "md5"), "ABCDEF");
  EXPECT_EQ(base::IniRead(ini, "INFO", "date"), "2026-01-02");
  info.Md5 = "abcdef";
  EXPECT_TRUE(CheckFile(ini, info));
  ForgetPackage(ini);
  EXPECT_FALSE(CheckFile(ini, info));
}

}  // namespace
}  // namespace mbtq::update
