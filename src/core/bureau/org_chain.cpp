#include "core/bureau/org_chain.h"

#include <exception>
#include <vector>

#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/db/operations.h"

namespace mbtq::bureau {

std::string OrgChainOf(db::Dataset* dataset, const std::string& code) {
  static const char kSql[] =
      "WITH RECURSIVE MY_SWJG (SWJG_DM, SJSWJG_DM) AS ("
      "    SELECT SWJG_DM, SJSWJG_DM FROM DM_GY_SWJG WHERE XYBZ='Y' AND YXBZ='Y' AND SWJG_DM = ?"
      "    UNION ALL"
      "    SELECT A.SWJG_DM, A.SJSWJG_DM FROM DM_GY_SWJG A INNER JOIN MY_SWJG ON A.SWJG_DM = "
      "MY_SWJG.SJSWJG_DM WHERE A.XYBZ='Y' AND A.YXBZ='Y'"
      "  )"
      " SELECT swjg_dm FROM MY_SWJG";
  std::string result = code;
  try {
    db::TArr_vals rows;
    std::string error;
    if (!db::QueryRows(dataset, kSql, {base::SqlParam(code)}, false, &rows, &error)) {
      base::ReportError("递归机关出错：" + error);
      return result;
    }
    if (rows.empty()) return result;
    std::vector<std::string> quoted;
    for (const auto& row : rows)
      quoted.push_back("'" + base::ReplaceAll(row.empty() ? "" : row[0], "'", "''") + "'");
    result = base::JoinText(quoted, ",");
  } catch (const std::exception& e) {
    base::ReportError(std::string("递归机关出错：") + e.what());
  }
  return result;
}

}  // namespace mbtq::bureau
