/*
 * Tests file download by TFileDownThread over HTTP(S) against a simulated server and over FTP
 * against a local FTP server, plus FTP URL splitting and password masking. Each DownloadJob names
 * the URL, the local temp file and whether to resume. The thread reports progress, finish, errors
 * and its end through four callbacks, which the Download helper records in an Outcome. The HTTP
 * fixture reads the simulator's request log to see the HEAD and ranged GET a resume sends. It also
 * injects faults (no ranges, no length, cut, slow blocks) to drive errors and recovery. Two tests
 * pump a FakeUi so that posted notifications and the password prompt run on the test thread.
 */
#include "core/update/file_down.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "bureau_sim_process.h"
#include "core/update/ftp_url.h"
#include "fake_ui.h"
#include "ftp_server.h"
#include "temp_dir.h"

namespace mbtq::update {
namespace {
namespace fs = std::filesystem;
using test::BureauSim;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Json = nlohmann::ordered_json;

// Fixed-seed pseudo-random bytes, so a package is the same on every run yet cannot be mistaken for
// the 'x' filler the tests write as stale data.
std::string Package(size_t size, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Each field is set by one of the four thread callbacks; ended is the signal that the run is over.
struct Outcome {
  std::vector<std::pair<int64_t, int64_t>> progress;
  bool finished = false;
  std::vector<std::string> errors;
  bool ended = false;
};

// Runs one download to its end with the headless port (notifications run at once).
Outcome Download(DownloadJob job) {
  Outcome out;
  TFileDownThread thread(
      std::move(job), [&](int64_t p, int64_t t) { out.progress.emplace_back(p, t); },
      [&] { out.finished = true; }, [&](const std::string& e) { out.errors.push_back(e); },
      [&] { out.ended = true; });
  thread.Start();
  // Waits up to 6000 × 10 ms (60 s) for the end callback before checking the results.
  for (int i = 0; i < 6000 && !out.ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(out.ended);
  // Every progress report must stay within its own total.
  for (auto [p, t] : out.progress) EXPECT_LE(p, t);
  return out;
}

TEST(FtpUrlTest, Splits) {
  struct Case {
    std::string url;
    bool ok;
    FtpParts parts;
  };
  // Cases in order: a full URL; a URL without account, which takes the default account and port 21
  // with the root as folder; an upper-case scheme with a user but no password, which sets
  // ask_password; and two URLs with no file, which are rejected.
  const Case cases[] = {
      {"ftp://u:p@h:2121/a/b/pkg.rar", true, {"u", "p", false, "h", "2121", "/a/b", "pkg.rar"}},
      {"ftp://h/pkg.rar", true, {"ecs", "kvt580", false, "h", "21", "/", "pkg.rar"}},
      {"FTP://u@h/x/p.zip", true, {"u", "", true, "h", "21", "/x", "p.zip"}},
      {"ftp://h:21", false, {}},
      {"ftp://h", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FtpParts parts;
    EXPECT_EQ(SplitFtpUrl(c.url, "ecs", "kvt580", &parts), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(parts.user, c.parts.user);
    EXPECT_EQ(parts.password, c.parts.password);
    EXPECT_EQ(parts.ask_password, c.parts.ask_password);
    EXPECT_EQ(parts.host, c.parts.host);
    EXPECT_EQ(parts.port, c.parts.port);
    EXPECT_EQ(parts.folder, c.parts.folder);
    EXPECT_EQ(parts.file, c.parts.file);
  }
  EXPECT_EQ(MaskUrlPassword("ftp://u:secret@h/p.rar"), "ftp://u:***@h/p.rar");
  // An '@' that is only in the path of a URL without user info is not a password and is left as
  // is.
  EXPECT_EQ(MaskUrlPassword("http://h/a@b"), "http://h/a@b");
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.ok());
    WriteFile(dir_ / "pkg.zip", package_);
    // Tells the simulator to serve the package file just written, which the tests then fetch under
    // /packages/pkg.zip.
    sim_.Control("/__sim/update", Json{{"package", (dir_ / "pkg.zip").string()}});
  }
  DownloadJob Job(bool resume) {
    DownloadJob job;
    job.url = sim_.url() + "/packages/pkg.zip";
    job.local_file = dir_ / "Dw_tmp.zip";
    job.resume = resume;
    job.ca_file = sim_.ca();
    return job;
  }
  std::vector<Json> PackageRequests() { return sim_.Requests("/packages/pkg.zip"); }
  // Request log entries hold headers as [name, value] pairs; an empty string means the header was
  // not sent.
  static std::string Header(const Json& entry, const std::string& name) {
    for (const Json& h : entry["headers"]) {
      if (h[0] == name) return h[1];
    }
    return {};
  }

  BureauSim sim_;
  TempDir dir_;
  std::string package_ = Package(5000);
};

// A 9000-byte stale file is larger than the 5000-byte package, so a fresh download must also cut
// the file down to size, not just overwrite its start.
TEST_F(HttpDownloadTest, FreshDownloadOverALargerStaleFile) {
  WriteFile(dir_ / "Dw_tmp.zip", std::string(9000, 'x'));
  Outcome out = Download(Job(false));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
  ASSERT_FALSE(out.progress.empty());
  EXPECT_EQ(out.progress.back(), (std::pair<int64_t, int64_t>(5000, 5000)));
}

// With 1000 bytes kept, the client first sends a HEAD request for the size and then a GET whose
// Range starts at byte 999. That is the last byte it already holds, and the server answers 206.
TEST_F(HttpDownloadTest, ResumeAsksForTheRestFromTheLastByte) {
  WriteFile(dir_ / "Dw_tmp.zip", package_.substr(0, 1000));
  Outcome out = Download(Job(true));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
  auto requests = PackageRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "HEAD");
  EXPECT_EQ(requests[1]["method"], "GET");
  EXPECT_EQ(Header(requests[1], "Range"), "bytes=999-5000");
  EXPECT_EQ(requests[1]["status"], 206);
  ASSERT_FALSE(out.progress.empty());
  // The first progress report already counts the kept part, so the count never starts from zero.
  EXPECT_GE(out.progress.front().first, 1000);
  EXPECT_EQ(out.progress.back().first, 5000);
}

// The server ignores ranges here, so the 1000 stale 'x' bytes must be dropped and the file written
// again from the start.
TEST_F(HttpDownloadTest, ServerWithoutRangesRestartsTheFile) {
  WriteFile(dir_ / "Dw_tmp.zip", std::string(1000, 'x'));
  sim_.Fault(Json{{"path", "/packages/pkg.zip"}, {"kind", "norange"}, {"times", 0}});
  Outcome out = Download(Job(true));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
}

// 7000 kept bytes exceed the 5000-byte package, so the range cannot be served. The partial file is
// deleted so that the next run does not repeat the 416 error.
TEST_F(HttpDownloadTest, RangeBeyondTheEndDeletesThePartialFile) {
  WriteFile(dir_ / "Dw_tmp.zip", std::string(7000, 'x'));
  Outcome out = Download(Job(true));
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_NE(out.errors[0].find("416"), std::string::npos) << out.errors[0];
  EXPECT_FALSE(out.finished);
  EXPECT_FALSE(fs::exists(dir_ / "Dw_tmp.zip"));
  // The next run starts over and succeeds.
  Outcome again = Download(Job(true));
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
}

TEST_F(HttpDownloadTest, MissingPackageIsAnErrorNotAPackage) {
  DownloadJob job = Job(false);
  job.url = sim_.url() + "/packages/none.zip";
  Outcome out = Download(job);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_NE(out.errors[0].find("404"), std::string::npos);
  // A 404 response must not leave the error body in the local file, which must hold no bytes.
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), "");
}

// The cut fault ends the transfer after 3000 bytes; those bytes stay as a valid prefix that a
// resumed run completes.
TEST_F(HttpDownloadTest, CutTransferKeepsThePartThenResumes) {
  sim_.Fault(Json{{"path", "/packages/pkg.zip"}, {"kind", "cut"}, {"bytes", 3000}});
  Outcome out = Download(Job(false));
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_FALSE(out.finished);
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_.substr(0, 3000));
  Outcome again = Download(Job(true));
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
}

