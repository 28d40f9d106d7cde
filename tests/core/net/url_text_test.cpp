/*
 * Table-driven checks of the string helpers used to build and log request URLs. Each case pairs an
 * input with its exact expected output, and a failure prints the input.
 */
#include "core/net/url_text.h"

#include <gtest/gtest.h>

namespace mbtq::net {
namespace {

struct Case {
  const char* in;
  const char* out;
};

TEST(UrlTextTest, UrlEncodeTextKeepsTheSafeSetAndEncodesTheRestInLowerCaseHex) {
  // A space becomes '+', and letters, digits and !$'()*-._@ are kept. Every other byte is
  // percent-encoded in lower-case hex, so '~' gives %7e and the three UTF-8 bytes of 中 give three
  // escapes.
  const Case cases[] = {
      {" ", "+"},
      {"/", "%2f"},
      {"中", "%e4%b8%ad"},
      {"aZ09!$'()*-._@", "aZ09!$'()*-._@"},
      {"a+b=c/d==", "a%2bb%3dc%2fd%3d%3d"},
      {"~#&?%", "%7e%23%26%3f%25"},
      {"", ""},
      {"91330106MA27XK3L5D", "91330106MA27XK3L5D"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeText(c.in), c.out) << c.in;
}

TEST(UrlTextTest, BaseUrlOfIsSchemeAndHostWithPort) {
  const Case cases[] = {
      {"https://Bureau.example:8443/zjgfdzswj/a.do?x=1", "https://Bureau.example:8443"},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000"},
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000"},
      {"host/path/x", "host"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseUrlOf(c.in), c.out) << c.in;
}

TEST(UrlTextTest, MaskUrlHidesEveryPasswordParameter) {
  // Only a parameter named exactly password, in any letter case, is masked, even when its value is
  // empty; passwords= is left alone.
  const Case cases[] = {
      {"https://h/login.do?userName=a&password=%2fsecret%3d&service=x",
       "https://h/login.do?userName=a&password=***&service=x"},
      {"https://h/a?PASSWORD=abc", "https://h/a?PASSWORD=***"},
      {"https://h/a?password=", "https://h/a?password=***"},
      {"https://h/a?passwords=keep&x=1", "https://h/a?passwords=keep&x=1"},
      {"https://h/a", "https://h/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskUrl(c.in), c.out) << c.in;
}

TEST(UrlTextTest, IsSecureUrlLooksAtTheSchemeOnly) {
  EXPECT_TRUE(IsSecureUrl("https://h/"));
  EXPECT_TRUE(IsSecureUrl("HTTPS://h/"));
  EXPECT_FALSE(IsSecureUrl("http://h/https://"));
  EXPECT_FALSE(IsSecureUrl("ftp://h/"));
}

}  // namespace
}  // namespace mbtq::net
