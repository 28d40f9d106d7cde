// The tax-authority chain: an authority and all its superiors, nearest first, as one
// recursive query that every chain lookup builds on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/db/dataset.h"

namespace mbtq::bureau {

// The recursive table MY_SWJG (SWJG_DM, SJSWJG_DM) of the authority `start` (an SQL
// expression: "?" or a quoted placeholder) and its superiors; `valid_only` keeps to
// authorities in use (XYBZ and YXBZ 'Y').
std::string OrgChainTable(std::string_view start, bool valid_only);
// The query of the chain's codes (SWJG_DM), nearest first.
std::string OrgChainSql(bool valid_only, std::string_view start = "?");

// The authority and its valid superiors; the code alone when the query fails or finds
// nothing.
std::vector<std::string> OrgChainOf(db::Dataset* dataset, const std::string& code);

}  // namespace mbtq::bureau
