// The column titles the code addresses cells by, as the templates' column maps name them
// (column_maps.h). The maps' own definitions check at compile time that each title is there,
// so a misspelt title cannot silently reach no cell.
#pragma once

namespace mbtq::workbook {

// Environmental tax sources (环保税基础信息采集) and the four computation sheets.
inline constexpr char kColTaxSourceNo[] = "税源编号";
// Asserted against kEnvSourcesMap only; none of the computation sheet maps has an outlet number.
inline constexpr char kColOutletNo[] = "排放口编号";
// Distinct from kColOutletOrNoiseSource. Whole-title comparison means this one never finds the
// sheets' 排放口名称或噪声源名称 column.
inline constexpr char kColOutletName[] = "排放口名称";
inline constexpr char kColLongitude[] = "坐标经度";
inline constexpr char kColLatitude[] = "坐标纬度";
// The same text is column 24 of kLandMap, but it is asserted only for the environmental sources.
inline constexpr char kColValidFrom[] = "有效期起";
inline constexpr char kColValidTo[] = "有效期止";
inline constexpr char kColPollutantClass[] = "污染物类别";
inline constexpr char kColWaterPollutantKind[] = "水污染物种类";
inline constexpr char kColPollutantName[] = "污染物名称";
inline constexpr char kColLevySubitem[] = "征收子目";
// The source-collection wording. The air-and-water sheet names its column 污染物排放量计算方法 instead
// (kColEmissionCalcMethod).
inline constexpr char kColEmissionMethod[] = "排放量计算方法";
inline constexpr char kColStandardConcentration[] = "大气水标准浓度值";
inline constexpr char kColPollutantUnit[] = "污染物单位";
inline constexpr char kColProductionFactor[] = "产污系数";
inline constexpr char kColEmissionFactor[] = "排污系数";
inline constexpr char kColWasteStorage[] = "固废贮存情况";
inline constexpr char kColWasteDisposal[] = "固废处置情况";
inline constexpr char kColWasteUse[] = "固废综合利用情况";
inline constexpr char kColNoiseDayNight[] = "噪声昼夜产生";
inline constexpr char kColNoiseStandardDay[] = "噪声标准值_昼间";
inline constexpr char kColNoiseStandardNight[] = "噪声标准值_夜间";
inline constexpr char kColMonth[] = "月份";
inline constexpr char kColOutletOrNoiseSource[] = "排放口名称或噪声源名称";
inline constexpr char kColEmissionCalcMethod[] = "污染物排放量计算方法";
// Brackets, slashes and units are part of the title and must match exactly, full-width brackets
// included.
inline constexpr char kColDischargeVolume[] = "废气（废水）排放量（万标立方米、吨）";
inline constexpr char kColMeasuredConcentration[] = "实测浓度值（毫克/标立方米、毫克/升）";
inline constexpr char kColMonthlyConcentration[] = "月均浓度（毫克/标立方米、毫克/升）";
inline constexpr char kColHighestConcentration[] = "最高浓度（毫克/标立方米、毫克/升）";
inline constexpr char kColCalculationBase[] = "计算基数";
// Half-width brackets, unlike kColEquivalentValue below; each follows its map's spelling.
inline constexpr char kColEmissionAmount[] = "污染物排放量(千克或吨)";
inline constexpr char kColEquivalentValue[] = "污染当量值（特征值）（千克或吨）";
inline constexpr char kColEquivalentCount[] = "污染当量数";
inline constexpr char kColReliefCode[] = "减免性质代码和项目名称";
inline constexpr char kColUnitTax[] = "单位税额";
inline constexpr char kColTaxDue[] = "本期应纳税额";
inline constexpr char kColTaxRelief[] = "本期减免税额";
inline constexpr char kColTaxPaid[] = "本期已缴税额";
inline constexpr char kColTaxBalance[] = "本期应补（退）税额";
// Half-width brackets here and in the stored column, full-width in the disposed and used columns,
// as in kSolidWasteMap.
inline constexpr char kColWasteProduced[] = "本月固体废物的产生量(吨)";
inline constexpr char kColWasteStored[] = "本月固体废物的贮存量(吨)";
inline constexpr char kColWasteDisposed[] = "本月固体废物的处置量（吨）";
inline constexpr char kColWasteUsed[] = "本月固体废物的综合利用量（吨）";
inline constexpr char kColNoisePeriod[] = "噪声时段";
inline constexpr char kColDecibels[] = "监测分贝数";
inline constexpr char kColUnder15Days[] = "超标不足15天";
inline constexpr char kColTwoPlacesOver[] = "两处以上噪声超标";
inline constexpr char kColFeatureUnit[] = "特征单位";
inline constexpr char kColFeatureCount[] = "特征指标数量";
inline constexpr char kColFeatureFactor[] = "特征系数";

// Land (城镇土地使用税采集模板).
inline constexpr char kColLandAcquired[] = "土地取得时间";
// Full-width brackets, matching columns 12 and 13 of kLandMap.
inline constexpr char kColLandDistrict[] = "土地坐落地址（行政区划）";
inline constexpr char kColLandStreet[] = "土地坐落地址（所处街乡）";
inline constexpr char kColLandGrade[] = "土地等级";
// Column 23 of kLandMap.
inline constexpr char kColLandTaxStandard[] = "税额标准";

// Vehicles and vessels (车辆税源信息采集, 船舶税源信息采集).
inline constexpr char kColPlateNo[] = "车牌号码";
inline constexpr char kColVin[] = "车辆识别代码（车架号）";
inline constexpr char kColVehicleType[] = "车辆类型";
inline constexpr char kColDisplacement[] = "排（气）量（升）";
inline constexpr char kColSeats[] = "核定载客";
// Half-width brackets, as in column 12 of kVehiclesMap.
inline constexpr char kColCurbWeight[] = "整备质量(吨)";
// Column 27 in both kVehiclesMap and kVesselsMap.
inline constexpr char kColHidden[] = "隐藏列";
inline constexpr char kColVesselRegNo[] = "船舶登记号";
inline constexpr char kColVesselId[] = "船舶识别号";
inline constexpr char kColVesselType[] = "船舶种类";
inline constexpr char kColNetTonnage[] = "净吨位";
inline constexpr char kColEnginePower[] = "主机功率";
inline constexpr char kColHullLength[] = "艇身长度（总长）";

// Stamp duty (印花税税源信息采集表).
inline constexpr char kColNo[] = "序号";
inline constexpr char kColVoucherNo[] = "应税凭证编号";
inline constexpr char kColVoucherName[] = "应税凭证名称";
inline constexpr char kColFilingPeriodType[] = "申报期限类型";
inline constexpr char kColVoucherCount[] = "应税凭证数量";
// 税目 and 子目 match only whole titles, so they never reach 征收子目 (kColLevySubitem).
inline constexpr char kColTaxItem[] = "税目";
inline constexpr char kColSubitem[] = "子目";
inline constexpr char kColPeriodFrom[] = "税款所属期起";
inline constexpr char kColPeriodTo[] = "税款所属期止";
inline constexpr char kColVoucherDate[] = "应纳税凭证书立日期";
inline constexpr char kColTaxableAmount[] = "计税金额";
inline constexpr char kColSettlementDate[] = "实际结算日期";
inline constexpr char kColSettlementAmount[] = "实际结算金额";
inline constexpr char kColTaxRate[] = "税率";
// The stamp sheet's plain 应纳税额. The computation sheets' 本期应纳税额 is kColTaxDue, a different title.
inline constexpr char kColTaxPayable[] = "应纳税额";
inline constexpr char kColReliefAmount[] = "减免税额";
inline constexpr char kColCounterpartyName[] = "对方书立人名称";
inline constexpr char kColCounterpartyId[] = "对方书立人纳税人识别号（统一社会信用代码）";
inline constexpr char kColCounterpartyAmount[] = "对方书立人涉及金额";

// Entrusted collection (委托代征).
inline constexpr char kColIdNumber[] = "证件号码";
inline constexpr char kColIdType[] = "证件类型";
inline constexpr char kColLevyItem[] = "征收项目";
inline constexpr char kColLevyCategory[] = "征收品目";
inline constexpr char kColTaxBase[] = "计税依据";
inline constexpr char kColRateOrAmount[] = "税率或税额";
// 应代征税额 (column 22) is not 已代征税额 (column 23) of the same map.
inline constexpr char kColCollectableTax[] = "应代征税额";
inline constexpr char kColSmallVatRelief[] = "增值税小规模纳税人减征额";

}  // namespace mbtq::workbook
