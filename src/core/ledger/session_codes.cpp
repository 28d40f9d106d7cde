/*
 * Reads code lists from the client session: the authority chain, with the enterprise's own
 * authority as fallback, and the stamp items BuildStampItems returns.
 */
#include "core/ledger/session_codes.h"

#include "core/bureau/session.h"
#include "core/bureau/stamp_items.h"

namespace mbtq::ledger {

std::vector<std::string> SessionAuthorities() {
  const bureau::ClientSession& session = bureau::Session();
  std::vector<std::string> chain = session.OrgChain();
  // An empty chain together with an empty enterprise authority comes back empty.
  if (chain.empty() && !session.Enterprise().swjgdm.empty())
    chain.push_back(session.Enterprise().swjgdm);
  return chain;
}

std::vector<std::string> RecognizedStampItems() { return bureau::BuildStampItems("yhslfsycj"); }

}  // namespace mbtq::ledger
