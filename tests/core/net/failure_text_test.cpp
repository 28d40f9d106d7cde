/*
 * Checks how libcurl result codes map to a Failure kind and the text a clerk sees. That text is
 * the kind's lead line, then "\r\n", then the transport's own detail; kinds with no lead line give
 * the detail alone.
 */
#include "core/net/failure_text.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace mbtq::net {
namespace {

// Connect, resolve and TLS failures lead with the unreachable line, and a timeout leads with the
// timeout line. An empty reply, a partial transfer, a receive error and too many redirects lead
// with the service-error line. A read error and out of memory get no lead line.
TEST(FailureTextTest, EachTransportFailureGetsItsLeadLine) {
  struct Case {
    CURLcode code;
    std::string detail;
    std::string text;
  };
  const Case cases[] = {
      {CURLE_COULDNT_CONNECT, "Couldn't connect to server",
       "无法连接电子税务局\r\nCouldn't connect to server"},
      {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: bureau",
       "无法连接电子税务局\r\nCould not resolve host: bureau"},
      {CURLE_PEER_FAILED_VERIFICATION, "SSL certificate problem",
       "无法连接电子税务局\r\nSSL certificate problem"},
      {CURLE_SSL_CONNECT_ERROR, "TLS connect error", "无法连接电子税务局\r\nTLS connect error"},
      {CURLE_OPERATION_TIMEDOUT, "Operation too slow. Less than 1 bytes/sec transferred",
       "连接超时\r\nOperation too slow. Less than 1 bytes/sec transferred"},
      {CURLE_GOT_NOTHING, "Empty reply from server",
       "电子税务局服务异常\r\nEmpty reply from server"},
      {CURLE_PARTIAL_FILE, "Transfer closed with 64 bytes remaining to read",
       "电子税务局服务异常\r\nTransfer closed with 64 bytes remaining to read"},
      {CURLE_RECV_ERROR, "Connection reset by peer",
       "电子税务局服务异常\r\nConnection reset by peer"},
      {CURLE_TOO_MANY_REDIRECTS, "Maximum (15) redirects followed",
       "电子税务局服务异常\r\nMaximum (15) redirects followed"},
      {CURLE_READ_ERROR, "cannot read save.xlsx", "cannot read save.xlsx"},
      {CURLE_OUT_OF_MEMORY, "Out of memory", "Out of memory"},
  };
  for (const Case& c : cases) {
    // The code is streamed into the failure message so a wrong case can be identified.
    EXPECT_EQ(ClerkText(FailureOfCurlCode(c.code), c.detail), c.text) << c.code;
  }
}

// kNone and kLocal have empty lead lines, so ClerkText returns the detail unchanged; every other
// kind is joined to the detail with "\r\n".
TEST(FailureTextTest, LeadLinesByKind) {
  struct Case {
    Failure failure;
    std::string lead;
  };
  const Case cases[] = {
      {Failure::kNone, ""},
      {Failure::kUnreachable, "无法连接电子税务局"},
      {Failure::kServer, "电子税务局服务异常"},
      {Failure::kTimeout, "连接超时"},
      {Failure::kLocal, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadLineOf(c.failure), c.lead);
    EXPECT_EQ(ClerkText(c.failure, "HTTP/1.1 500 Internal Server Error"),
              c.lead.empty() ? "HTTP/1.1 500 Internal Server Error"
                             : c.lead + "\r\nHTTP/1.1 500 Internal Server Error");
  }
  EXPECT_EQ(FailureOfCurlCode(CURLE_OK), Failure::kNone);
}

}  // namespace
}  // namespace mbtq::net
