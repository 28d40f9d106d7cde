/*
 * Checks CookieJar, which holds one captured session cookie together with the scheme-host-port
 * base it came from and the time it was captured. Valid compares a request URL's base and the
 * capture age against a limit in minutes. Capture replaces the held pair unless the cookie text is
 * empty. Get returns the pair as one value, and concurrent readers must never see it half-updated.
 */
#include "core/net/session_cookie.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace mbtq::net {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::system_clock;

class SessionCookieTest : public testing::Test {
 protected:
  CookieJar jar_;
};

TEST_F(SessionCookieTest, NoCookieIsValidBeforeTheFirstCapture) {
  EXPECT_FALSE(jar_.Valid("https://127.0.0.1:8443/a.do", 30));
  EXPECT_FALSE(jar_.Valid("", 30));
}

TEST_F(SessionCookieTest, ValidOnlyForTheSameBaseAndForFewerThanThirtyWholeMinutes) {
  struct Case {
    const char* url;
    system_clock::duration age;
    bool valid;
  };
  // Each case stores a fresh capture aged by c.age. 29:59 passes and exactly 30:00 fails, so the
  // limit is strict. The scheme's letter case is ignored, while port, scheme and host must all
  // match.
  const Case cases[] = {
      {"https://127.0.0.1:8443/other/path.do", seconds(0), true},
      {"HTTPS://127.0.0.1:8443/x", minutes(5), true},
      {"https://127.0.0.1:8443/x", minutes(29) + seconds(59), true},
      {"https://127.0.0.1:8443/x", minutes(30), false},
      {"https://127.0.0.1:8444/x", seconds(0), false},
      {"http://127.0.0.1:8443/x", seconds(0), false},
      {"https://localhost:8443/x", seconds(0), false},
  };
  for (const Case& c : cases) {
    jar_.Set({"https://127.0.0.1:8443", system_clock::now() - c.age, "JSESSIONID=a;"});
    EXPECT_EQ(jar_.Valid(c.url, 30), c.valid) << c.url;
  }
}

TEST_F(SessionCookieTest, CaptureReplacesTheCookieWholeAndIgnoresEmptyText) {
  // The base kept is the URL cut to scheme, host and port, so the path and query of the login URL
  // are dropped.
  jar_.Capture("JSESSIONID=one;", "https://127.0.0.1:8443/zjgfdzswj/login.do?x=1");
  TCookie first = jar_.Get();
  EXPECT_EQ(first.sUrl, "https://127.0.0.1:8443");
  EXPECT_EQ(first.sCookie, "JSESSIONID=one;");
  jar_.Capture("", "https://other:1/");
  EXPECT_EQ(jar_.Get().sCookie, "JSESSIONID=one;");
  EXPECT_EQ(jar_.Get().sUrl, "https://127.0.0.1:8443");
  jar_.Capture("X=2", "http://other:1/a");
  EXPECT_EQ(jar_.Get().sUrl, "http://other:1");
  EXPECT_EQ(jar_.Get().sCookie, "X=2");
}

TEST_F(SessionCookieTest, ReadersNeverSeeAMixOfTwoCaptures) {
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        TCookie c = jar_.Get();
        if (c.sUrl.empty()) continue;
        // Each capture pairs a base with its own cookie text.
        if (c.sCookie != "S=" + c.sUrl.substr(c.sUrl.size() - 1) + std::string(200, 'x')) ++mixed;
      }
    });
  }
  // Ten distinct pairs cycle 2000 times each. A reader that took the base from one Capture and the
  // text from another would find the base's last character, the digit n, missing from the cookie.
  for (int i = 0; i < 20000; ++i) {
    std::string n = std::to_string(i % 10);
    jar_.Capture("S=" + n + std::string(200, 'x'), "http://h" + n + "/");
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace mbtq::net
