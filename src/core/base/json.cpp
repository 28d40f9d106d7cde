/*
 * Parses JSON from outside with a nesting limit, and reads single members of an object without
 * throwing.
 */
#include "core/base/json.h"

#include "core/base/json_text.h"

namespace mbtq::base {

Json ParseOutsideJson(std::string_view text, bool* too_deep) {
  // The parser itself keeps its own stack, so it can see the depth without recursing.
  bool deep = false;
  // Once too deep, the callback returns false from then on. The result is replaced by a discarded
  // value below, so no partial document is returned.
  Json::parser_callback_t check = [&deep](int depth, Json::parse_event_t event, Json&) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (depth >= kMaxOutsideJsonDepth) deep = true;
    }
    return !deep;
  };
  Json parsed = Json::parse(text, check, false);
  if (too_deep) *too_deep = deep;
  if (deep) return Json(Json::value_t::discarded);
  return parsed;
}

const Json* MemberOf(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string MemberText(const Json& object, std::string_view name) {
  const Json* member = MemberOf(object, name);
  if (!member || member->is_null()) return {};
  if (member->is_string()) return member->get<std::string>();
  // Non-strings are written out as JSON, so 12 gives "12" and true gives "true".
  return CompactText(*member);
}

}  // namespace mbtq::base