TEST_F(HttpDownloadTest, UnknownLengthStillResumes) {
  WriteFile(dir_ / "Dw_tmp.zip", package_.substr(0, 1000));
  sim_.Fault(Json{{"path", "/packages/pkg.zip"}, {"kind", "nolength"}, {"times", 0}});
  Outcome out = Download(Job(true));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
  auto requests = PackageRequests();
  ASSERT_EQ(requests.size(), 2u);
  // When the HEAD response gives no length, the Range has no upper bound.
  EXPECT_EQ(Header(requests[1], "Range"), "bytes=999-");
}

TEST_F(HttpDownloadTest, UpperCaseHttpsAndUnknownCa) {
  DownloadJob job = Job(false);
  // The simulator URL starts with the five letters "https", so this keeps the rest and checks that
  // the scheme is matched regardless of case.
  job.url = "HTTPS" + job.url.substr(5);
  Outcome out = Download(job);
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
  // Without the simulator's CA file the server certificate cannot be verified, so the download
  // must fail with a certificate error.
  job.ca_file.clear();
  Outcome refused = Download(job);
  ASSERT_EQ(refused.errors.size(), 1u);
  EXPECT_NE(refused.errors[0].find("certificate"), std::string::npos) << refused.errors[0];
}

TEST_F(HttpDownloadTest, NeitherHttpNorFtp) {
  DownloadJob job = Job(false);
  job.url = "file:///etc/passwd";
  Outcome out = Download(job);
  ASSERT_EQ(out.errors.size(), 1u);
  // A scheme that is neither HTTP(S) nor FTP gives one error, made of a fixed prefix and the URL.
  EXPECT_EQ(out.errors[0], "升级地址无效！file:///etc/passwd");
}

