#include "core/net/worker.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "core/base/log.h"
#include "core/base/ui_port.h"

namespace mbtq::net {

bool RunOnWorker(const std::function<void()>& job) {
  try {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      job();
      done = true;
    });
    base::UiPort& ui = base::Ui();
    if (ui.IsMainThread()) {
      // Every exchange has its own timeouts, so the loop ends; the window stays responsive.
      while (!ui.PumpUntil([&] { return done.load(); }, std::chrono::milliseconds(200))) {
      }
    }
    worker.join();
    return true;
  } catch (const std::exception& e) {
    base::ReportError(std::string("cannot run the request thread: ") + e.what());
    return false;
  }
}

}  // namespace mbtq::net
