// The rules of each template family, run by the cell-change frame for a cell on or after the
// sheet's first data row.
#pragma once

#include "core/workbook/rules/rule_cell.h"

namespace mbtq::workbook {

// 代收代缴车船税 / 代扣代缴车船税申报表模板 (fixed columns).
void VehicleTaxWithholdingRules(RuleCell& cell);
// 代扣代缴 / 代扣代缴、代收代缴税款明细报告表 (fixed columns).
void WithholdingReportRules(RuleCell& cell);
// 委托代征 / 委托代征明细报告表.
void EntrustedRules(RuleCell& cell);
// 城镇土地使用税采集模板 / 城镇土地使用税申报-土地信息采集.
void LandRules(RuleCell& cell);
// 卷烟消费税纳税申报表（批发） / 卷烟批发企业月份销售明细清单 (fixed columns).
void CigaretteSalesRules(RuleCell& cell);
// 车辆税源信息采集 / 车辆税源明细采集 and 船舶税源信息采集 / 船舶税源明细采集.
void VehicleRules(RuleCell& cell);
void VesselRules(RuleCell& cell);
// 印花税税源信息采集模板 / 印花税税源信息采集表.
void StampRules(RuleCell& cell);

}  // namespace mbtq::workbook
