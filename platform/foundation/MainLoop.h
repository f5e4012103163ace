#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/Clock.h"

namespace corvane::foundation {

class Timer;

// The process's one main run loop and its main queue. Everything a screen, provider or
// handler does runs here. async()/asyncAfter() may be called from any thread; the work
// always runs later on the main loop, never inside the call.
//
// Programs call run() on the main thread with the real clock. Tests install a virtual clock
// with useVirtualClock() and drive time with advance() and runUntilIdle(); nothing sleeps.
class MainLoop {
 public:
  using Work = std::function<void()>;

  // The process-wide loop. The thread that first calls main() is the main thread.
  static MainLoop& main();

  // Queue work to run on the next turn. Thread-safe.
  void async(Work work);
  // Queue work to run once `seconds` have passed on the loop's clock. Thread-safe.
  void asyncAfter(double seconds, Work work);

  // Runs the loop until quit() (real clock: waits for work; virtual clock: returns when idle).
  void run();
  // Asks run() to return after the current item. Thread-safe.
  void quit();

  // Tests: run everything that is due now, including work that it queues, until nothing due
  // remains. Returns the number of items run.
  std::size_t runUntilIdle();
  // Tests (virtual clock only): move time forward by `seconds`, running every item and timer
  // that falls due on the way, in time order, each at its own instant.
  void advance(double seconds);
  // Runs due work and waits on the real clock until `seconds` passed (programs, smoke tests).
  void runFor(double seconds);

  const Clock& clock() const { return *clock_; }
  double now() const { return clock_->now(); }
  // Installs a fresh virtual clock at `startSeconds` and drops all pending work.
  VirtualClock& useVirtualClock(double startSeconds = 1'700'000'000.0);
  // Installs the real clock and drops all pending work.
  void useRealClock();
  // Drops all pending work and timers (between tests).
  void reset();

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // Number of items waiting (tests).
  std::size_t pendingCount() const;

 private:
  friend class Timer;
  MainLoop();
  struct Item {
    Work work;
  };
  // Takes the earliest item due at or before `limit`; false when none.
  bool takeDue(double limit, Work& out);
  bool hasWork(double limit) const;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<std::pair<double, std::uint64_t>, Work> queue_;  // (due time, sequence)
  std::uint64_t sequence_ = 0;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  bool quit_ = false;
  std::uint64_t generation_ = 0;  // bumped by reset(); stale timers stop rescheduling
  std::thread::id mainThread_;
};

// A main-loop timer. A scheduled timer is held by the loop, and so keeps whatever its action
// captures alive, until it is invalidated (a one-shot timer invalidates itself after firing).
// Create, fire and invalidate on the main thread only.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Action = std::function<void(Timer&)>;

  static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, Action action);

  void invalidate();
  bool isValid() const { return valid_; }
  double intervalSeconds() const { return interval_; }
  bool repeats() const { return repeats_; }
  // Runs the action now, out of schedule (as the phone's fire()).
  void fire();

  // Number of timers currently valid in this process (tests).
  static std::size_t liveCount();

 private:
  Timer(double interval, bool repeats, Action action);
  void schedule(std::uint64_t generation);

  double interval_;
  bool repeats_;
  bool valid_ = true;
  Action action_;
  std::shared_ptr<Timer> self_;  // the loop's hold, dropped on invalidate
};

}  // namespace corvane::foundation
