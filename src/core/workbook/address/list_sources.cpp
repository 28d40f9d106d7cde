#include "core/workbook/address/list_sources.h"

#include <algorithm>

#include "core/base/text_utils.h"
#include "core/workbook/address/option_lists.h"

namespace mbtq::workbook {
namespace {

constexpr std::string_view kEntrusted = "委托代征";
constexpr std::string_view kStampTitle = "印花税税源信息采集模板";
constexpr std::string_view kEnvSourcesTitle = "环保税税源采集模板";

bool OneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

ListSource SqlWhen(bool applies) { return applies ? ListSource::kSql : ListSource::kNone; }

}  // namespace

ListSource ListSourceOf(std::string_view pzdm, std::string_view title, std::string_view sheet,
                        std::string_view sbxmdm) {
  const bool entrusted = title == kEntrusted;
  const bool vehicles_or_vessels = base::EqualsNoCase(sbxmdm, "ccssyxxcj");
  if (FixedListSql(pzdm) != nullptr) {
    return pzdm == "zsxm" && entrusted ? ListSource::kBureau : ListSource::kSql;
  }
  if (SingleOption(pzdm) != nullptr || pzdm == "sbyf") return ListSource::kFixed;
  if (pzdm == "zspm") {
    if (entrusted) return ListSource::kBureau;
    return SqlWhen(title == "代收代缴车船税" || vehicles_or_vessels || title == "代扣代缴" ||
                   title == kStampTitle);
  }
  if (pzdm == "zspm_sl") return entrusted ? ListSource::kBureau : SqlWhen(title == "代扣代缴");
  if (pzdm == "tddj") {
    return SqlWhen(title == "城镇土地使用税采集模板" && sheet == "城镇土地使用税申报-土地信息采集");
  }
  if (pzdm == "swlzl" || pzdm == "wlwmc") return SqlWhen(title == kEnvSourcesTitle);
  if (pzdm == "zszm_dm") return SqlWhen(title == kEnvSourcesTitle || title == kStampTitle);
  if (pzdm == "jmxz") {
    if (entrusted) return ListSource::kBureau;
    return vehicles_or_vessels || title == kStampTitle ? ListSource::kCodeDataset
                                                       : ListSource::kNone;
  }
  if (pzdm == "jmxz2") return vehicles_or_vessels ? ListSource::kCodeDataset : ListSource::kNone;
  if (OneOf(pzdm, {"dlwz", "hydm", "dlzb_jd", "dlzb_wd", "swjg", "sybh"})) {
    return ListSource::kPicker;
  }
  if (pzdm == "sjjsxx" || pzdm == "slrxx") {
    return sheet == "印花税税源信息采集表" ? ListSource::kPicker : ListSource::kNone;
  }
  return ListSource::kFallback;
}

}  // namespace mbtq::workbook
