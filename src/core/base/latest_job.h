// Jobs run one at a time on one background thread. A job asked for while another runs waits
// in the one free place, replacing any job waiting there, so a burst of requests costs one
// more run and one thread; only the newest job's outcome is handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace mbtq::base {

class LatestJob {
 public:
  // Runs on the background thread and gives the hand-over, which runs there too, and only
  // when no newer job was asked for meanwhile.
  using Work = std::function<std::function<void()>()>;

  LatestJob() = default;
  LatestJob(const LatestJob&) = delete;
  LatestJob& operator=(const LatestJob&) = delete;
  ~LatestJob();

  // Throws std::system_error when no thread can be started.
  void Request(Work work);
  // Returns when no job runs or waits.
  void Wait();
  // Drops the waiting job and the running job's hand-over without waiting.
  void Cancel();
  // Cancel, then Wait.
  void Stop();

 private:
  void Loop(Work work, std::uint64_t ticket);
  void JoinWhenIdle(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable idle_;
  std::thread thread_;
  Work waiting_;
  bool running_ = false;
  std::uint64_t requested_ = 0;
};

}  // namespace mbtq::base
