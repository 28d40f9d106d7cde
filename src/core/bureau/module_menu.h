// The client's built-in module menu and the decision which of its entries the current
// enterprise's function list enables, with each entry's index path into that list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"

namespace mbtq::bureau {

// The built-in module definition (member "modules").
extern const char kModuleDefinition[];

// One menu item (the window keeps it with the item).
struct Trd_MenuInfo {
  std::string sUrl;
  std::string sType;
  std::string sText;
  std::string sSbxm;
  std::string sSbbd;
  std::string index;
};

struct MenuModule {
  std::string text;
  int ixh = -1;
  std::vector<Trd_MenuInfo> items;
};

// True when the entry is shown; `index` gets "%d" or "%d_%d" into `functions`, or empty
// for the entries that are always shown.
bool EntryVisible(const base::Json& functions, std::string_view sbxmdm, std::string_view sbbddm,
                  std::string* index);

// The modules of `definition` with their visible items; false with the error text when the
// definition cannot be read.
bool BuildModuleMenu(const base::Json& definition, const base::Json& functions,
                     std::vector<MenuModule>* modules, std::string* error);

// The before-show JSON of a report entry (two-blank indent).
std::string ReportLaunchJson(const Trd_MenuInfo& item);

}  // namespace mbtq::bureau
