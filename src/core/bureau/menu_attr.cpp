/*
 * Answers GetMenuAttr by walking the session's function list along the opened entry's index path.
 * Four names are kept in the session's menu-attribute cache so repeated reads skip the walk. Only
 * a non-empty cached value is used, so a missing attribute is looked up again on every call.
 */
#include "core/bureau/menu_attr.h"

#include <charconv>
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/notice_target.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;

// The member of the cache that keeps `name`, or null.
std::string TMenuAttrCache::*CacheSlot(std::string_view name) {
  if (name == "sbxmdm") return &TMenuAttrCache::sbxmdm;
  if (name == "sbbddm") return &TMenuAttrCache::sbbddm;
  if (name == "sssq_q") return &TMenuAttrCache::sssq_q;
  if (name == "sssq_z") return &TMenuAttrCache::sssq_z;
  return nullptr;
}

bool ParseIndex(std::string_view token, size_t* index) {
  if (token.empty()) return false;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), *index);
  // The whole token must be decimal digits: "3x", "-1" or " 3" fail, and the caller then returns
  // empty.
  return ec == std::errc() && end == token.data() + token.size();
}

std::string ReadAttr(std::string_view name) {
  const auto* shared = Session().Shared();
  if (shared == nullptr) return {};
  // Only these names are read from the sub-entry list "sbbd". The others come from the top-level
  // entry even when the path has a second index.
  const bool into_sub = name == "sbbddm" || name == "ljdz" || name == "tbzt";
  const Json* element = &shared->jsFunctions;
  const auto tokens = base::SplitText(Session().MenuIndex(), "_");
  for (size_t i = 0; i < tokens.size(); ++i) {
    size_t index = 0;
    if (!ParseIndex(tokens[i], &index)) return {};
    if (!element->is_array() || index >= element->size()) return {};
    element = &(*element)[index];
    if (i == 0 && !into_sub) break;
    if (i == 0) {
      // For path "3_1" and a sub-entry name, the walk goes to entry 3, then its "sbbd" array, then
      // element 1. The nested GetMenuAttr("sbxmdm") reads the top entry only, so it does not lead
      // back into this walk.
      const auto sub = element->find("sbbd");
      // A yearly related-party report keeps its form code on the entry itself.
      if (sub == element->end() || !sub->is_array() || sub->empty() ||
          GetMenuAttr("sbxmdm") == "ndywwl")
        break;
      element = &*sub;
    }
  }
  // No token was walked, so no entry was chosen.
  if (element == &shared->jsFunctions) return {};
  return base::MemberText(*element, name);
}

}  // namespace

std::string GetMenuAttr(std::string_view name) {
  const auto slot = CacheSlot(name);
  if (slot != nullptr && !(Session().MenuAttrs().*slot).empty()) return Session().MenuAttrs().*slot;
  std::string value;
  try {
    value = ReadAttr(name);
    if (slot != nullptr) {
      // The cache is replaced as a whole through the session, not written in place.
      TMenuAttrCache cache = Session().MenuAttrs();
      cache.*slot = value;
      Session().SetMenuAttrs(std::move(cache));
    }
    if (Session().Flags().DebugRun) {
      base::LogDebug("==============req: " + std::string(name) + " info: " + value);
      if (value.empty()) base::ShowMsg(nullptr, "未找到信息：" + std::string(name));
    }
  } catch (const std::exception& e) {
    // On an exception the value is returned as far as it got; it is empty when the read itself
    // threw.
    base::ReportError(e.what());
    base::Ui().Notify(
        AppWindowRef(), base::NoticeCode::kShowText,
        "读取功能信息出错，系统内部异常，请联系客服热线" + std::string(base::kHotline) + "！");
  }
  return value;
}

}  // namespace mbtq::bureau
