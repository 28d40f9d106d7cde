// Environmental-tax source rows: the bureau's answer turned into rows keyed by the captions
// of the saved workbooks, code/name display values and the comparison of a saved row.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json_fwd.h"

namespace mbtq::bureau {

// The key=caption pairs, in the order the captions are set.
extern const char kEnvSourceMap[];

struct Trd_modeInfo {
  std::string sbxmdm;
  std::string sbbddm;
};

// Fills jsEnvSources from jsBureauAnswer's resultObj.resMap.sylb (an array only for the
// environmental-tax items).
void BuildEnvTaxSourceRows(const Trd_modeInfo& mode);

// object[key], or with its "_zh" name for environmental-tax entries ("code|name" on append).
std::string CodeDisplayValue(const base::Json& object, std::string_view key, bool append);

// 99 when jsEnvSources holds the row's "唯一编号" with all members equal, -1 when it differs
// (`difference` gets the differing members), 0 when the row is not there.
int CompareEnvRow(std::string_view row_text, std::string* difference);

}  // namespace mbtq::bureau
