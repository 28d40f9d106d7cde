// The session cookie the bureau requests share, held by its owner (the client session) and
// handed to each exchange. Captures replace it whole under a lock and readers get a copy, so no
// reader sees a mix of two captures.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace mbtq::net {

// The cookie that carries the bureau's login session. Only an answer that sets it replaces
// the session: any other cookie on an answer would log the clerk out.
inline constexpr std::string_view kSessionCookieName = "JSESSIONID";

struct TCookie {
  std::string sUrl;  // BaseUrlOf the URL that delivered it
  std::chrono::system_clock::time_point dt_Time;
  std::string sCookie;  // the Cookie header value
};

// One login session's cookie; background requests read and capture it while the main thread
// does, hence the lock.
class CookieJar {
 public:
  TCookie Get() const;
  void Set(TCookie cookie);
  void Clear();

  // The cookie belongs to the URL's base (case ignored) and fewer than `minutes` whole minutes
  // have passed since its capture.
  bool Valid(std::string_view url, int minutes) const;

  // Replaces the cookie when `cookie_text` is not empty: stamped now, attributed to the base
  // of `first_url`.
  void Capture(std::string_view cookie_text, std::string_view first_url);

 private:
  mutable std::mutex mutex_;
  TCookie cookie_;
};

}  // namespace mbtq::net
