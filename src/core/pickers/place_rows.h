// The rows of the registration-place choice: one per place of jsTaxPlaces, with the
// registration type in words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"

namespace mbtq::pickers {

// The columns of a place row, in grid order; the last (AINFO) is hidden.
extern const std::vector<std::string> kPlaceColumns;

// The text of a registration type; a code missing from the table comes back as it is.
std::string RegistrationTypeText(std::string_view code);

// One row per place record, texts in kPlaceColumns order.
std::vector<std::vector<std::string>> PlaceRows(const base::Json& places);

}  // namespace mbtq::pickers
