// The code lists the ledger takes from the session: the enterprise's tax authorities and its
// recognised stamp-duty items.
#pragma once

#include <string>
#include <vector>

namespace mbtq::ledger {

// The current enterprise's authority chain (OrgChain); its own authority alone when the chain
// is empty.
std::vector<std::string> SessionAuthorities();

// The 税目 the enterprise holds a periodic stamp-duty recognition for; the call refills
// jsStampItems as well.
std::vector<std::string> RecognizedStampItems();

}  // namespace mbtq::ledger
