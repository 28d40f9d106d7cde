// The attributes of the opened menu entry, read from the function list by its index path
// ("3" or "3_1"), with the four names the work windows ask for most cached.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::bureau {

// The member `name` of the session's opened entry (or of its sub-entry for "sbbddm", "ljdz",
// "tbzt"); empty when missing or when the index path is malformed.
std::string GetMenuAttr(std::string_view name);

}  // namespace mbtq::bureau
