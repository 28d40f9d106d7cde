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

LedgerState& Ledger() {
  static LedgerState state;
  return state;
}

std::vector<std::string> CodesOfQuotedList(std::string_view list) {
  std::vector<std::string> codes;
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ',' || list[i] == ' ')) ++i;
    if (i >= list.size()) break;
    std::string code;
    if (list[i] == '\'') {
      ++i;
      while (i < list.size()) {
        if (list[i] == '\'') {
          if (i + 1 < list.size() && list[i + 1] == '\'') {
            code += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        code += list[i++];
      }
      while (i < list.size() && list[i] != ',') ++i;
    } else {
      while (i < list.size() && list[i] != ',') code += list[i++];
      code = base::Trim(code);
    }
    if (!code.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace mbtq::ledger
