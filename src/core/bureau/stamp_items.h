// The tax types that the stamp-duty forms offer, taken from jsTaxTypes.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::bureau {

// Fills jsStampItems (sfzxx, zspmxx, zspmxx_nb) and returns the kept ZSPM_DM values as
// SQL string literals joined by ",".
std::string BuildStampItems(std::string_view sbxmdm);

}  // namespace mbtq::bureau
