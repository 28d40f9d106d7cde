// Bureau login and session reuse: resolving a service URL (logging in first when the session
// cookie is stale or a fresh login is forced), the login with its ticket step and place
// switch, and the tax-source place query, also as a background job.
#pragma once

#include <string>

#include "core/bureau/enterprise.h"

namespace mbtq::bureau {

struct TLoginInfo {
  std::string openUrl;  // the service URL that needs the login
  std::string sRes;     // the URL to call afterwards
  std::string sInfo;    // error text
};

struct TGetUrlReq {
  std::string sReqUrl;
  std::string sFinalUrl;
  std::string sInfo;
  bool bNeedLogin = true;
  bool bReLogin = false;
};

void InitUrlReq(TGetUrlReq& r);
bool ResolveUrl(TGetUrlReq& r);
bool LoginBureau(TLoginInfo& l);

// Replaces jsTaxPlaces with the places of the current session (no login).
bool QueryTaxSourcePlaces(std::string* error);
// The same query on the one background thread; its list is handed to the main thread as a
// posted job. Asked again while one runs, one more query follows and only its list is handed.
void getSydThread();
// Waits until no background query runs or waits (for tests).
void WaitTaxPlaceQueries();
// Drops the waiting query and the running one's list; returns when that one has ended (for
// the end of the program).
void StopTaxPlaceQueries();

// The service URL the login asks the bureau to hand its ticket to.
std::string PlaceQueryUrl();

}  // namespace mbtq::bureau
