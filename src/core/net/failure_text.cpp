/*
 * Maps a libcurl result code to a failure kind, and builds the clerk's text from a kind and the
 * transport detail. Resolution, connection, TLS and URL codes count as unreachable. The timeout
 * code counts as a timeout. Read, memory, init and callback aborts count as local. Every other
 * code counts as a server failure.
 */
#include "core/net/failure_text.h"

#include <curl/curl.h>

namespace mbtq::net {

Failure FailureOfCurlCode(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
      return Failure::kNone;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return Failure::kUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
      return Failure::kTimeout;
    case CURLE_READ_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_ABORTED_BY_CALLBACK:
      return Failure::kLocal;
    default:
      // Cut-off or garbled answers, refused redirects and everything else the bureau did.
      return Failure::kServer;
  }
}

std::string_view LeadLineOf(Failure failure) {
  switch (failure) {
    case Failure::kUnreachable:
      return "无法连接电子税务局";
    case Failure::kServer:
      return "电子税务局服务异常";
    case Failure::kTimeout:
      return "连接超时";
    case Failure::kNone:
    case Failure::kLocal:
      break;
  }
  // kNone and kLocal leave the switch with an empty view, which ClerkText reads as no lead line.
  return {};
}

std::string ClerkText(Failure failure, std::string_view detail) {
  const std::string_view lead = LeadLineOf(failure);
  // Example: kTimeout with detail "x" gives "连接超时\r\nx", while kLocal gives "x" alone.
  if (lead.empty()) return std::string(detail);
  std::string text(lead);
  text += "\r\n";
  text += detail;
  return text;
}

}  // namespace mbtq::net
