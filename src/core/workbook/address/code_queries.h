// The SQL of the code datasets a work window opens for its function: rates, pollution
// equivalents, items with units, reliefs and unit taxes, and the configuration rows. The
// templates with <%Name%> placeholders are expanded by the text-macro engine.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"
#include "core/base/text_macro.h"
#include "core/workbook/registry/filing_functions.h"

namespace mbtq::workbook {

// Land unit taxes of the province's divisions (code list A of 城镇土地使用税采集模板).
extern const char kLandUnitTaxSql[];

// Item rates of the environmental computation sheets (code list A).
extern const char kItemRatesSql[];

// Pollution equivalents (code list B of 大气、水 with FilterCycs 'N' and of 抽样测算 with 'Y').
// Macros: FilterDq (authority prefix), FilterCycs, FilterSq_q and FilterSq_z (quoted dates).
extern const char kPollutionEquivalentsSql[];

// Items with their units (code list A of 代扣代缴 and 委托代征); 代收代缴车船税 adds the
// vehicle-tax condition.
extern const char kItemsWithUnitsSql[];
extern const char kVehicleTaxCondition[];

// Reliefs of the vehicle and vessel tax (code list A of 车辆/船舶税源信息采集). The window sets
// FilterDjxh, which the text does not use.
extern const char kVehicleReliefsSql[];
// Reliefs of the stamp duty valid today (workbook code list A, ledger list C). Macro
// FilterZsxmdm.
extern const char kStampReliefsSql[];
// Local vehicle-tax reliefs of the enterprise's authority chain (code list B of 车辆税源信息采集).
// Macro FilterSwjg (the unquoted authority code).
std::string LocalVehicleReliefsSql();

// Unit taxes of the current year, latest revision of each item and authority (code list C,
// ledger list D). Macros FilterSjq and FilterSjz ("yyyy-01-01", "yyyy-12-31").
extern const char kUnitTaxSql[];

// The unit of a vehicle or vessel class (the rule of 车辆类型 on 车辆税源信息采集).
base::ExpandedSql VehicleClassUnitSql(std::string_view zspm);

// The configuration rows (DM_SB_WJDRPZ_PFS) of a function, of one form when `sbbddm` is set.
base::ExpandedSql ConfigRowsSql(std::string_view sbxmdm, std::string_view sbbddm);

// What the code datasets' macros are made of.
struct CodeQueryValues {
  std::string swjgdm;  // the enterprise's tax authority
  std::string djxh;
  std::string sssq_q;  // the period as the menu entry gives it
  std::string sssq_z;
  base::CivilDate today;
};

// Sets the macros `query` names on `macros` and expands its text; kNone gives an empty SQL.
bool ExpandCodeQuery(CodeQuery query, const CodeQueryValues& values, base::MacroEngine* macros,
                     base::ExpandedSql* out, std::string* error);

}  // namespace mbtq::workbook
