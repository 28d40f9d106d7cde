/*
 * Keeps one TCookie behind a mutex: Set replaces it whole and Get hands out a copy, while Clear,
 * Capture and Valid go through those two, so each call takes the lock once and never holds it
 * across a read and a write.
 */
#include "core/net/session_cookie.h"

#include "core/base/text_utils.h"
#include "core/net/url_text.h"

namespace mbtq::net {

TCookie CookieJar::Get() const {
  std::lock_guard lock(mutex_);
  return cookie_;
}

void CookieJar::Set(TCookie cookie) {
  std::lock_guard lock(mutex_);
  cookie_ = std::move(cookie);
}

void CookieJar::Clear() { Set(TCookie()); }

bool CookieJar::Valid(std::string_view url, int minutes) const {
  TCookie cookie = Get();
  if (cookie.sUrl.empty() || !base::EqualsNoCase(BaseUrlOf(url), cookie.sUrl)) return false;
  auto whole_minutes = std::chrono::duration_cast<std::chrono::minutes>(
                           std::chrono::system_clock::now() - cookie.dt_Time)
                           .count();
  // duration_cast truncates, so a cookie captured 29 minutes 59 seconds ago counts as 29 whole
  // minutes and still passes Valid(url, 30).
  return whole_minutes < minutes;
}

void CookieJar::Capture(std::string_view cookie_text, std::string_view first_url) {
  if (cookie_text.empty()) return;
  Set(TCookie{BaseUrlOf(first_url), std::chrono::system_clock::now(), std::string(cookie_text)});
}

}  // namespace mbtq::net
