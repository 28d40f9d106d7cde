// The one process-wide session cookie the bureau requests share. Captures replace it whole
// under a lock and readers get a copy, so no reader sees a mix of two captures.
#pragma once

#include <chrono>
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

TCookie SessionCookie();
void SetSessionCookie(TCookie cookie);
void ClearSessionCookie();

// The cookie belongs to the URL's base (case ignored) and fewer than `minutes` whole minutes
// have passed since its capture.
bool CookieValid(std::string_view url, int minutes);

// Replaces the session cookie when `cookie_text` is not empty: stamped now, attributed to the
// base of `first_url`.
void CaptureCookieText(std::string_view cookie_text, std::string_view first_url);

}  // namespace mbtq::net
