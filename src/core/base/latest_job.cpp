#include "core/base/latest_job.h"

#include <exception>
#include <string>

#include "core/base/log.h"

namespace mbtq::base {

LatestJob::~LatestJob() { Stop(); }

void LatestJob::Request(Work work) {
  std::lock_guard lock(mutex_);
  ++requested_;
  if (running_) {
    waiting_ = std::move(work);  // the running thread takes it next
    return;
  }
  // The last thread has left its loop; only its end is left to wait for.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  try {
    thread_ = std::thread(&LatestJob::Loop, this, std::move(work), requested_);
  } catch (...) {
    running_ = false;
    throw;
  }
}

void LatestJob::Loop(Work work, std::uint64_t ticket) {
  for (;;) {
    std::function<void()> hand_over;
    try {
      hand_over = work();
    } catch (const std::exception& e) {
      ReportError(e.what());
    }
    bool newest = false;
    {
      std::lock_guard lock(mutex_);
      newest = ticket == requested_;  // else a newer job waits, or the jobs were cancelled
    }
    try {
      if (newest && hand_over) hand_over();
    } catch (const std::exception& e) {
      ReportError(e.what());
    }
    std::lock_guard lock(mutex_);
    if (!waiting_) {
      running_ = false;
      idle_.notify_all();
      return;
    }
    work = std::move(waiting_);
    waiting_ = nullptr;
    ticket = requested_;
  }
}

void LatestJob::JoinWhenIdle(std::unique_lock<std::mutex>& lock) {
  idle_.wait(lock, [this] { return !running_; });
  std::thread done = std::move(thread_);
  lock.unlock();
  if (done.joinable()) done.join();
}

void LatestJob::Wait() {
  std::unique_lock lock(mutex_);
  JoinWhenIdle(lock);
}

void LatestJob::Cancel() {
  std::lock_guard lock(mutex_);
  waiting_ = nullptr;
  ++requested_;
}

void LatestJob::Stop() {
  Cancel();
  Wait();
}

}  // namespace mbtq::base
