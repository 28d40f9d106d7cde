// The filing quarter the ledger proposes: the current calendar quarter, or the one just ended
// in the first month of a quarter.
#pragma once

#include <string>

#include "core/base/date_text.h"

namespace mbtq::ledger {

struct QuarterRange {
  std::string start;  // "yyyy-mm-dd"
  std::string end;
};

QuarterRange ComputeDefaultQuarter(const base::CivilDate& today);

}  // namespace mbtq::ledger
