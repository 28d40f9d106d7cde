/*
 * Defines the column maps declared in column_maps.h and checks at compile time that every title
 * constant of column_titles.h is present in the maps it belongs to. Each map is one string of
 * "number=title" pairs split by ";". Names walks those pairs with constexpr string_view
 * operations. Each static_assert below fails the build when its title is absent from all of the
 * maps it lists. So renaming a template column means changing the map text and, where a constant
 * uses it, the constant too.
 */
#include "core/workbook/registry/column_maps.h"

#include <string_view>

#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {

// Several titles below (排放口编号, 坐标经度, 坐标纬度, 有效期起/止, the 固废 situations and the 噪声 standards) are
// asserted against this map alone, so renaming one of these columns here breaks the build.
constexpr char kEnvSourcesMap[] =
    "1=税源编号;2=排放口编号;3=排放口名称;4=所在街乡;5=坐标经度;6=坐标纬度;7=有效期起;"
    "8=有效期止;9=污染物类别;10=水污染物种类;11=污染物名称;12=征收子目;13=排放量计算方法;"
    "14=大气水执行标准;15=大气水标准浓度值;16=计税基数单位;17=污染物单位;18=产污系数;"
    "19=排污系数;20=固废贮存情况;21=固废处置情况;22=固废综合利用情况;23=噪声昼夜产生;"
    "24=噪声标准值_昼间;25=噪声标准值_夜间";

// Numbers 18 and 19 are absent, and 占用土地面积 appears under both 11 and 20. Names only tells whether
// a title is present, not which number a lookup returns.
constexpr char kLandMap[] =
    "1=序号;2=土地税源编号;3=宗地号;4=土地名称;5=纳税人类型;6=不动产权证号;7=土地性质;"
    "8=土地取得方式;9=土地用途;10=土地取得时间;11=占用土地面积;12=土地坐落地址（行政区划）;"
    "13=土地坐落地址（所处街乡）;14=土地坐落详细地址;15=主管税务所（科，分局）;16=批扣标志;"
    "17=地价;20=占用土地面积;21=征收品目代码;22=土地等级;23=税额标准;24=有效期起;"
    "25=减免性质代码（1）;26=减免税土地面积（1）;27=月减免税金额（1）;"
    "28=减免起止时间起始月份（1）;29=减免起止时间终止月份（1）;30=减免性质代码（2）;"
    "31=减免税土地面积（2）;32=月减免税金额（2）;33=减免起止时间起始月份（2）;"
    "34=减免起止时间终止月份（2）;35=减免性质代码（3）;36=减免税土地面积（3）;"
    "37=月减免税金额（3）;38=减免起止时间起始月份（3）;39=减免起止时间终止月份（3）;"
    "40=经办人;41=填报日期;42=代理机构统一社会信用代码;43=代理机构签章;44=经办人身份证件号码;"
    "45=不动产单元代码";

// No assertion below checks this map, so none of its titles is held at compile time. Columns 39 to
// 41 are absent.
constexpr char kPropertyMap[] =
    "1=序号;2=房产税源编号;3=房屋所在土地编号;4=房产名称;5=不动产权证号;6=不动产单元号;"
    "7=房产税纳税人类型;8=房产用途;9=所有权人纳税人识别号（统一社会信用代码）;"
    "10=所有权人名称;11=房屋坐落地址（行政区划）;12=房屋坐落地址（所处街乡）;"
    "13=房屋坐落详细地址;14=房屋所属税务所（科、分局;15=房产取得时间;16=建筑面积;"
    "17=从价批扣标志(Y/N);18=从租批扣标志(Y/N);19=房产原值 ;20=其中：出租房产原值;"
    "21=其中：出租房产面积;22=计税比例 ;23=纳税义务有效期起;24=从价减免性质代码（1）;"
    "25=从价减免税房产原值（1）;26=从价月减免税金额（1）;27=从价减免起止时间起始月份（1）;"
    "28=从价减免起止时间终止月份（1）;29=从价减免性质代码（2）;30=从价减免税房产原值（2）;"
    "31=从价月减免税金额（2）;32=从价减免起止时间起始月份（2）;"
    "33=从价减免起止时间终止月份（2）;34=从价减免性质代码（3）;35=从价减免税房产原值（3）;"
    "36=从价月减免税金额（3）;37=从价减免起止时间起始月份（3）;"
    "38=从价减免起止时间终止月份（3）;42=承租方纳税人识别号;43=承租方名称;"
    "44=申报租金所属租赁期起;45=申报租金所属租赁期止;46=申报租金收入;"
    "47=从租减免性质代码（1）;48=从租减免税租金收入（1）;49=从租月减免税金额（1）;"
    "50=从租减免起止时间起始月份（1）;51=从租减免起止时间终止月份（1）;"
    "52=从租减免性质代码（2）;53=从租减免税租金收入（2）;54=从租月减免税金额（2）;"
    "55=从租减免起止时间起始月份（2）;56=从租减免起止时间终止月份（2）;"
    "57=从租减免性质代码（3）;58=从租减免税租金收入（3）;59=从租月减免税金额（3）;"
    "60=从租减免起止时间起始月份（3）;61=从租减免起止时间终止月份（3）;62=经办人;63=填报日期;"
    "64=代理机构统一社会信用代码;65=代理机构签章;66=经办人身份证件号码";

