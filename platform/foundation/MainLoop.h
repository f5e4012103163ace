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
class MainLoop;

// Work of the process that runs outside the main loop and reports back through the main queue:
// a network transfer, later a call to another process or a sound buffer being played. While
// one is in flight, a loop on a virtual clock does not move time (see MainLoop). Taken on the
// main thread with MainLoop::beginOutsideWork() before the work starts; let go, from any
// thread, once the result is posted to the main queue (end() or destruction). Move-only.
class OutsideWork {
 public:
  OutsideWork() = default;  // holds nothing
  OutsideWork(OutsideWork&& other) noexcept : loop_(std::exchange(other.loop_, nullptr)) {}
  OutsideWork& operator=(OutsideWork&& other) noexcept;
  ~OutsideWork() { end(); }

  // Marks the work as come back; later calls do nothing.
  void end();
  bool inFlight() const { return loop_ != nullptr; }

 private:
  friend class MainLoop;
  explicit OutsideWork(MainLoop* loop) : loop_(loop) {}
  MainLoop* loop_ = nullptr;
};

// The process's one main run loop and its main queue. Everything a screen, provider or
// handler does runs here. async()/asyncAfter() may be called from any thread; the work
// always runs later on the main loop, never inside the call.
//
// Programs call run() on the main thread with the real clock. Tests install a virtual clock
// with useVirtualClock() and drive time with advance() and runUntilIdle(); nothing sleeps.
//
// On a virtual clock, time moves only when the process has nothing left to do now: nothing due
// on the main queue and no outside work in flight (OutsideWork). Until a transfer's answer has
// been posted, runUntilIdle(), advance() and run() wait for it on the real clock, so the answer
// lands at the virtual instant the transfer started, as if the network took no time.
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
  // Asks run() to return after the current item. Thread-safe. A quit asked for before run()
  // starts is forgotten as it starts: use quitOnNextTurn() there.
  void quit();
  // Queues a quit(), so that it holds whether or not the loop runs yet. Thread-safe.
  void quitOnNextTurn();

  // Runs everything that is due now, including work that it queues, until nothing due
  // remains; on a virtual clock also until no outside work is in flight. Returns the number of
  // items run.
  std::size_t runUntilIdle();
  // Tests (virtual clock only): move time forward by `seconds`, running every item and timer
  // that falls due on the way, in time order, each at its own instant.
  void advance(double seconds);
  // Runs due work until `seconds` have passed on the loop's clock (programs, smoke tests): on
  // the real clock it waits for them, on a virtual clock it advances.
  void runFor(double seconds);

  // Holds the calling thread for `seconds` on the loop's clock and runs nothing meanwhile
  // (a launch screen that stays up): the real clock sleeps; a virtual clock moves forward at
  // once, after the outside work in flight has come back. Work that falls due meanwhile runs
  // on the loop's next turn.
  void hold(double seconds);
  // Tests: called on the holding thread with the length of every hold, before it starts.
  // Empty removes the observer.
  void setHoldObserver(std::function<void(double seconds)> observer);
  // Benchmarks: called on the main thread after every item the loop runs, with how long the
  // item took on the steady clock (real seconds, whatever clock the loop keeps): the frames a
  // window could not draw. Empty removes the observer.
  void setItemObserver(std::function<void(double seconds)> observer);

  // Takes note of outside work that is about to start (see OutsideWork). Thread-safe.
  OutsideWork beginOutsideWork();
  // Outside work in flight now.
  std::size_t outsideWorkCount() const;

  const Clock& clock() const { return *clock_; }
  double now() const { return clock_->now(); }
  // Installs a fresh virtual clock at `startSeconds` and drops all pending work.
  VirtualClock& useVirtualClock(double startSeconds = 1'700'000'000.0);
  // Installs the real clock and drops all pending work.
  void useRealClock();
  // Drops all pending work and timers and the hold and item observers (between tests).
  void reset();

  bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // Number of items waiting (tests).
  std::size_t pendingCount() const;

 private:
  friend class Timer;
  friend class OutsideWork;
  MainLoop();
  struct Item {
    Work work;
  };
  // Takes the earliest item due at or before `limit`; false when none.
  bool takeDue(double limit, Work& out);
  bool hasWork(double limit) const;
  // Runs what is due now; the number of items run.
  std::size_t drain();
  // Virtual clock: waits until no outside work is in flight or work falls due on the main
  // queue. True when work is due.
  bool waitForOutsideWork();
  void endOutsideWork();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<std::pair<double, std::uint64_t>, Work> queue_;  // (due time, sequence)
  std::uint64_t sequence_ = 0;
  std::unique_ptr<Clock> clock_;
  VirtualClock* virtual_ = nullptr;
  bool quit_ = false;
  std::size_t outsideWork_ = 0;
  std::function<void(double)> holdObserver_;  // main thread
  std::function<void(double)> itemObserver_;  // main thread
  std::uint64_t generation_ = 0;              // bumped by reset(); stale timers stop rescheduling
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
