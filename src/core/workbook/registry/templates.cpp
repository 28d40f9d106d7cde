/*
 * Holds one static table pairing each TemplateKind with its title, template file and column map.
 * TemplateOf and TemplateKindOf are linear lookups over it in the two directions. The kNone row,
 * with empty texts, is the fallback for both.
 */
#include "core/workbook/registry/templates.h"

#include "core/workbook/registry/column_maps.h"

namespace mbtq::workbook {
namespace {

using K = TemplateKind;

// The kNone row must stay first: TemplateOf returns kTemplates[0] for any kind it does not find.
const TemplateInfo kTemplates[] = {
    {K::kNone, "", "", ""},
    {K::kLand, kLandTitle, "城镇土地使用税模板.xlsx", kLandMap},
    {K::kEnvSources, kEnvSourcesTitle, "环保税税源采集模板.xlsx", kEnvSourcesMap},
    {K::kAirWater, kAirWaterTitle, "大气、水污染物计算.xlsx", kAirWaterMap},
    {K::kSolidWaste, kSolidWasteTitle, "固废计算.xlsx", kSolidWasteMap},
    {K::kNoise, kNoiseTitle, "噪声计算.xlsx", kNoiseMap},
    {K::kSampling, kSamplingTitle, "抽样测算.xlsx", kSamplingMap},
    {K::kProperty, kPropertyTitle, "房产税模板.xlsx", kPropertyMap},
    {K::kVehicleTaxWithholding, kVehicleTaxWithholdingTitle, "代收代缴车船税模板.xlsx", ""},
    {K::kWithholdingReport, kWithholdingReportTitle, "代扣代缴、代收代缴税款明细报告表.xlsx", ""},
    {K::kEntrusted, kEntrustedTitle, "委托代征申报导入模板.xlsx", kEntrustedMap},
    {K::kIncomeTaxAllocation, kIncomeTaxAllocationTitle, "企业所得税分配表.xlsx", ""},
    {K::kCigaretteWholesale, kCigaretteWholesaleTitle, "卷烟消费税纳税申报表（批发）.xlsx", ""},
    {K::kCigaretteCooperation, kCigaretteCooperationTitle,
     "卷烟生产企业合作生产卷烟消费税情况报告表.xlsx", ""},
    {K::kLiquorPrices, kLiquorPricesTitle, "已核定最低计税价格白酒清单.xlsx", ""},
    {K::kVehicles, kVehiclesTitle, "车辆税源信息采集.xlsx", kVehiclesMap},
    {K::kVessels, kVesselsTitle, "船舶税源信息采集.xlsx", kVesselsMap},
    {K::kHouseListing, kHouseListingTitle, "房源信息采集.xlsx", kHouseListingMap},
    {K::kRelatedParty, kRelatedPartyTitle, "企业年度关联业务往来报告表.xlsx", ""},
    {K::kStamp, kStampTitle, "印花税税源信息采集.xlsx", kStampMap},
};

}  // namespace

const TemplateInfo& TemplateOf(TemplateKind kind) {
  // First row with the kind; each kind is listed once.
  for (const TemplateInfo& info : kTemplates)
    if (info.kind == kind) return info;
  return kTemplates[0];
}

TemplateKind TemplateKindOf(std::string_view title) {
  // The scan would reach the same kNone through the first row's empty title; this returns without
  // scanning.
  if (title.empty()) return TemplateKind::kNone;
  for (const TemplateInfo& info : kTemplates)
    if (info.title == title) return info.kind;
  return TemplateKind::kNone;
}

}  // namespace mbtq::workbook
