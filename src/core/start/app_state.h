// Process-wide start-up state and the shared objects that data initialisation creates and the
// end sequence frees.
#pragma once

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/regex.h"
#include "core/base/text_macro.h"

namespace mbtq::start {

using Json = nlohmann::ordered_json;

// True when a debugger (a tracer) is attached to this process.
bool DebuggerAttached();

struct StartFlags {
  std::atomic<bool> DebugRun{false};
  std::atomic<bool> EnvCheckPassed{false};
  std::atomic<bool> bDataReady{false};
  std::atomic<bool> terminating{false};
  // Off while the environment check shows a message box of its own.
  std::atomic<bool> wait_display{true};
};
StartFlags& Flags();

// A string list of "name=value" lines, as the work windows share them.
using StringList = std::vector<std::string>;

struct SharedObjects {
  Json jsModules;
  Json jsScratch;
  Json jsFunctions;
  Json jsEnvSources;
  Json jsBureauAnswer;
  Json jsTaxPlaces;
  Json jsChosenSources;
  Json jsTaxTypes;
  Json jsDetailCache;
  std::unique_ptr<Json> jsStampItems;  // made on first use
  std::unique_ptr<base::RegexEngine> RegexEngine;
  std::unique_ptr<base::MacroEngine> MacroEngine;
  std::unique_ptr<StringList> slColumnMap;
  std::unique_ptr<StringList> slShared;
  std::unique_ptr<StringList> slLedger;  // made by the stamp-duty ledger on first use
};

// Null before data initialisation and after the end sequence.
SharedObjects* Shared();
void CreateSharedObjects();
// Frees the documents first, then the engines and lists, as the end sequence requires.
void FreeSharedObjects();

}  // namespace mbtq::start
