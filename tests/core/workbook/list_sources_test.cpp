/*
 * Checks ListSourceOf, which decides where a cell's drop-down list comes from given its pzdm code,
 * the template kind that TemplateKindOf derives from the title, the sheet name and the sbxmdm.
 * Each table row is one combination and its expected source: SQL, the bureau, a code dataset, a
 * fixed list, a picker, a fallback or none. The rows show one code giving different sources by
 * context, such as zsxm answering kSql for 代扣代缴 but kBureau for 委托代征, and tddj answering kSql only
 * on the land-information sheet.
 */
#include "core/workbook/address/list_sources.h"

#include <gtest/gtest.h>

namespace mbtq::workbook {
namespace {

TEST(ListSourcesTest, CodesGiveListsWhereTheyApply) {
  struct Case {
    const char* pzdm;
    const char* title;
    const char* sheet;
    const char* sbxmdm;
    ListSource expected;
  };
  const char* kVehicles = "车辆税源信息采集";
  const char* kStamp = "印花税税源信息采集模板";
  const char* kWithheld = "代收代缴车船税";
  // sbxmdm appears in both upper and lower case ("WSBS168", "ccssyxxcj"), and each case states
  // only the answer for the spelling it uses.
  const Case cases[] = {
      {"sfzjlx", kWithheld, "代扣代缴车船税申报表模板", "WSBS168", ListSource::kSql},
      {"gljynr_lw", "企业年度关联业务往来报告表", "G108000关联劳务表", "ndywwl", ListSource::kSql},
      {"zsxm", "代扣代缴", "s", "sb_dkdj", ListSource::kSql},
      {"zsxm", "委托代征", "委托代征明细报告表", "wtdz", ListSource::kBureau},
      {"zspm", kWithheld, "s", "WSBS168", ListSource::kSql},
      {"zspm", kVehicles, "s", "CCSSYXXCJ", ListSource::kSql},
      {"zspm", kStamp, "实际结算信息", "yhslfsycj", ListSource::kSql},
      {"zspm", "房产税模板", "s", "fcssycj", ListSource::kNone},
      {"zspm_sl", "代扣代缴", "s", "sb_dkdj", ListSource::kSql},
      {"zspm_sl", kWithheld, "s", "WSBS168", ListSource::kNone},
      {"zspm_sl", "委托代征", "s", "wtdz", ListSource::kBureau},
      {"tddj", "城镇土地使用税采集模板", "城镇土地使用税申报-土地信息采集", "cztdsyssycj",
       ListSource::kSql},
      {"tddj", "城镇土地使用税采集模板", "其他", "cztdsyssycj", ListSource::kNone},
      {"swlzl", "环保税税源采集模板", "环保税基础信息采集", "hbssyxxcj", ListSource::kSql},
      {"wlwmc", "大气、水污染物计算", "大气、水", "hbssycj", ListSource::kNone},
      {"zszm_dm", kStamp, "印花税税源信息采集表", "yhslfsycj", ListSource::kSql},
      {"zszm_dm", kVehicles, "s", "ccssyxxcj", ListSource::kNone},
      // The relief lists come from the datasets of the vehicle, vessel and stamp functions only.
      {"jmxz", kVehicles, "车辆税源明细采集", "ccssyxxcj", ListSource::kCodeDataset},
      {"jmxz", kStamp, "印花税税源信息采集表", "yhslfsycj", ListSource::kCodeDataset},
      {"jmxz", "委托代征", "委托代征明细报告表", "wtdz", ListSource::kBureau},
      {"jmxz", kWithheld, "代扣代缴车船税申报表模板", "WSBS168", ListSource::kNone},
      {"jmxz2", kVehicles, "车辆税源明细采集", "ccssyxxcj", ListSource::kCodeDataset},
      {"jmxz2", kStamp, "印花税税源信息采集表", "yhslfsycj", ListSource::kNone},
      {"sbqx", kVehicles, "s", "ccssyxxcj", ListSource::kFixed},
      {"sbyf", "噪声计算", "噪声", "hbssycj", ListSource::kFixed},
      {"dlwz", "环保税税源采集模板", "s", "hbssyxxcj", ListSource::kPicker},
      {"sybh", "固废计算", "固废", "hbssycj", ListSource::kPicker},
      {"sjjsxx", kStamp, "印花税税源信息采集表", "yhslfsycj", ListSource::kPicker},
      {"slrxx", kStamp, "对方书立人信息", "yhslfsycj", ListSource::kNone},
      {"ccsjmxz", kWithheld, "代扣代缴车船税申报表模板", "WSBS168", ListSource::kFallback},
      {"tdnsrlx", "城镇土地使用税采集模板", "s", "cztdsyssycj", ListSource::kFallback},
  };
  for (const Case& c : cases) {
    // The title reaches ListSourceOf only through TemplateKindOf, so two titles of the same kind
    // give the same answer for the same code, sheet and sbxmdm.
    EXPECT_EQ(ListSourceOf(c.pzdm, TemplateKindOf(c.title), c.sheet, c.sbxmdm), c.expected)
        << c.pzdm << " on " << c.title << " / " << c.sheet;
  }
}

}  // namespace
}  // namespace mbtq::workbook
