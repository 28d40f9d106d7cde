#include "core/workbook/registry/filing_functions.h"

#include "core/base/text_utils.h"
#include "core/workbook/registry/column_maps.h"

namespace mbtq::workbook {
namespace {

using Q = CodeQuery;
using X = FunctionExtra;

constexpr std::array<CodeQuery, 3> kNoQueries{};
constexpr std::array<CodeQuery, 3> kRatesOnly{Q::kItemRates, Q::kNone, Q::kNone};
constexpr std::string_view kQuickSources = "快速选择税源";

// In the order the window tests them.
const FilingFunction kFunctions[] = {
    {"cztdsyssycj",
     "",
     "城镇土地使用税采集模板",
     "城镇土地使用税模板.xlsx",
     "cztdsysfcs",
     "cztdsys_syxxcj",
     kLandMap,
     {Q::kLandUnitTax, Q::kNone, Q::kNone}},
    {"hbssyxxcj", "", "环保税税源采集模板", "环保税税源采集模板.xlsx", "", "", kEnvSourcesMap,
     kNoQueries, X::kEnvSources},
    {"hbssycj",
     "hbsdqsjsb",
     "大气、水污染物计算",
     "大气、水污染物计算.xlsx",
     "",
     "",
     kAirWaterMap,
     {Q::kItemRates, Q::kPollutionEquivalentsN, Q::kNone},
     X::kEnvSources,
     5000,
     kQuickSources},
    {"hbssycj", "hbsgfjsb", "固废计算", "固废计算.xlsx", "", "", kSolidWasteMap, kRatesOnly,
     X::kEnvSources, 5000, kQuickSources},
    {"hbssycj", "hbszcjsb", "噪声计算", "噪声计算.xlsx", "", "", kNoiseMap, kRatesOnly,
     X::kEnvSources, 5000, kQuickSources},
    {"hbssycj",
     "hbscycsjsb",
     "抽样测算",
     "抽样测算.xlsx",
     "",
     "",
     kSamplingMap,
     {Q::kItemRates, Q::kPollutionEquivalentsY, Q::kNone},
     X::kEnvSources,
     5000,
     kQuickSources},
    // Any other environmental form: the sources are fetched, then the function is refused.
    {"hbssycj", "", "", "", "", "", "", kNoQueries, X::kEnvSources, 5000, kQuickSources},
    {"fcssycj", "", "房产税模板", "房产税模板.xlsx", "cztdsysfcs", "fcs_syxxcj", kPropertyMap},
    {"WSBS168",
     "",
     "代收代缴车船税",
     "代收代缴车船税模板.xlsx",
     "",
     "",
     "",
     {Q::kVehicleItemsWithUnits, Q::kNone, Q::kNone}},
    {"sb_dkdj",
     "",
     "代扣代缴",
     "代扣代缴、代收代缴税款明细报告表.xlsx",
     "",
     "",
     "",
     {Q::kItemsWithUnits, Q::kNone, Q::kNone}},
    {"wtdz",
     "",
     "委托代征",
     "委托代征申报导入模板.xlsx",
     "",
     "",
     kEntrustedMap,
     {Q::kItemsWithUnits, Q::kNone, Q::kNone},
     X::kEntrustedItems},
    {"sb_qysdsfpb", "", "企业所得税分配表", "企业所得税分配表.xlsx", "", "", ""},
    {"jypfxfs", "", "卷烟消费税纳税申报表（批发）", "卷烟消费税纳税申报表（批发）.xlsx", "jypfyfxs",
     "sb_jypfyfxs", ""},
    {"ylxfs", "", "卷烟生产企业合作生产卷烟消费税情况报告表",
     "卷烟生产企业合作生产卷烟消费税情况报告表.xlsx", "", "", ""},
    {"jlxfs", "", "已核定最低计税价格白酒清单", "已核定最低计税价格白酒清单.xlsx", "", "", ""},
    {"ccssyxxcj",
     "ccssyxxcj_clxxcj",
     "车辆税源信息采集",
     "车辆税源信息采集.xlsx",
     "ccssyxxcj",
     "ccssyxxcj_clxxcj",
     kVehiclesMap,
     {Q::kVehicleReliefs, Q::kLocalVehicleReliefs, Q::kUnitTax}},
    {"ccssyxxcj",
     "ccssyxxcj_cbxxcj",
     "船舶税源信息采集",
     "船舶税源信息采集.xlsx",
     "ccssyxxcj",
     "ccssyxxcj_cbxxcj",
     kVesselsMap,
     {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax}},
    {"ccssyxxcj", "", "", "", "ccssyxxcj", "", "", {Q::kVehicleReliefs, Q::kNone, Q::kUnitTax}},
    {"tdzzsfyxx", "", "房源信息采集", "房源信息采集.xlsx", "", "", kHouseListingMap},
    {"ndywwl", "", "企业年度关联业务往来报告表", "企业年度关联业务往来报告表.xlsx", "ndywwl", "",
     "", kNoQueries, X::kRelatedParty, 5000, "选择缓存数据"},
    {"yhslfsycj",
     "",
     "印花税税源信息采集模板",
     "印花税税源信息采集.xlsx",
     "yhslfsycj",
     "",
     kStampMap,
     {Q::kStampReliefs, Q::kNone, Q::kUnitTax},
     X::kStampItems,
     20000,
     "历史数据查看"},
};

}  // namespace

const FilingFunction* FindFilingFunction(std::string_view sbxmdm, std::string_view sbbddm) {
  for (const FilingFunction& function : kFunctions) {
    if (base::EqualsNoCase(function.sbxmdm, sbxmdm) &&
        (function.sbbddm.empty() || base::EqualsNoCase(function.sbbddm, sbbddm))) {
      return &function;
    }
  }
  return nullptr;
}

const FilingFunction* FilingFunctionOfTitle(std::string_view title) {
  if (title.empty()) return nullptr;
  for (const FilingFunction& function : kFunctions)
    if (function.title == title) return &function;
  return nullptr;
}

std::string_view SaveCaption(std::string_view title) {
  return title == "房源信息采集" ? "保 存" : "上传至电子税务局";
}

}  // namespace mbtq::workbook
