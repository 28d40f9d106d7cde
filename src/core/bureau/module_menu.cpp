/*
 * Filters the built-in module definition against the enterprise's function list. A definition
 * entry is shown when its sbxmdm, and its sbbddm if it has one, is found there. The matching
 * position is kept as the entry's index path for later attribute reads. A few codes are shown
 * without any match. Report entries get a before-show JSON naming the report window.
 */
#include "core/bureau/module_menu.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/text_utils.h"

namespace mbtq::bureau {

using base::Json;

// Both modules carry moduleIndex 12. Entries with an empty sbbddm are matched on sbxmdm alone.
const char kModuleDefinition[] = R"({"modules":[
{"moduletext":"信息采集","moduleIndex":12,"menus":[
{"describe":"税务数据采集","sbxmdm":"swsjcj","type":"swsjcj","lb":"1"},
{"describe":"印花税台账","sbxmdm":"yhsTz","type":"yhsTz","lb":"1"},
{"describe":"城镇土地使用税税源采集模板","sbxmdm":"cztdsyssycj","lb":"1"},
{"describe":"房产税税源采集模板","sbxmdm":"fcssycj","lb":"1"},
{"describe":"环保税税源采集模板","sbxmdm":"hbssyxxcj","lb":"1"},
{"describe":"车辆税源信息采集","sbxmdm":"ccssyxxcj","sbbddm":"ccssyxxcj_clxxcj","lb":"1"},
{"describe":"船舶税源信息采集","sbxmdm":"ccssyxxcj","sbbddm":"ccssyxxcj_cbxxcj","lb":"1"},
{"describe":"企业年度关联业务往来报告表","sbxmdm":"ndywwl","sbbddm":"","lb":"1"},
{"describe":"印花税税源信息采集表","sbxmdm":"yhslfsycj","sbbddm":"","lb":"1"}]},
{"moduletext":"数据申报","moduleIndex":12,"menus":[
{"describe":"车船税申报","sbxmdm1":"ccs","lb":"2"},
{"describe":"车船税代收代缴申报","sbxmdm":"WSBS168","lb":"2"},
{"describe":"代扣代缴","sbxmdm":"sb_dkdj","lb":"2"},
{"describe":"企业所得税分配表","sbxmdm":"sb_qysdsfpb","lb":"2"},
{"describe":"委托代征","sbxmdm":"wtdz","sbbddm":"wtdzmxb","lb":"2"},
{"describe":"已核定最低计税价格白酒清单","sbxmdm":"jlxfs","lb":"2"},
{"describe":"卷烟消费税纳税申报表（批发）","sbxmdm":"jypfxfs","lb":"2"},
{"describe":"卷烟生产企业合作生产卷烟消费税情况报告表","sbxmdm":"ylxfs","lb":"2"},
{"describe":"环境保护税税源信息报告-大气、水污染物计算","sbxmdm":"hbssycj","sbbddm":"hbsdqsjsb","lb":"2"},
{"describe":"环境保护税税源信息报告-固废计算","sbxmdm":"hbssycj","sbbddm":"hbsgfjsb","lb":"2"},
{"describe":"环境保护税税源信息报告-噪声计算","sbxmdm":"hbssycj","sbbddm":"hbszcjsb","lb":"2"},
{"describe":"环境保护税税源信息报告-抽样测算","sbxmdm":"hbssycj","sbbddm":"hbscycsjsb","lb":"2"}]}]})";

bool EntryVisible(const Json& functions, std::string_view sbxmdm, std::string_view sbbddm,
                  std::string* index) {
  // Cleared first, so always-shown entries return with an empty path.
  index->clear();
  for (const char* always : {"swsjcj", "tdzzsfyxx", "yhsTz"})
    if (base::EqualsNoCase(sbxmdm, always)) return true;
  if (sbxmdm.empty() || !functions.is_array()) return false;
  bool found = false;
  for (size_t i = 0; i < functions.size(); ++i) {
    const Json& entry = functions[i];
    // sbxmdm is compared without regard to case; sbbddm must match exactly.
    if (!base::EqualsNoCase(base::MemberText(entry, "sbxmdm"), sbxmdm)) continue;
    // Without sbbddm, the first entry with that code wins.
    if (sbbddm.empty()) {
      *index = std::to_string(i);
      return true;
    }
    const auto sub = entry.find("sbbd");
    if (sub == entry.end() || !sub->is_array()) continue;
    // Scanning goes on after a match, so when several sub-entries match, the last one's path is
    // kept. Example: entry 2 with sbbd [hbsdqsjsb, hbsgfjsb] and sbbddm "hbsgfjsb" gives "2_1".
    for (size_t j = 0; j < sub->size(); ++j) {
      if (base::MemberText((*sub)[j], "sbbddm") != sbbddm) continue;
      *index = std::to_string(i) + "_" + std::to_string(j);
      found = true;
    }
  }
  return found;
}

bool BuildModuleMenu(const Json& definition, const Json& functions,
                     std::vector<MenuModule>* modules, std::string* error) {
  modules->clear();
  try {
    // at throws when "modules" is missing, and the catch turns that into false. Modules built so
    // far stay in the output.
    for (const Json& module : definition.at("modules")) {
      MenuModule group;
      group.text = base::MemberText(module, "moduletext");
      const auto ixh = module.find("moduleIndex");
      // Without an integer moduleIndex, ixh stays -1.
      if (ixh != module.end() && ixh->is_number_integer()) group.ixh = ixh->get<int>();
      const auto menus = module.find("menus");
      if (menus != module.end() && menus->is_array()) {
        for (const Json& entry : *menus) {
          Trd_MenuInfo item;
          item.sText = base::MemberText(entry, "describe");
          item.sUrl = base::MemberText(entry, "url");
          item.sType = base::MemberText(entry, "type");
          item.sSbxm = base::MemberText(entry, "sbxmdm");
          item.sSbbd = base::MemberText(entry, "sbbddm");
          if (EntryVisible(functions, item.sSbxm, item.sSbbd, &item.index))
            group.items.push_back(std::move(item));
        }
      }
      // A module with no visible items is still kept, with an empty item list.
      modules->push_back(std::move(group));
    }
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
  return true;
}

std::string ReportLaunchJson(const Trd_MenuInfo& item) {
  // The codes go in as they are, the way the report window expects its parameter text.
  const std::string parm = R"({"sbxmdm":")" + item.sSbxm + R"(","sbbddm":")" + item.sSbbd + "\"}";
  Json launch = Json::object();
  launch["formname"] = "TfrmBBMerge";
  launch["funname"] = "SetInfo";
  launch["parm"] = parm;
  // Example for wtdz and wtdzmxb: parm is the string {"sbxmdm":"wtdz","sbbddm":"wtdzmxb"}, stored
  // as text, so its quotes are escaped in the dump.
  return launch.dump(2);
}

}  // namespace mbtq::bureau
