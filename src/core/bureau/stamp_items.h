// The tax types that the stamp-duty forms offer, taken from jsTaxTypes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::bureau {

// Fills jsStampItems (sfzxx, zspmxx, zspmxx_nb) and returns the kept ZSPM_DM values in the
// order of jsTaxTypes.
std::vector<std::string> BuildStampItems(std::string_view sbxmdm);

}  // namespace mbtq::bureau