// Titles shared by the computation sheets (税源编号, 月份, the 本期 tax columns) are asserted as a
// disjunction over this map and the three below. The build passes as long as any one of them
// carries the title.
constexpr char kAirWaterMap[] =
    "1=税源编号;2=月份;3=排放口名称或噪声源名称;4=污染物类别;5=水污染物种类;6=污染物名称;"
    "7=征收子目;8=污染物排放量计算方法;9=废气（废水）排放量（万标立方米、吨）;"
    "10=实测浓度值（毫克/标立方米、毫克/升）;11=月均浓度（毫克/标立方米、毫克/升）;"
    "12=最高浓度（毫克/标立方米、毫克/升）;13=计算基数;14=产污系数;15=排污系数;"
    "16=污染物排放量(千克或吨);17=污染当量值（特征值）（千克或吨）;18=污染当量数;"
    "19=减免性质代码和项目名称;20=单位税额;21=本期应纳税额;22=本期减免税额;23=本期已缴税额;"
    "24=本期应补（退）税额";

// Uses half-width brackets in 污染物排放量(千克或吨) and the produced and stored columns, but full-width
// ones in the disposed and used columns. The title constants copy each spelling exactly.
constexpr char kSolidWasteMap[] =
    "1=税源编号;2=月份;3=排放口名称或噪声源名称;4=污染物类别;5=污染物名称;6=征收子目;"
    "7=本月固体废物的产生量(吨);8=本月固体废物的贮存量(吨);9=本月固体废物的处置量（吨）;"
    "10=本月固体废物的综合利用量（吨）;11=污染物排放量(千克或吨);12=减免性质代码和项目名称;"
    "13=单位税额;14=本期应纳税额;15=本期减免税额;16=本期已缴税额;17=本期应补（退）税额";

// Has no 污染物名称 or 征收子目 column. 噪声时段, 监测分贝数, 超标不足15天 and 两处以上噪声超标 are asserted against this map
// only.
constexpr char kNoiseMap[] =
    "1=税源编号;2=月份;3=排放口名称或噪声源名称;4=污染物类别;5=噪声时段;6=监测分贝数;"
    "7=超标不足15天;8=两处以上噪声超标;9=单位税额;10=本期应纳税额;11=本期减免税额;"
    "12=本期已缴税额;13=本期应补（退）税额";

// 特征指标 itself has no constant; only its unit, count and factor columns are asserted here.
constexpr char kSamplingMap[] =
    "1=税源编号;2=月份;3=污染物类别;4=水污染物种类;5=污染物名称;6=特征指标;7=特征单位;"
    "8=特征指标数量;9=特征系数;10=污染当量值（特征值）（千克或吨）;11=污染当量数;"
    "12=减免性质代码和项目名称;13=单位税额;14=本期应纳税额;15=本期减免税额;16=本期已缴税额;"
    "17=本期应补（退）税额";

// Columns 22 to 26 are absent, and 27 is the hidden column, the same number as in kVesselsMap.
constexpr char kVehiclesMap[] =
    "1=序号;2=车牌号码;3=车辆识别代码（车架号）;4=车辆类型;5=征收子目;6=车辆厂牌;7=车辆型号;"
    "8=车辆发票日期或注册登记日期;9=排（气）量（升）;10=单位税额;11=核定载客;12=整备质量(吨);"
    "13=减免性质代码和项目名称1;14=减免性质代码和项目名称2;15=行政区划;16=车辆所处街乡;"
    "17=所属税务机关;18=纳税义务终止日期;19=申报期限;20=缴款期限;21=纳税期限;27=隐藏列";

