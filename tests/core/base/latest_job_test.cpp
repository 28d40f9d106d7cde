/*
 * Tests LatestJob, which runs requested jobs one at a time. Each job returns a callback, and the
 * runner either hands it over by calling it or drops it. Gate holds the first job inside its run
 * so the test can queue more requests meanwhile. Record notes which jobs ran, on which threads,
 * how many ran at once, and which callbacks were called. A burst queued during a run costs one
 * more run of only the newest job. Cancel drops both the queued job and the running job's
 * hand-over, and a throwing job leaves the runner serving.
 */
#include "core/base/latest_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace mbtq::base {
namespace {

// A gate the first job waits at, so that the test decides what happens while it runs.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Arrive() {
    std::unique_lock lock(mutex_);
    // Arrival is flagged before blocking, so AwaitArrival returns only once the job is inside its
    // run.
    arrived_ = true;
    changed_.notify_all();
    // The predicate covers spurious wakeups and also the case where Open came first.
    changed_.wait(lock, [this] { return open_; });
  }
  void AwaitArrival() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return arrived_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool arrived_ = false;
};

// Records which jobs ran, on which threads, how many at once, and which were handed over.
struct Record {
  std::mutex mutex;
  std::vector<int> ran;
  std::vector<int> handed;
  std::set<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};

  LatestJob::Work Job(int number, Gate* gate = nullptr) {
    // The job returns the hand-over as a callback instead of doing it, so the runner decides
    // whether it is called.
    return [this, number, gate]() -> std::function<void()> {
      const int now = ++running;
      int most = most_at_once.load();
      // This raises most_at_once to now unless a bigger count is already stored. On failure
      // compare_exchange_weak reloads most and may fail spuriously, so it loops.
      while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
      }
      if (gate) gate->Arrive();
      {
        std::lock_guard lock(mutex);
        ran.push_back(number);
        threads.insert(std::this_thread::get_id());
      }
      --running;
      return [this, number] {
        std::lock_guard lock(mutex);
        handed.push_back(number);
      };
    };
  }
};

TEST(LatestJobTest, ABurstWhileOneRunsCostsOneMoreRunAndOnlyTheNewestIsHandedOver) {
  struct Case {
    int burst;  // jobs asked for while the first runs
    std::vector<int> ran;
    std::vector<int> handed;
  };
  // With a burst of 5, jobs 1 to 4 are replaced before they can start, so only 0 and 5 run. Job
  // 0's callback is not handed over, because a newer job followed it.
  const Case cases[] = {
      {0, {0}, {0}},
      {1, {0, 1}, {1}},
      {5, {0, 5}, {5}},
  };
  for (const Case& c : cases) {
    Record record;
    Gate gate;
    LatestJob jobs;
    jobs.Request(record.Job(0, &gate));
    gate.AwaitArrival();
    for (int i = 1; i <= c.burst; ++i) jobs.Request(record.Job(i));
    gate.Open();
    jobs.Wait();
    EXPECT_EQ(record.ran, c.ran) << c.burst;
    EXPECT_EQ(record.handed, c.handed) << c.burst;
    EXPECT_EQ(record.most_at_once.load(), 1) << c.burst;
    EXPECT_EQ(record.threads.size(), 1u) << c.burst;
  }
}

TEST(LatestJobTest, JobsAskedOneAfterTheOtherAreAllHandedOver) {
  Record record;
  LatestJob jobs;
  for (int i = 0; i < 3; ++i) {
    jobs.Request(record.Job(i));
    jobs.Wait();
  }
  EXPECT_EQ(record.ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(record.handed, (std::vector<int>{0, 1, 2}));
}

TEST(LatestJobTest, CancelDropsTheWaitingJobAndTheRunningOnesHandOver) {
  Record record;
  Gate gate;
  LatestJob jobs;
  jobs.Request(record.Job(0, &gate));
  gate.AwaitArrival();
  jobs.Request(record.Job(1));
  // Cancel comes while job 0 still waits at the gate, so job 1 never starts and job 0's finished
  // run hands nothing over.
  jobs.Cancel();
  gate.Open();
  jobs.Wait();
  EXPECT_EQ(record.ran, (std::vector<int>{0}));
  EXPECT_TRUE(record.handed.empty());
  // The runner serves again after a stop.
  jobs.Request(record.Job(2));
  jobs.Wait();
  EXPECT_EQ(record.handed, (std::vector<int>{2}));
}

TEST(LatestJobTest, AThrowingJobLeavesTheRunnerServing) {
  Record record;
  LatestJob jobs;
  // The job throws instead of returning a callback, and the next request must still run and hand
  // over.
  jobs.Request([]() -> std::function<void()> { throw std::runtime_error("no answer"); });
  jobs.Wait();
  jobs.Request(record.Job(1));
  jobs.Wait();
  EXPECT_EQ(record.handed, (std::vector<int>{1}));
}

}  // namespace
}  // namespace mbtq::base
