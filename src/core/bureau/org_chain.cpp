/*
 * Builds the recursive authority-chain SQL and runs it. A lookup falls back to the starting code
 * alone, so a caller always gets at least one authority.
 */
#include "core/bureau/org_chain.h"

#include <exception>

#include "core/base/log.h"
#include "core/db/operations.h"

namespace mbtq::bureau {

std::string OrgChainTable(std::string_view start, bool valid_only) {
  // The anchor filter goes in front of the WHERE, and the superior filter is a WHERE on the joined
  // rows. An invalid start therefore yields no rows at all.
  const std::string valid = valid_only ? "XYBZ='Y' AND YXBZ='Y' AND " : "";
  const std::string valid_superior = valid_only ? " WHERE A.XYBZ='Y' AND A.YXBZ='Y'" : "";
  return "WITH RECURSIVE MY_SWJG (SWJG_DM, SJSWJG_DM) AS ("
         "    SELECT SWJG_DM, SJSWJG_DM FROM DM_GY_SWJG WHERE " +
         valid + "SWJG_DM = " + std::string(start) +
         "    UNION ALL"
         "    SELECT A.SWJG_DM, A.SJSWJG_DM FROM DM_GY_SWJG A INNER JOIN MY_SWJG ON A.SWJG_DM = "
         "MY_SWJG.SJSWJG_DM" +
         valid_superior + "  )";
}

std::string OrgChainSql(bool valid_only, std::string_view start) {
  return OrgChainTable(start, valid_only) + " SELECT SWJG_DM FROM MY_SWJG";
}

std::vector<std::string> OrgChainOf(db::Dataset* dataset, const std::string& code) {
  std::vector<std::string> chain;
  try {
    db::TArr_vals rows;
    std::string error;
    if (!db::QueryRows(dataset, OrgChainSql(true), {base::SqlParam(code)}, false, &rows, &error)) {
      base::ReportError("递归机关出错：" + error);
      // A failed query and an exception both give {code}. A row without columns becomes an empty
      // code.
      return {code};
    }
    for (const auto& row : rows) chain.push_back(row.empty() ? std::string() : row[0]);
  } catch (const std::exception& e) {
    base::ReportError(std::string("递归机关出错：") + e.what());
    return {code};
  }
  if (chain.empty()) chain.push_back(code);
  return chain;
}

}  // namespace mbtq::bureau
