// Builds a template workbook from its text description (data/templates/README.md).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/sheet/workbook.h"

namespace mbtq::tools {

// Fills `book` (empty) from a parsed description; false with `error` on a malformed one.
bool BuildTemplate(const nlohmann::ordered_json& description, sheet::Workbook* book,
                   std::string* error);

}  // namespace mbtq::tools
