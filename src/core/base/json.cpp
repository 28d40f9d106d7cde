#include "core/base/json.h"

namespace mbtq::base {

const Json* MemberOf(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string MemberText(const Json& object, std::string_view name) {
  const Json* member = MemberOf(object, name);
  if (!member || member->is_null()) return {};
  if (member->is_string()) return member->get<std::string>();
  return member->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace mbtq::base
