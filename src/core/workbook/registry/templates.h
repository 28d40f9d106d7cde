// The filing templates the report workbook window knows: one kind per template, its title
// (the key of ExcelSet.json and of the saved folders), its file, its sheet captions and its
// column map. A title read from a configuration or a workbook becomes a kind once, here.
#pragma once

#include <string_view>

namespace mbtq::workbook {

enum class TemplateKind {
  kNone,
  kLand,
  kEnvSources,
  kAirWater,
  kSolidWaste,
  kNoise,
  kSampling,
  kProperty,
  kVehicleTaxWithholding,
  kWithholdingReport,
  kEntrusted,
  kIncomeTaxAllocation,
  kCigaretteWholesale,
  kCigaretteCooperation,
  kLiquorPrices,
  kVehicles,
  kVessels,
  kHouseListing,
  kRelatedParty,
  kStamp
};

// Template titles.
inline constexpr char kLandTitle[] = "城镇土地使用税采集模板";
inline constexpr char kEnvSourcesTitle[] = "环保税税源采集模板";
inline constexpr char kAirWaterTitle[] = "大气、水污染物计算";
inline constexpr char kSolidWasteTitle[] = "固废计算";
inline constexpr char kNoiseTitle[] = "噪声计算";
inline constexpr char kSamplingTitle[] = "抽样测算";
inline constexpr char kPropertyTitle[] = "房产税模板";
inline constexpr char kVehicleTaxWithholdingTitle[] = "代收代缴车船税";
inline constexpr char kWithholdingReportTitle[] = "代扣代缴";
inline constexpr char kEntrustedTitle[] = "委托代征";
inline constexpr char kIncomeTaxAllocationTitle[] = "企业所得税分配表";
inline constexpr char kCigaretteWholesaleTitle[] = "卷烟消费税纳税申报表（批发）";
inline constexpr char kCigaretteCooperationTitle[] = "卷烟生产企业合作生产卷烟消费税情况报告表";
inline constexpr char kLiquorPricesTitle[] = "已核定最低计税价格白酒清单";
inline constexpr char kVehiclesTitle[] = "车辆税源信息采集";
inline constexpr char kVesselsTitle[] = "船舶税源信息采集";
inline constexpr char kHouseListingTitle[] = "房源信息采集";
inline constexpr char kRelatedPartyTitle[] = "企业年度关联业务往来报告表";
inline constexpr char kStampTitle[] = "印花税税源信息采集模板";

// Sheet captions the code addresses.
inline constexpr char kLandSheet[] = "城镇土地使用税申报-土地信息采集";
inline constexpr char kPropertySheet[] = "房产税申报-房产税税源信息采集";
inline constexpr char kEnvBasicInfoSheet[] = "环保税基础信息采集";
inline constexpr char kAirWaterSheet[] = "大气、水";
inline constexpr char kSolidWasteSheet[] = "固废";
inline constexpr char kNoiseSheet[] = "噪声";
inline constexpr char kSamplingSheet[] = "抽样测算";
inline constexpr char kEnvCodeSheet[] = "代码表";
inline constexpr char kVehicleTaxWithholdingSheet[] = "代扣代缴车船税申报表模板";
inline constexpr char kWithholdingReportSheet[] = "代扣代缴、代收代缴税款明细报告表";
inline constexpr char kEntrustedSheet[] = "委托代征明细报告表";
inline constexpr char kCigaretteSalesSheet[] = "卷烟批发企业月份销售明细清单";
inline constexpr char kVehiclesSheet[] = "车辆税源明细采集";
inline constexpr char kVesselsSheet[] = "船舶税源明细采集";
inline constexpr char kStampMainSheet[] = "印花税税源信息采集表";
inline constexpr char kSettlementSheet[] = "实际结算信息";
inline constexpr char kCounterpartySheet[] = "对方书立人信息";

struct TemplateInfo {
  TemplateKind kind;
  std::string_view title;
  std::string_view file;   // under template/
  const char* column_map;  // "number=title;..."; empty: addressed by letters and configuration
};

// The entry of a kind; kNone gives an entry with empty texts.
const TemplateInfo& TemplateOf(TemplateKind kind);

// The kind of a template title; kNone for an empty or unknown title.
TemplateKind TemplateKindOf(std::string_view title);

inline std::string_view TemplateTitle(TemplateKind kind) { return TemplateOf(kind).title; }

}  // namespace mbtq::workbook
