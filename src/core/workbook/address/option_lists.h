// The SQL of the code-table option lists that the in-cell editors and the ledger combos offer.
// Every list gives the option code in its first column and the name in its second; values
// taken from the row or the bureau are bound, never pasted into the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text_macro.h"

namespace mbtq::workbook {

// The list of a code that needs no value from the row (sfzjlx, guoji, guoji_en, bizhong,
// bizhong_en, jldw, zsxm outside 委托代征, the gljynr_* lists); null for any other code.
const char* FixedListSql(std::string_view pzdm);

// The single option of sbqx, jkqx and nsqx; null for any other code.
const char* SingleOption(std::string_view pzdm);

// Stamp-duty items that are never filed on the forms; every stamp item list leaves them out.
extern const char kStampExclusion[];

// Which items of a tax item the zspm list offers.
enum class ZspmScope {
  kItem,              // every item (代收代缴车船税, 代扣代缴 by column D)
  kVehicles,          // vehicle classes (车辆税源信息采集)
  kVessels,           // vessel classes (船舶税源信息采集)
  kStampItems,        // stamp duty without the excluded items (workbook prefill)
  kStampRecognised,   // only the enterprise's recognised stamp items (按期申报 rows)
  kStampUnrecognised  // the other stamp items (按次申报 rows)
};

// The zspm list of tax item `zsxm`, valid today, ordered by code. `stamp_items` are the
// enterprise's recognised stamp items for the two stamp scopes that need them.
base::ExpandedSql ZspmListSql(std::string_view zsxm, ZspmScope scope,
                              const std::vector<std::string>& stamp_items = {});

// The 税目 combo of the stamp-duty ledger: the stamp items without the excluded ones.
extern const char kLedgerStampItemsSql[];

// zspm_sl of 代扣代缴: the unit tax and the rate of one item, two options per row.
base::ExpandedSql ZspmRateListSql(std::string_view zspm);

// tddj: the land grades of a division, street and validity date.
base::ExpandedSql LandGradeListSql(std::string_view xzqh, std::string_view jdxz,
                                   std::string_view yxqq);

// swlzl: the water-pollutant kinds (only offered for the category "W").
extern const char kWaterKindListSql[];

// wlwmc: the pollutants of a category ("W" by the water kind, "A" air, "S" solid waste);
// nothing for another category.
std::optional<base::ExpandedSql> PollutantListSql(std::string_view category,
                                                  std::string_view water_kind);

// zszm_dm: the sub-item details of an item on the enterprise's authorities. The stamp
// prefill reads every detail on the authorities (empty `zspm`).
base::ExpandedSql SubItemDetailListSql(std::string_view zspm,
                                       const std::vector<std::string>& authorities);

}  // namespace mbtq::workbook