// The slow fault sends the package in blocks 50 ms apart. The thread is destroyed as soon as the
// first progress arrives, so its destructor must stop the transfer without waiting for the
// remaining blocks.
TEST_F(HttpDownloadTest, StopEndsASlowTransferWithinABlock) {
  sim_.Fault(Json{{"path", "/packages/pkg.zip"}, {"kind", "slow"}, {"intervalMs", 50}});
  bool progressed = false;
  bool finished = false;
  {
    TFileDownThread thread(
        Job(false), [&](int64_t, int64_t) { progressed = true; }, [&] { finished = true; },
        [](const std::string&) {}, [] {});
    thread.Start();
    for (int i = 0; i < 500 && !progressed; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(progressed);
  }  // destroyed mid-transfer: must not hang
  EXPECT_FALSE(finished);
  EXPECT_LT(ReadFile(dir_ / "Dw_tmp.zip").size(), 5000u);
}

TEST_F(HttpDownloadTest, StallIsAnErrorAndKeepsThePart) {
  sim_.Fault(
      Json{{"path", "/packages/pkg.zip"}, {"kind", "slow"}, {"intervalMs", 3000}, {"chunk", 1000}});
  DownloadJob job = Job(false);
  // The server sends 1000 bytes every 3 s, while a stall of 1 s is allowed, so the run must end
  // with a "too slow" error.
  job.stall_seconds = 1;
  Outcome out = Download(job);
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_FALSE(out.finished);
  EXPECT_NE(out.errors[0].find("too slow"), std::string::npos) << out.errors[0];
  // Whatever was received must be an exact prefix of the package, compared at the file's own
  // length.
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"),
            package_.substr(0, ReadFile(dir_ / "Dw_tmp.zip").size()));
}

