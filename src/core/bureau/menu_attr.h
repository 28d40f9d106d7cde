// The attributes of the opened menu entry, read from the function list by its index path
// ("3" or "3_1"), with the four names the work windows ask for most cached.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::bureau {

// Index path of the opened entry in jsFunctions; set by the main window.
std::string& CurrentMenuIndex();

struct TMenuAttrCache {
  std::string sbxmdm;
  std::string sbbddm;
  std::string sssq_q;
  std::string sssq_z;
  void Clear() { *this = {}; }
};
TMenuAttrCache& MenuAttrCache();

// The member `name` of the current entry (or of its sub-entry for "sbbddm", "ljdz", "tbzt");
// empty when missing or when the index path is malformed.
std::string GetMenuAttr(std::string_view name);

}  // namespace mbtq::bureau
