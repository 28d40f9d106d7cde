/*
 * Converts the environmental-tax source list of the bureau's last answer, kept in the session's
 * shared objects, into rows keyed by Chinese captions. It later compares a saved row against those
 * rows. kEnvSourceMap drives the conversion: each pair names an answer member and the caption it
 * is stored under. The "_zh" captions let CodeDisplayValue show a name beside its code.
 */
#include "core/bureau/env_rows.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/notice_target.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {

using base::Json;

const char kEnvSourceMap[] =
    "hgbhssybh=税源编号;pfkbh=排放口编号;pfkmc=排放口名称;jdxz_dm=所在街乡;jd_2=坐标经度;"
    "wd=坐标纬度;syyxqq=有效期起;syyxqz=有效期止;zywrwlb_dm=污染物类别;fzspm_dm=水污染物种类;"
    "zspm_dm=污染物名称;zszm_dm=征收子目;wrwpfljsff_dm=排放量计算方法;zxbz1=大气水执行标准;"
    "bzndz=大气水标准浓度值;jsjsdw=计税基数单位;wrwdw_dm=污染物单位;cwxs=产污系数;"
    "pwxs=排污系数;cshssmc=固废贮存情况;czqk=固废处置情况;zhlyzyfss_dm=固废综合利用情况;"
    "sfzycsbz=噪声昼夜产生;bzzzj=噪声标准值_昼间;bzzyj=噪声标准值_夜间;syuuid=唯一编号;"
    "zspmmc=污染物名称_zh;zywrwlbmc=污染物类别_zh;wrwpfljsffmc=排放量计算方法_zh;"
    "fzspmmc=水污染物种类_zh;zszmmc=征收子目_zh;wrwdwmc=污染物单位_zh;"
    "zhlyqkmc=固废综合利用情况_zh";

namespace {

bool IsEnvItem(std::string_view sbxmdm) { return sbxmdm == "hbssycj" || sbxmdm == "hbssyxxcj"; }

}  // namespace

void BuildEnvTaxSourceRows(const Trd_modeInfo& mode) {
  auto* shared = Session().Shared();
  if (shared == nullptr) return;
  try {
    // Reset first, so a non-environmental item, or an answer without resultObj.resMap.sylb, leaves
    // an empty object rather than stale rows.
    shared->jsEnvSources = Json::object();
    if (!IsEnvItem(mode.sbxmdm)) return;
    const Json& answer = shared->jsBureauAnswer;
    const Json::json_pointer where("/resultObj/resMap/sylb");
    if (!answer.is_object() || !answer.contains(where)) return;
    const Json& list = answer.at(where);
    // From here on jsEnvSources is an array, left empty when sylb is not one. CompareEnvRow only
    // finds rows once this is an array.
    shared->jsEnvSources = Json::array();
    if (!list.is_array()) return;
    const auto pairs = base::SplitText(kEnvSourceMap, ";");
    for (const Json& element : list) {
      Json row = Json::object();
      for (const auto& pair : pairs) {
        const size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        std::string value = base::MemberText(element, key);
        // Coordinates are stored in degrees, minutes and seconds, so 120.5 becomes 120°30′
        // followed by the seconds.
        if (key == "jd_2" || key == "wd") value = DegreesToDms(value);
        row[pair.substr(eq + 1)] = value;
      }
      shared->jsEnvSources.push_back(std::move(row));
    }
  } catch (const std::exception& e) {
    base::Ui().Notify(CurrentWindowRef(), base::NoticeCode::kShowText,
                      std::string("解析税源信息出错！") + e.what());
  }
}

std::string CodeDisplayValue(const Json& object, std::string_view key, bool append) {
  std::string value = base::MemberText(object, key);
  const std::string zh_key = std::string(key) + "_zh";
  // Applies only under an environmental menu item and only when the code is non-empty. With key
  // 污染物名称, for example, the name is looked up under 污染物名称_zh. "W01" with the name "二氧化硫" becomes
  // "W01|二氧化硫" on append and "二氧化硫" otherwise; an empty name keeps "W01" unless appending.
  if (IsEnvItem(GetMenuAttr("sbxmdm")) && object.is_object() && object.contains(zh_key) &&
      !value.empty()) {
    const std::string zh = base::MemberText(object, zh_key);
    if (append) {
      value += "|" + zh;
    } else if (!zh.empty()) {
      value = zh;
    }
  }
  return value;
}

int CompareEnvRow(std::string_view row_text, std::string* difference) {
  const auto* shared = Session().Shared();
  const Json row = Json::parse(row_text, nullptr, false);
  // Unparsable text, a non-object or a missing session all count as not found.
  if (shared == nullptr || row.is_discarded() || !row.is_object()) return 0;
  const std::string id = base::MemberText(row, "唯一编号");
  if (!shared->jsEnvSources.is_array()) return 0;
  for (const Json& source : shared->jsEnvSources) {
    if (!source.is_object() || !base::EqualsNoCase(base::MemberText(source, "唯一编号"), id))
      continue;
    // Members of the saved row that the fresh source holds differently.
    Json diff = Json::object();
    for (const auto& [key, value] : row.items()) {
      if (key == "唯一编号") continue;  // matched above, case aside
      const std::string fresh = base::MemberText(source, key);
      // A non-string saved value is compared as its JSON text, so the number 5 is compared as "5".
      const std::string saved = value.is_string() ? value.get<std::string>() : value.dump();
      if (fresh != saved) diff[key] = {{"saved", saved}, {"current", fresh}};
    }
    // The first source with a matching 唯一编号 decides the result; members that only the source has
    // are not compared.
    if (diff.empty()) return 99;
    if (difference != nullptr) *difference = diff.dump(2);
    return -1;
  }
  return 0;
}

}  // namespace mbtq::bureau
