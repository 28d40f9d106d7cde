// The identity checks of the withholding and entrusted-collection sheets, and the shared
// pattern engine the rules match with. The checks only warn: they give the message to show.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"
#include "core/base/regex.h"

namespace mbtq::workbook {

// How an organisation code ("101") is matched: the whole text nine letters or digits, or nine
// letters or digits in a row anywhere in it.
enum class OrgCodeMatch { kWhole, kContains };

// The message for an identity number of the given identity type code; "" when it passes.
// "201" is a resident identity number, "101" an organisation code; other types pass.
std::string IdentityMessage(std::string_view type, std::string_view number, OrgCodeMatch org,
                            const base::CivilDate& today);

// The process's pattern engine (UTF-8 patterns, ASCII \d), or one of this thread's own
// before the shared objects exist.
base::RegexEngine& RuleRegex();

// True when `pattern` matches `text`; an invalid pattern is logged and counts as no match.
bool RuleMatches(std::string_view pattern, std::string_view text);

}  // namespace mbtq::workbook
