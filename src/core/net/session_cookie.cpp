#include "core/net/session_cookie.h"

#include <mutex>

#include "core/base/text_utils.h"
#include "core/net/url_text.h"

namespace mbtq::net {
namespace {

std::mutex g_mutex;
TCookie g_cookie;

}  // namespace

TCookie SessionCookie() {
  std::lock_guard lock(g_mutex);
  return g_cookie;
}

void SetSessionCookie(TCookie cookie) {
  std::lock_guard lock(g_mutex);
  g_cookie = std::move(cookie);
}

void ClearSessionCookie() { SetSessionCookie(TCookie()); }

bool CookieValid(std::string_view url, int minutes) {
  TCookie cookie = SessionCookie();
  if (cookie.sUrl.empty() || !base::EqualsNoCase(BaseUrlOf(url), cookie.sUrl)) return false;
  auto whole_minutes = std::chrono::duration_cast<std::chrono::minutes>(
                           std::chrono::system_clock::now() - cookie.dt_Time)
                           .count();
  return whole_minutes < minutes;
}

void CaptureCookieText(std::string_view cookie_text, std::string_view first_url) {
  if (cookie_text.empty()) return;
  SetSessionCookie(
      TCookie{BaseUrlOf(first_url), std::chrono::system_clock::now(), std::string(cookie_text)});
}

}  // namespace mbtq::net