// With a FakeUi in place, callbacks are posted rather than run at once. They take effect only when
// the loop below calls RunPostedJobs, so end and finish show up only after pumping.
TEST_F(HttpDownloadTest, NotificationsWaitForTheMainThread) {
  test::FakeUi ui;
  Outcome out;
  TFileDownThread thread(
      Job(false), [&](int64_t p, int64_t t) { out.progress.emplace_back(p, t); },
      [&] { out.finished = true; }, [&](const std::string& e) { out.errors.push_back(e); },
      [&] { out.ended = true; });
  thread.Start();
  for (int i = 0; i < 1000 && !out.ended; ++i) {
    ui.RunPostedJobs();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(out.ended);
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.zip"), package_);
}

class FtpDownloadTest : public ::testing::Test {
 protected:
  void Serve(const std::string& user, const std::string& password) {
    WriteFile(root_ / "a" / "b" / "pkg.rar", package_);
    server_ = std::make_unique<test::FtpServer>(root_.path(), user, password);
    ASSERT_TRUE(server_->ok());
  }
  DownloadJob Job(const std::string& account, const std::string& path, bool resume) {
    DownloadJob job;
    // An empty account gives a URL without user info, so the job's ftp_user and ftp_password
    // defaults apply.
    job.url = "ftp://" + account + "127.0.0.1:" + server_->port() + path;
    job.local_file = dir_ / "Dw_tmp.rar";
    job.resume = resume;
    job.ftp_user = "ecs";
    job.ftp_password = "kvt580";
    return job;
  }
  TempDir root_;
  TempDir dir_;
  std::string package_ = Package(70000, 3);
  std::unique_ptr<test::FtpServer> server_;
};

TEST_F(FtpDownloadTest, AccountInTheUrlAndResume) {
  Serve("u", "p");
  Outcome out = Download(Job("u:p@", "/a/b/pkg.rar", false));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.rar"), package_);
  // Cuts the finished file back to 30000 of its 70000 bytes to test resume; progress must then
  // start above 30000 and end at 70000 of 70000.
  WriteFile(dir_ / "Dw_tmp.rar", package_.substr(0, 30000));
  Outcome resumed = Download(Job("u:p@", "/a/b/pkg.rar", true));
  EXPECT_TRUE(resumed.errors.empty());
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.rar"), package_);
  ASSERT_FALSE(resumed.progress.empty());
  EXPECT_GT(resumed.progress.front().first, 30000);
  EXPECT_EQ(resumed.progress.back(), (std::pair<int64_t, int64_t>(70000, 70000)));
}

TEST_F(FtpDownloadTest, DefaultAccount) {
  Serve("ecs", "kvt580");
  Outcome out = Download(Job("", "/a/b/pkg.rar", false));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.rar"), package_);
}

TEST_F(FtpDownloadTest, ActiveMode) {
  Serve("u", "p");
  DownloadJob job = Job("u:p@", "/a/b/pkg.rar", false);
  job.passive = false;
  Outcome out = Download(job);
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.rar"), package_);
}

// 90000 kept bytes exceed the 70000-byte file, so the resume offset is invalid and the partial
// file is removed, as with an HTTP 416.
TEST_F(FtpDownloadTest, OffsetBeyondTheSizeDeletesThePartialFile) {
  Serve("u", "p");
  WriteFile(dir_ / "Dw_tmp.rar", std::string(90000, 'x'));
  Outcome out = Download(Job("u:p@", "/a/b/pkg.rar", true));
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "Dw_tmp.rar"));
}

// A login failure says nothing about the kept bytes, so the 100-byte part must survive for a later
// resume.
TEST_F(FtpDownloadTest, LoginFailureKeepsThePartialFile) {
  Serve("u", "p");
  WriteFile(dir_ / "Dw_tmp.rar", package_.substr(0, 100));
  Outcome out = Download(Job("u:wrong@", "/a/b/pkg.rar", true));
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_EQ(ReadFile(dir_ / "Dw_tmp.rar"), package_.substr(0, 100));
}

// The URL gives a user but no password, so the thread asks through the UI; the answer "p" is
// queued before the thread starts.
TEST_F(FtpDownloadTest, PasswordIsAskedWithHiddenEcho) {
  Serve("u", "p");
  test::FakeUi ui;
  ui.QueueText("p");
  Outcome out;
  TFileDownThread thread(
      Job("u@", "/a/b/pkg.rar", false),
      [&](int64_t p, int64_t t) { out.progress.emplace_back(p, t); }, [&] { out.finished = true; },
      [&](const std::string& e) { out.errors.push_back(e); }, [&] { out.ended = true; });
  thread.Start();
  for (int i = 0; i < 2000 && !out.ended; ++i) {
    ui.RunPostedJobs();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(out.finished);
  auto questions = ui.text_questions();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].caption, "输入框");
  EXPECT_EQ(questions[0].prompt, "请输入登陆ftp密码：");
  EXPECT_TRUE(questions[0].hidden);
}

TEST_F(FtpDownloadTest, NoFileAfterTheHost) {
  Serve("u", "p");
  Outcome out = Download(Job("u:p@", "", false));
  ASSERT_EQ(out.errors.size(), 1u);
  EXPECT_TRUE(out.errors[0].starts_with("升级地址无效！")) << out.errors[0];
  // The error text must not expose the account part of the URL.
  EXPECT_EQ(out.errors[0].find("u:p@"), std::string::npos);
}

}  // namespace
}  // namespace mbtq::update
