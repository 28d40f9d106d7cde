/*
 * Checks identity numbers by type code and returns a warning text, or an empty string when the
 * number passes. Pattern matching goes through RuleRegex, which uses the session's shared engine
 * when one exists and otherwise a per-thread fallback.
 */
#include "core/workbook/rules/identity_rule.h"

#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/rules/resident_id.h"

namespace mbtq::workbook {

base::RegexEngine& RuleRegex() {
  // A thread_local fallback gives each thread its own engine until the shared objects provide one.
  if (auto* shared = bureau::Session().Shared(); shared && shared->RegexEngine)
    return *shared->RegexEngine;
  thread_local base::RegexEngine local;
  return local;
}

bool RuleMatches(std::string_view pattern, std::string_view text) {
  std::string error;
  const bool matched = RuleRegex().Matches(pattern, text, &error);
  if (!error.empty()) base::LogError("pattern " + std::string(pattern) + ": " + error);
  return matched;
}

std::string IdentityMessage(std::string_view type, std::string_view number, OrgCodeMatch org,
                            const base::CivilDate& today) {
  if (type == "201")
    return ValidResidentId(number, today) ? std::string() : "请输入正确的18位身份证号！";
  if (type == "101") {
    // The kWhole pattern is anchored and kContains is not, so the ten-character "ABC123456X" fails
    // kWhole but passes kContains.
    const char* pattern = org == OrgCodeMatch::kWhole ? "^[A-Za-z0-9]{9}$" : "[A-Za-z0-9]{9}";
    return RuleMatches(pattern, number) ? std::string() : "请输入正确的9位组织机构代码！";
  }
  return {};
}

}  // namespace mbtq::workbook
