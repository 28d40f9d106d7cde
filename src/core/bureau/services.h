// The bureau's data services: the function list and the tax and fee types (fetched once per
// process), the environmental tax sources, the entrusted-collection items, and the upload of
// collected data. Each resolves its URL first (logging in when needed). Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json_fwd.h"

namespace mbtq::bureau {

bool FetchFunctionList(std::string* error);
bool FetchTaxTypes(std::string* error);
bool FetchEnvTaxSources(std::string* error);
bool FetchEntrustedItems(std::string* error);

// Where collected data of a filing item goes. `sbbddm` is the form code of the current menu
// entry; it only matters for "ccssyxxcj" (vehicles or vessels).
struct UploadEndpoint {
  std::string path;   // after BureauBaseUrl; empty when the item has no upload service
  std::string label;  // the item's name in messages
};
UploadEndpoint UploadEndpointOf(std::string_view sbxmdm, std::string_view sbbddm);

// Posts the caller's JSON body to the item's endpoint; the bureau's answer goes to `answer`
// when given.
bool UploadCollectedData(std::string_view sbxmdm, std::string_view sbbddm, std::string_view body,
                         std::string* error, base::Json* answer = nullptr);

}  // namespace mbtq::bureau
