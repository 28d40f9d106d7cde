// Verifying an enterprise with the bureau: the taxpayer profile, storing what it says in
// dj_qyxx, and switching the session to another tax-source place. Main thread only.
#pragma once

#include <string>

#include "core/base/json_fwd.h"
#include "core/base/ui_port.h"
#include "core/bureau/enterprise.h"

namespace mbtq::bureau {

// `p` holds nsrsbh, sbmm and optionally reqUrl; adds the profile's keys, or ErrInfo.
// Unexpected errors also go to `owner` as notice 0.
bool FetchTaxpayerInfo(base::Json& p, base::WindowRef owner = nullptr);
// The same for a record with nsrsbh and sbmm; fills it, or its errInfo.
bool FetchTaxpayer(TRNsrxx& r, base::WindowRef owner = nullptr);
// Fetches the profile and stores it in dj_qyxx (new row, changed columns, or a re-keyed row);
// r.qyid is set on success. Shows its own messages to `owner`.
bool VerifyEnterprise(TRNsrxx& r, base::WindowRef owner = nullptr);
// Switches the session to the place `djxh`, then verifies and selects the enterprise again.
bool SwitchTaxSourcePlace(const std::string& djxh, std::string* error,
                          base::WindowRef owner = nullptr);

}  // namespace mbtq::bureau
