#include "core/ledger/session_codes.h"

#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/stamp_items.h"

namespace mbtq::ledger {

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

std::vector<std::string> SessionAuthorities() {
  const bureau::ClientSession& session = bureau::Session();
  std::vector<std::string> chain = CodesOfQuotedList(session.OrgChain());
  if (chain.empty() && !session.Enterprise().swjgdm.empty())
    chain.push_back(session.Enterprise().swjgdm);
  return chain;
}

std::vector<std::string> RecognizedStampItems() {
  return CodesOfQuotedList(bureau::BuildStampItems("yhslfsycj"));
}

}  // namespace mbtq::ledger
