/*
 * Keeps the process-wide start flags and the single shared-object set. CreateSharedObjects builds
 * the engines and lists before publishing them in g_shared, and Shared returns the raw pointer.
 * FreeSharedObjects empties the documents, then releases the engines and lists, and finally the
 * set itself.
 */
#include "core/start/app_state.h"

#include <fstream>
#include <string>

namespace mbtq::start {
namespace {
std::unique_ptr<SharedObjects> g_shared;
}

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) {
      // The field value starts after the ten characters of "TracerPid:"; a nonzero value is the id
      // of the tracing process.
      return std::stoi(line.substr(10)) != 0;
    }
  }
  return false;
}

StartFlags& Flags() {
  static StartFlags flags;
  return flags;
}

SharedObjects* Shared() { return g_shared.get(); }

void CreateSharedObjects() {
  auto shared = std::make_unique<SharedObjects>();
  shared->RegexEngine = std::make_unique<base::RegexEngine>();
  shared->MacroEngine = std::make_unique<base::MacroEngine>();
  shared->slColumnMap = std::make_unique<StringList>();
  shared->slShared = std::make_unique<StringList>();
  g_shared = std::move(shared);
}

void FreeSharedObjects() {
  // Calling it twice, or before creation, does nothing.
  if (!g_shared) return;
  SharedObjects& s = *g_shared;
  for (Json* doc : {&s.jsModules, &s.jsScratch, &s.jsFunctions, &s.jsEnvSources, &s.jsBureauAnswer,
                    &s.jsTaxPlaces, &s.jsChosenSources, &s.jsTaxTypes, &s.jsDetailCache}) {
    *doc = Json();
  }
  s.jsStampItems.reset();
  try {
    s.RegexEngine.reset();
  } catch (...) {
    // A failure while freeing the pattern cache must not stop the end sequence.
  }
  s.MacroEngine.reset();
  s.slColumnMap.reset();
  s.slShared.reset();
  s.slLedger.reset();
  g_shared.reset();
}

}  // namespace mbtq::start