// 隐藏列 is asserted against this map or kVehiclesMap, so dropping it from just one of them still
// compiles.
constexpr char kVesselsMap[] =
    "1=序号;2=船舶登记号;3=船舶识别号;4=船舶种类;5=征收子目;6=中文船名;7=初次登记号码;"
    "8=船籍港;9=发证日期;10=取得所有权日期;11=建成日期;12=净吨位;13=主机功率;"
    "14=艇身长度（总长）;15=单位税额;16=减免性质代码和项目名称;17=行政区划;18=船舶所处街乡;"
    "19=所属税务机关;20=纳税义务终止日期;21=申报期限;22=缴款期限;23=纳税期限;24=备注;"
    "27=隐藏列";

// No assertion below checks this map.
constexpr char kHouseListingMap[] =
    "1=预售许可证编号;2=房屋编码;3=不动产单元号;4=幢号;5=单元号;6=楼层;7=房号;"
    "8=预测建筑面积（㎡）;9=预测套内面积（㎡）;10=实测建筑面积（㎡）;11=实测套内面积（㎡）;"
    "12=朝向;13=结构;14=房产性质;15=网签合同编号;16=合同金额;17=（网签）合同签订时间;"
    "18=购房人姓名;19= 购房人证件类型;20=购房人证件号码";

// Pairs 21 and 23 come last, out of column order, and columns 3 and 4 are absent. Order does not
// matter to Names, which scans every pair.
constexpr char kEntrustedMap[] =
    "1=被代征单位纳税人识别号;2=被代征单位纳税人名称;5=国家或地区;6=证件类型;7=证件号码;"
    "8=所属行业;9=征收项目;10=征收品目;11=征收子目;12=税款所属期起;13=税款所属期止;"
    "14=计税依据;15=税率或税额;16=应纳税额;17=减免税额;18=增值税小规模纳税人减免性质代码;"
    "19=增值税小规模纳税人享受减征比例（小数）;20=增值税小规模纳税人减征额;22=应代征税额;"
    "24=税源标志;25=税源编号;26=税源坐落;27=减免性质;21=已缴税额;23=已代征税额";

// Every title here is asserted against this map except 减免性质代码和项目名称, whose constant is checked only
// against the environmental computation sheets.
constexpr char kStampMap[] =
    "1=序号;2=应税凭证编号;3=应税凭证名称;4=申报期限类型;5=应税凭证数量;6=税目;7=子目;"
    "8=税款所属期起;9=税款所属期止;10=应纳税凭证书立日期;11=计税金额;12=实际结算日期;"
    "13=实际结算金额;14=税率;15=应纳税额;16=减免性质代码和项目名称;17=减免税额;"
    "18=对方书立人名称;19=对方书立人纳税人识别号（统一社会信用代码）;20=对方书立人涉及金额";

