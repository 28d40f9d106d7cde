// The tax-authority chain of the current enterprise: its authority and all superiors.
#pragma once

#include <string>

#include "core/db/dataset.h"

namespace mbtq::bureau {

// The authority and its valid superiors as SQL string literals joined by ","; the plain
// code when the query fails or finds nothing.
std::string OrgChainOf(db::Dataset* dataset, const std::string& code);

}  // namespace mbtq::bureau
