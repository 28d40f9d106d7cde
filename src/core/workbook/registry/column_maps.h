// The column maps of the templates addressed by column title: "number=title" pairs joined by
// ";" (1-based column numbers). They are the contract between a template's columns and the
// code; a title missing from the map reaches no cell.
#pragma once

namespace mbtq::workbook {

extern const char kEnvSourcesMap[];    // 环保税税源采集模板 / 环保税基础信息采集
extern const char kLandMap[];          // 城镇土地使用税采集模板
extern const char kPropertyMap[];      // 房产税模板
extern const char kAirWaterMap[];      // 大气、水污染物计算 / 大气、水
extern const char kSolidWasteMap[];    // 固废计算 / 固废
extern const char kNoiseMap[];         // 噪声计算 / 噪声
extern const char kSamplingMap[];      // 抽样测算 / 抽样测算
extern const char kVehiclesMap[];      // 车辆税源信息采集
extern const char kVesselsMap[];       // 船舶税源信息采集
extern const char kHouseListingMap[];  // 房源信息采集
extern const char kEntrustedMap[];     // 委托代征
extern const char kStampMap[];  // 印花税税源信息采集模板 / 印花税税源信息采集表

}  // namespace mbtq::workbook
