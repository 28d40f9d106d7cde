// A value bound to a "?" of an SQL statement: NULL, integer, real or text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace mbtq::base {

using SqlParam = std::variant<std::monostate, int64_t, double, std::string>;

}  // namespace mbtq::base
