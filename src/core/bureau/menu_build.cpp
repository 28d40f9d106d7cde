/*
 * Builds the desk menu in a fixed order. Tax types and the function list are fetched first, since
 * module visibility is decided against that list. Then comes the authority chain of the
 * enterprise's authority, then the built-in definition filtered into modules. A failed fetch ends
 * the program; a module menu that cannot be built only shows a message and keeps what was built.
 */
#include "core/bureau/menu_build.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/login.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/services.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"

namespace mbtq::bureau {

DeskMenu BuildDeskMenu(base::WindowRef owner) {
  DeskMenu menu;
  try {
    std::string error;
    if (!FetchTaxTypes(&error)) {
      menu.notice = "获取企业税费种信息失败！\r\n" + error;
      menu.end_program = true;
      return menu;
    }
    if (!FetchFunctionList(&error)) {
      menu.notice = "获取企业功能列表信息失败！\r\n" + error;
      menu.end_program = true;
      return menu;
    }
    Session().SetOrgChain(OrgChainOf(db::qryCodeA(), Session().Enterprise().swjgdm));
    auto* shared = Session().Shared();
    shared->jsModules = base::Json::parse(kModuleDefinition);
    if (!BuildModuleMenu(shared->jsModules, shared->jsFunctions, &menu.modules, &error)) {
      base::ShowMsg(owner, "系统内部异常！" + error);
    }
    // Reached only when nothing above threw. An exception skips it, and the resulting notice does
    // not end the program.
    getSydThread();
  } catch (const std::exception& e) {
    menu.notice =
        std::string("系统初始化异常，请联系客服热线") + std::string(base::kHotline) + "！";
    base::ReportError(std::string("初始化异常：") + e.what());
  }
  return menu;
}

MenuTarget TargetOf(const Trd_MenuInfo& item) {
  MenuTarget target;
  // A URL wins over any type, so an entry carrying one always opens in the system browser.
  if (!item.sUrl.empty()) {
    // No embedded browser: the bureau page opens in the system browser.
    target.kind = MenuTarget::Kind::kBrowser;
    target.url = item.sUrl;
    target.becomes_current = true;
  } else if (item.sType == "yhsTz") {
    target.form_class = "TfrmYhsTz";
  } else if (item.sType == "swsjcj") {
    target.form_class = "TfrmSwsjcj";
    target.becomes_current = true;
  } else if (item.sType == "test") {
    target.form_class = "TfrmTest";
  } else {
    target.form_class = "TfrmBBMerge";
    target.launch = ReportLaunchJson(item);
    target.becomes_current = true;
  }
  return target;
}

MenuTarget OpenMenuEntry(const Trd_MenuInfo& item) {
  // Set before TargetOf so GetMenuAttr, which reads this path, sees the new entry. Always-shown
  // entries carry an empty path.
  Session().SetMenuIndex(item.index);
  return TargetOf(item);
}

}  // namespace mbtq::bureau
