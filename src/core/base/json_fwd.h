// The program's JSON document type, declared only: for headers that pass documents by reference
// or return them, so that their includers do not all depend on the whole JSON library.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace mbtq::base {

using Json = nlohmann::ordered_json;

}  // namespace mbtq::base
