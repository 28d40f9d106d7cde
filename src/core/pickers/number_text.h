// Whole and decimal numbers typed in the pickers, read strictly: an optional sign, digits and
// (for decimals) one point; anything else gives the caller's fallback.
#pragma once

#include <string_view>

namespace mbtq::pickers {

int IntTextOr(std::string_view text, int fallback);
double DecimalTextOr(std::string_view text, double fallback);

}  // namespace mbtq::pickers
