// The SQL of the code-tree pickers: tax authorities, industries, divisions and streets. Each
// tree lists parents before their children.
#pragma once

namespace mbtq::pickers {

// Authorities below the national root that a clerk may choose (columns DM, MC, SJDM).
extern const char kAuthorityTreeSql[];
// Industries, the letter sections first (columns HY_DM, HYMC, SJHY_DM, …).
extern const char kIndustryTreeSql[];
// The province's divisions (XZQHSZ_DM, XZQHMC, SJXZQHSZ_DM, …) and streets (JDXZ_DM, JDXZMC,
// XZQHSZ_DM, …).
extern const char kDivisionTreeSql[];
extern const char kStreetListSql[];

}  // namespace mbtq::pickers
