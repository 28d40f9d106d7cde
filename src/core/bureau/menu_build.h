// The desk's module menu for the current enterprise (fetching what it depends on first) and
// the window that opens a chosen entry.
#pragma once

#include <string>
#include <vector>

#include "core/base/ui_port.h"
#include "core/bureau/module_menu.h"

namespace mbtq::bureau {

struct DeskMenu {
  // A notice for the desk (code 0), shown before anything else; empty when there is none.
  std::string notice;
  // The program ends after the notice: the enterprise's data could not be fetched.
  bool end_program = false;
  std::vector<MenuModule> modules;
};

// Fetches the tax types and the function list, sets the authority chain and the module
// definition, builds the visible modules and starts the background place query. Never
// throws; `owner` owns the message of an unreadable module definition.
DeskMenu BuildDeskMenu(base::WindowRef owner);

// How a chosen entry opens.
struct MenuTarget {
  enum class Kind { kBrowser, kDocked };
  Kind kind = Kind::kDocked;
  std::string url;         // kBrowser: the page for the system browser
  std::string form_class;  // kDocked: the window class docked in the desk
  std::string launch;      // kDocked: the before-show JSON, empty for none
  // The opened window becomes the current window (for kBrowser: the desk itself).
  bool becomes_current = false;
};

MenuTarget TargetOf(const Trd_MenuInfo& item);

// Makes `item` the opened entry (its index path is what the work windows read) and gives
// where it opens.
MenuTarget OpenMenuEntry(const Trd_MenuInfo& item);

}  // namespace mbtq::bureau
