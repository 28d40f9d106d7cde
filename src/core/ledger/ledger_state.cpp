/*
 * Matches a 税目 code exactly against the recognised list, and resets by assigning a default-built
 * state.
 */
#include "core/ledger/ledger_state.h"

#include <algorithm>

namespace mbtq::ledger {

bool LedgerState::IsRecognized(std::string_view zspm_dm) const {
  return std::find(RecognizedItems.begin(), RecognizedItems.end(), zspm_dm) !=
         RecognizedItems.end();
}

void LedgerState::Reset() { *this = LedgerState{}; }

}  // namespace mbtq::ledger
