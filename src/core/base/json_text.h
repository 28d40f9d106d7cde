// The compact text of a JSON document as answers, parameters and caches carry it.
#pragma once

#include <string>

#include "core/base/json.h"

namespace mbtq::base {

// Invalid UTF-8 in the document's strings is replaced, never thrown on.
inline std::string CompactText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mbtq::base
