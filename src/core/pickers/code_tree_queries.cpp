/*
 * Holds the SQL texts the header declares, one per code table; apart from the authority query's
 * seed rows, each keeps only rows whose XYBZ and YXBZ columns are 'Y'.
 */
#include "core/pickers/code_tree_queries.h"

namespace mbtq::pickers {

// Recursive: it starts from the rows under the fixed root parent code, then joins in the filtered
// children of rows already found, with columns renamed DM, MC and SJDM.
const char kAuthorityTreeSql[] =
    "WITH RECURSIVE MY_SWJG (SWJG_DM,SWJGMC,SJSWJG_DM) AS ( SELECT SWJG_DM,SWJGMC,SJSWJG_DM FROM "
    "DM_GY_SWJG WHERE SJSWJG_DM = '00000000000' UNION ALL SELECT A.SWJG_DM,A.SWJGMC,A.SJSWJG_DM "
    "FROM DM_GY_SWJG A INNER JOIN MY_SWJG ON MY_SWJG.SWJG_DM = A.SJSWJG_DM where a.xybz='Y' and "
    "a.yxbz='Y' and (A.SWJGBZ = '0' or A.ghbz='Y') and A.JGJC_DM <='51' and A.swjgmc not like "
    "'%稽查%' order by swjg_dm )select SWJG_DM DM,SWJGMC MC,SJSWJG_DM SJDM From MY_SWJG";

// Codes between 'A' and 'Z' sort with a '000' prefix.
const char kIndustryTreeSql[] =
    "SELECT * FROM DM_GY_HY  WHERE XYBZ='Y' AND YXBZ='Y'  ORDER BY CASE WHEN (HY_DM>='A' AND "
    "HY_DM<='Z') THEN '000'||HY_DM ELSE HY_DM END";

const char kDivisionTreeSql[] =
    "SELECT * FROM DM_GY_XZQH  WHERE XZQHSZ_DM LIKE '33%' AND XYBZ='Y' AND YXBZ='Y'  ORDER BY "
    "SJXZQHSZ_DM ,XZQHSZ_DM";

const char kStreetListSql[] =
    "SELECT * FROM DM_GY_JDXZ  WHERE JDXZ_DM LIKE '33%' AND XYBZ='Y' AND YXBZ='Y'  ORDER BY "
    "JDXZ_DM";

}  // namespace mbtq::pickers
