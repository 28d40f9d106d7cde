// The code lists the ledger takes from the session as plain codes: the enterprise's tax
// authorities and its recognised stamp-duty items. The session hands them over as quoted SQL
// lists; this is the one place that unquotes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::ledger {

// The codes of a list of SQL string literals such as "'a','b'"; a plain code (no quotes)
// stands for itself. Empty parts are dropped.
std::vector<std::string> CodesOfQuotedList(std::string_view list);

// The current enterprise's authority chain (OrgChain) as codes; its own authority alone when
// the chain is empty.
std::vector<std::string> SessionAuthorities();

// The 税目 the enterprise holds a periodic stamp-duty recognition for; the call refills
// jsStampItems as well.
std::vector<std::string> RecognizedStampItems();

}  // namespace mbtq::ledger
