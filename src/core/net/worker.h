// Runs one exchange on a worker thread while the calling thread keeps its events flowing
// (the main thread pumps through UiPort; any other thread simply waits).
#pragma once

#include <functional>

namespace mbtq::net {

// Runs `job` on a new thread and waits for it to end. False when the thread could not be
// started or awaited; `job` has then not run, or its result is lost.
bool RunOnWorker(const std::function<void()>& job);

}  // namespace mbtq::net
