// What the clerk reads when an exchange with the bureau fails: a Chinese line that names the
// kind of failure, then the transport's own (English) detail on the next line.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::net {

enum class Failure {
  kNone,
  kUnreachable,  // no connection (refused, unknown host, TLS refused)
  kServer,       // the bureau answered wrongly (error status, cut-off answer, bad redirect)
  kTimeout,      // connect, read or overall time limit
  kLocal,        // our side (a file to send, memory): no lead line
};

// The kind of failure a libcurl result code stands for.
Failure FailureOfCurlCode(int code);

// The lead line of a failure; empty for kNone and kLocal.
std::string_view LeadLineOf(Failure failure);

// The lead line, CR LF and the detail; the detail alone when there is no lead line.
std::string ClerkText(Failure failure, std::string_view detail);

}  // namespace mbtq::net
