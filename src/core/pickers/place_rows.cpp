/*
 * Turns a JSON array of registration-place records into grid rows of texts, one row per record in
 * array order, with the registration-type code replaced by its text from a fixed code table. Each
 * row follows kPlaceColumns: the record's members copied as text, the type text placed in two
 * columns, the cross-region flag given as 是 or 否, and the whole record in compact JSON last.
 */
#include "core/pickers/place_rows.h"
#include "core/base/json.h"
#include "core/base/json_text.h"

#include <utility>

namespace mbtq::pickers {
namespace {

using base::Json;

// Searched in this order.
const std::pair<const char*, const char*> kRegistrationTypes[] = {
    {"1000", "缴税登记"},
    {"1100", "设立登记"},
    {"1110", "单位纳税人税务登记"},
    {"1120", "个体经营纳税人税务登记"},
    {"1130", "临时税务登记纳税人登记"},
    {"1131", "领取临时营业执照"},
    {"1132", "承包租赁经营"},
    {"1133", "境外企业承包工程或劳务"},
    {"1134", "为办理营业执照"},
    {"1135", "不需办工商营业执照而需有关部门批准但未经批准纳税人"},
    {"1136", "异地非正常户"},
    {"1137", "境外注册中资控股居民企业"},
    {"1200", "扣缴义务人信息登记"},
    {"1210", "扣缴税款登记(已办证)"},
    {"1220", "扣缴税款登记(未办证)"},
    {"1300", "受托方信息登记"},
    {"1310", "受托方信息登记(已办证)"},
    {"1320", "受托方信息登记(未办证)"},
    {"1400", "自然人信息登记"},
    {"1410", "中国大陆公民(包括华侨)信息登记"},
    {"1420", "外籍人员信息登记"},
    {"1430", "香港、澳门和台湾同胞信息登记"},
    {"1500", "组织临时登记"},
    {"1600", "特定征收部门登记"},
    {"2000", "续费登记"},
    {"2100", "社会保险费信息登记"},
    {"2110", "单位社会保险费信息登记"},
    {"2120", "灵活就业人员社会保险费信息登记"},
    {"2200", "文化事业建设费缴费信息登记"},
    {"1140", "外埠纳税人经营地报验登记"},
};

}  // namespace

// Ten captions; PlaceRows builds every row with exactly ten texts in this order, so a column added
// here needs its text added there too.
const std::vector<std::string> kPlaceColumns = {
    "企业税号",     "登记序号",       "企业名称", "生产经营地址", "课征主体类型",
    "报验管理编号", "跨区域财产登记", "状态",     "主管税务机关", "AINFO"};

std::string RegistrationTypeText(std::string_view code) {
  // Linear scan over the table; the first matching key wins, e.g. "1131" yields its entry's text.
  for (const auto& [key, text] : kRegistrationTypes)
    if (code == key) return text;
  return std::string(code);
}

std::vector<std::vector<std::string>> PlaceRows(const Json& places) {
  std::vector<std::vector<std::string>> rows;
  // Anything but an array, including a single place object, yields no rows.
  if (!places.is_array()) return rows;
  for (const Json& place : places) {
    const std::string type = RegistrationTypeText(base::MemberText(place, "KZZTDJLX_DM"));
    rows.push_back({base::MemberText(place, "NSRSBH"), base::MemberText(place, "DJXH"),
                    base::MemberText(place, "NSRMC"), base::MemberText(place, "SCJYDZ"), type,
                    base::MemberText(place, "WCJYHDSSGLZMBH"),
                    base::MemberText(place, "KQCCSZTDJBZ") == "Y" ? "是" : "否",
                    // The place record carries no settled status key yet.
                    type, base::MemberText(place, "SWJGMC"), base::CompactText(place)});
  }
  return rows;
}

}  // namespace mbtq::pickers
