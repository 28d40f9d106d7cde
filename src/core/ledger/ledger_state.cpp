#include "core/ledger/ledger_state.h"

#include <algorithm>

#include "core/base/text_utils.h"

namespace mbtq::ledger {

bool LedgerState::IsRecognized(std::string_view zspm_dm) const {
  return std::find(RecognizedItems.begin(), RecognizedItems.end(), zspm_dm) !=
         RecognizedItems.end();
}

std::string LedgerState::RecognizedText() const {
  std::vector<std::string> quoted;
  for (const std::string& code : RecognizedItems)
    quoted.push_back("'" + base::ReplaceAll(code, "'", "''") + "'");
  return base::JoinText(quoted, ",");
}

void LedgerState::Reset() { *this = LedgerState{}; }

}  // namespace mbtq::ledger
