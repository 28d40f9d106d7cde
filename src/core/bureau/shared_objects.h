// The documents, engines and lists the work windows share through the session, made by the
// data initialisation and freed by the end sequence.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/regex.h"
#include "core/base/text_macro.h"

namespace mbtq::bureau {

// A string list of "name=value" lines, as the work windows share them.
using StringList = std::vector<std::string>;

struct SharedObjects {
  base::Json jsModules;
  base::Json jsFunctions;
  base::Json jsEnvSources;
  base::Json jsBureauAnswer;
  base::Json jsTaxPlaces;
  base::Json jsChosenSources;
  base::Json jsTaxTypes;
  base::Json jsDetailCache;
  base::Json jsCodeTrees;  // the pickers' code trees and street rows, read once per run
  std::unique_ptr<base::Json> jsStampItems;  // made on first use
  std::unique_ptr<base::RegexEngine> RegexEngine;
  std::unique_ptr<base::MacroEngine> MacroEngine;
  std::unique_ptr<StringList> slColumnMap;
  std::unique_ptr<StringList> slShared;
  std::unique_ptr<StringList> slLedger;  // made by the stamp-duty ledger on first use
};

}  // namespace mbtq::bureau
