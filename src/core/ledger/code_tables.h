// The four code-table queries of the stamp-duty ledger (税目 A, 子目 B, reliefs C, rates D),
// run into the shared datasets, and the entry lists read from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/text_macro.h"
#include "core/db/dataset.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// Query B: the 子目 of the enterprise's authorities (one placeholder per code; an empty
// chain matches nothing), with the 税目 each belongs to.
base::ExpandedSql SubItemsSql(const std::vector<std::string>& authorities);

// The message of a failed query ("印花税数据初始出错N，…4000-000000！" and a line break).
std::string CodeTableError(int query);

// What LoadCodeTables needs from the session.
struct CodeTableInput {
  std::string djxh;
  std::vector<std::string> authorities;  // OrgChain as codes
  int year = 0;                          // the current year for the rate query
};

// Runs A on qryMain, B on qryCodeA, C on qryCodeB and D on qryCodeC; stops at the first
// failure, shows its message and gives false. On success the state's StampItems, SubItems and
// Reliefs are read from A, B and C.
bool LoadCodeTables(const CodeTableInput& input, LedgerState* state);

// Runs B again on qryCodeA; false when it fails (nothing shown).
bool ReloadSubItems(const std::vector<std::string>& authorities, std::vector<SubItem>* items);

// The 子目 of a 税目, in the order of B.
std::vector<CodeOption> SubItemsOf(const std::vector<SubItem>& items, std::string_view zspm_dm);

// The hidden list cbb_list: "ZSZM_DM|ZSZMMC" of every 子目 of 产权转移书据.
std::vector<std::string> TransferSubItemList(const std::vector<SubItem>& items);

// The relief combo: one empty item, then "jmxzdm|[jmxzmc][swsxmc]" with value jmxzdm.
std::vector<CodeOption> ReliefOptions(const std::vector<Relief>& reliefs);

// The 税目 of 产权转移书据, which needs a 子目.
inline constexpr std::string_view kTransferItem = "101110200";

}  // namespace mbtq::ledger