namespace {

// Whether the map names the title ("n=title" between semicolons).
constexpr bool Names(std::string_view map, std::string_view title) {
  // For map "1=a;2=b" and title "b": the first pass reads "1=a" (end 3) and moves pos to 4. The
  // second finds no ';', takes end 7, reads "2=b" and returns true.
  size_t pos = 0;
  // The <= lets the loop read a last pair with no trailing ';'. For an empty map it examines one
  // empty pair and returns false.
  while (pos <= map.size()) {
    size_t end = map.find(';', pos);
    if (end == std::string_view::npos) end = map.size();
    const std::string_view pair = map.substr(pos, end - pos);
    // A pair without '=' can never match and is passed over.
    const size_t eq = pair.find('=');
    // Only the text after the first '=' counts, compared byte for byte. "2=b" matches "b" but not
    // " b", nor a longer title that merely starts with "b".
    if (eq != std::string_view::npos && pair.substr(eq + 1) == title) return true;
    // After the final pair, pos becomes size + 1, which ends the loop.
    pos = end + 1;
  }
  return false;
}

// A disjunction needs just one listed map to hold the title; it does not prove that every sheet
// has it.
static_assert(Names(kEnvSourcesMap, kColTaxSourceNo) || Names(kAirWaterMap, kColTaxSourceNo) ||
              Names(kSolidWasteMap, kColTaxSourceNo) || Names(kNoiseMap, kColTaxSourceNo) ||
              Names(kSamplingMap, kColTaxSourceNo));
static_assert(Names(kEnvSourcesMap, kColOutletNo));
static_assert(Names(kEnvSourcesMap, kColOutletName) || Names(kAirWaterMap, kColOutletName) ||
              Names(kSolidWasteMap, kColOutletName) || Names(kNoiseMap, kColOutletName));
static_assert(Names(kEnvSourcesMap, kColLongitude));
static_assert(Names(kEnvSourcesMap, kColLatitude));
static_assert(Names(kEnvSourcesMap, kColValidFrom));
static_assert(Names(kEnvSourcesMap, kColValidTo));
static_assert(Names(kEnvSourcesMap, kColPollutantClass) ||
              Names(kAirWaterMap, kColPollutantClass) ||
              Names(kSolidWasteMap, kColPollutantClass) || Names(kNoiseMap, kColPollutantClass) ||
              Names(kSamplingMap, kColPollutantClass));
static_assert(Names(kEnvSourcesMap, kColWaterPollutantKind) ||
              Names(kAirWaterMap, kColWaterPollutantKind) ||
              Names(kSamplingMap, kColWaterPollutantKind));
static_assert(Names(kEnvSourcesMap, kColPollutantName) || Names(kAirWaterMap, kColPollutantName) ||
              Names(kSolidWasteMap, kColPollutantName) || Names(kSamplingMap, kColPollutantName));
static_assert(Names(kEnvSourcesMap, kColLevySubitem) || Names(kAirWaterMap, kColLevySubitem) ||
              Names(kSolidWasteMap, kColLevySubitem));
static_assert(Names(kEnvSourcesMap, kColEmissionMethod) || Names(kAirWaterMap, kColEmissionMethod));
static_assert(Names(kEnvSourcesMap, kColStandardConcentration));
static_assert(Names(kEnvSourcesMap, kColPollutantUnit));
static_assert(Names(kEnvSourcesMap, kColProductionFactor) ||
              Names(kAirWaterMap, kColProductionFactor));
static_assert(Names(kEnvSourcesMap, kColEmissionFactor) || Names(kAirWaterMap, kColEmissionFactor));
static_assert(Names(kEnvSourcesMap, kColWasteStorage));
static_assert(Names(kEnvSourcesMap, kColWasteDisposal));
static_assert(Names(kEnvSourcesMap, kColWasteUse));
static_assert(Names(kEnvSourcesMap, kColNoiseDayNight));
static_assert(Names(kEnvSourcesMap, kColNoiseStandardDay));
static_assert(Names(kEnvSourcesMap, kColNoiseStandardNight));
// 月份 exists only on the computation sheets, never in kEnvSourcesMap.
static_assert(Names(kAirWaterMap, kColMonth) || Names(kSolidWasteMap, kColMonth) ||
              Names(kNoiseMap, kColMonth) || Names(kSamplingMap, kColMonth));
static_assert(Names(kAirWaterMap, kColOutletOrNoiseSource) ||
              Names(kSolidWasteMap, kColOutletOrNoiseSource) ||
              Names(kNoiseMap, kColOutletOrNoiseSource));
static_assert(Names(kAirWaterMap, kColEmissionCalcMethod));
static_assert(Names(kAirWaterMap, kColDischargeVolume));
static_assert(Names(kAirWaterMap, kColMeasuredConcentration));
static_assert(Names(kAirWaterMap, kColMonthlyConcentration));
static_assert(Names(kAirWaterMap, kColHighestConcentration));
static_assert(Names(kAirWaterMap, kColCalculationBase));
static_assert(Names(kAirWaterMap, kColEmissionAmount) || Names(kSolidWasteMap, kColEmissionAmount));
static_assert(Names(kAirWaterMap, kColEquivalentValue) || Names(kSamplingMap, kColEquivalentValue));
static_assert(Names(kAirWaterMap, kColEquivalentCount) || Names(kSamplingMap, kColEquivalentCount));
static_assert(Names(kAirWaterMap, kColReliefCode) || Names(kSolidWasteMap, kColReliefCode) ||
              Names(kSamplingMap, kColReliefCode));
static_assert(Names(kAirWaterMap, kColUnitTax) || Names(kSolidWasteMap, kColUnitTax) ||
              Names(kNoiseMap, kColUnitTax) || Names(kSamplingMap, kColUnitTax));
static_assert(Names(kAirWaterMap, kColTaxDue) || Names(kSolidWasteMap, kColTaxDue) ||
              Names(kNoiseMap, kColTaxDue) || Names(kSamplingMap, kColTaxDue));
static_assert(Names(kAirWaterMap, kColTaxRelief) || Names(kSolidWasteMap, kColTaxRelief) ||
              Names(kNoiseMap, kColTaxRelief) || Names(kSamplingMap, kColTaxRelief));
static_assert(Names(kAirWaterMap, kColTaxPaid) || Names(kSolidWasteMap, kColTaxPaid) ||
              Names(kNoiseMap, kColTaxPaid) || Names(kSamplingMap, kColTaxPaid));
static_assert(Names(kAirWaterMap, kColTaxBalance) || Names(kSolidWasteMap, kColTaxBalance) ||
              Names(kNoiseMap, kColTaxBalance) || Names(kSamplingMap, kColTaxBalance));
static_assert(Names(kSolidWasteMap, kColWasteProduced));
static_assert(Names(kSolidWasteMap, kColWasteStored));
static_assert(Names(kSolidWasteMap, kColWasteDisposed));
static_assert(Names(kSolidWasteMap, kColWasteUsed));
static_assert(Names(kNoiseMap, kColNoisePeriod));
static_assert(Names(kNoiseMap, kColDecibels));
static_assert(Names(kNoiseMap, kColUnder15Days));
static_assert(Names(kNoiseMap, kColTwoPlacesOver));
static_assert(Names(kSamplingMap, kColFeatureUnit));
static_assert(Names(kSamplingMap, kColFeatureCount));
static_assert(Names(kSamplingMap, kColFeatureFactor));
static_assert(Names(kLandMap, kColLandAcquired));
static_assert(Names(kLandMap, kColLandDistrict));
static_assert(Names(kLandMap, kColLandStreet));
static_assert(Names(kLandMap, kColLandGrade));
static_assert(Names(kLandMap, kColLandTaxStandard));
static_assert(Names(kVehiclesMap, kColPlateNo));
static_assert(Names(kVehiclesMap, kColVin));
static_assert(Names(kVehiclesMap, kColVehicleType));
static_assert(Names(kVehiclesMap, kColDisplacement));
static_assert(Names(kVehiclesMap, kColSeats));
static_assert(Names(kVehiclesMap, kColCurbWeight));
static_assert(Names(kVehiclesMap, kColHidden) || Names(kVesselsMap, kColHidden));
static_assert(Names(kVesselsMap, kColVesselRegNo));
static_assert(Names(kVesselsMap, kColVesselId));
static_assert(Names(kVesselsMap, kColVesselType));
static_assert(Names(kVesselsMap, kColNetTonnage));
static_assert(Names(kVesselsMap, kColEnginePower));
static_assert(Names(kVesselsMap, kColHullLength));
static_assert(Names(kStampMap, kColNo));
static_assert(Names(kStampMap, kColVoucherNo));
static_assert(Names(kStampMap, kColVoucherName));
static_assert(Names(kStampMap, kColFilingPeriodType));
static_assert(Names(kStampMap, kColVoucherCount));
static_assert(Names(kStampMap, kColTaxItem));
static_assert(Names(kStampMap, kColSubitem));
static_assert(Names(kStampMap, kColPeriodFrom));
static_assert(Names(kStampMap, kColPeriodTo));
static_assert(Names(kStampMap, kColVoucherDate));
static_assert(Names(kStampMap, kColTaxableAmount));
static_assert(Names(kStampMap, kColSettlementDate));
static_assert(Names(kStampMap, kColSettlementAmount));
static_assert(Names(kStampMap, kColTaxRate));
static_assert(Names(kStampMap, kColTaxPayable));
static_assert(Names(kStampMap, kColReliefAmount));
static_assert(Names(kStampMap, kColCounterpartyName));
static_assert(Names(kStampMap, kColCounterpartyId));
static_assert(Names(kStampMap, kColCounterpartyAmount));
// Passes on 7=证件号码. The house listing's 购房人证件号码 would not satisfy it, since titles compare whole.
static_assert(Names(kEntrustedMap, kColIdNumber));
static_assert(Names(kEntrustedMap, kColIdType));
static_assert(Names(kEntrustedMap, kColLevyItem));
static_assert(Names(kEntrustedMap, kColLevyCategory));
static_assert(Names(kEntrustedMap, kColTaxBase));
static_assert(Names(kEntrustedMap, kColRateOrAmount));
static_assert(Names(kEntrustedMap, kColCollectableTax));
static_assert(Names(kEntrustedMap, kColSmallVatRelief));

}  // namespace

}  // namespace mbtq::workbook
