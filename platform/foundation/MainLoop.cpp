/*
 * Runs the main queue. Work posted from any thread goes into a multimap keyed by due time and
 * sequence number, so items due at the same time run in posting order. drain() takes due items one
 * at a time under the mutex and runs each with the mutex released. On a virtual clock,
 * runUntilIdle(), advance() and run() move time only after outside work has come back, jumping
 * from one due time to the next. Timers reschedule themselves through asyncAfter() and stop once
 * invalidated or once reset() bumps the generation.
 */
#include "platform/foundation/MainLoop.h"

#include <atomic>
#include <chrono>

#include "platform/base/Check.h"

namespace corvane::foundation {

namespace {
// Incremented by Timer::scheduled() and decremented once per timer by invalidate(), so it counts
// the valid timers.
std::atomic<std::size_t> gLiveTimers{0};
}

MainLoop& MainLoop::main() {
  static MainLoop* loop = new MainLoop();  // never destroyed: workers may post during exit
  return *loop;
}

MainLoop::MainLoop()
    : clock_(std::make_unique<RealClock>()), mainThread_(std::this_thread::get_id()) {}

void MainLoop::async(Work work) {
  asyncAfter(0.0, std::move(work));
}

void MainLoop::asyncAfter(double seconds, Work work) {
  {
    std::lock_guard lock(mutex_);
    // A zero or negative delay is due now. The sequence number orders equal due times: two async()
    // calls at t=5 become keys (5,7) and (5,8).
    double due = clock_->now() + (seconds > 0 ? seconds : 0.0);
    queue_.emplace(std::make_pair(due, sequence_++), std::move(work));
  }
  // Notified after the lock is released; this wakes run() or runFor() so that a newly earlier item
  // shortens their wait.
  wake_.notify_all();
}

bool MainLoop::takeDue(double limit, Work& out) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  auto first = queue_.begin();
  // The map is ordered by (due, sequence), so if the first item is not due, no item is.
  if (first->first.first > limit) return false;
  out = std::move(first->second);
  queue_.erase(first);
  return true;
}

bool MainLoop::hasWork(double limit) const {
  // Reads queue_ without locking; every caller already holds mutex_, including the
  // condition-variable predicates.
  return !queue_.empty() && queue_.begin()->first.first <= limit;
}

std::size_t MainLoop::drain() {
  std::size_t count = 0;
  Work work;
  // The clock is read again before each item, so work an item posts with no delay runs in this
  // same drain.
  while (takeDue(clock_->now(), work)) {
    if (itemObserver_) {
      const auto start = std::chrono::steady_clock::now();
      work();
      // Dropping the finished work releases its captures now, so the observer's timing includes
      // their destruction.
      work = nullptr;
      itemObserver_(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } else {
      work();
      work = nullptr;
    }
    ++count;
  }
  return count;
}

bool MainLoop::waitForOutsideWork() {
  std::unique_lock lock(mutex_);
  // Returns once outside work reaches zero or something falls due; a transfer posting its answer
  // wakes this wait through asyncAfter's notify.
  wake_.wait(lock, [&] { return outsideWork_ == 0 || hasWork(clock_->now()); });
  return hasWork(clock_->now());
}

std::size_t MainLoop::runUntilIdle() {
  std::size_t count = drain();
  // On the real clock nothing waits for outside work, so one drain is all.
  if (!virtual_) return count;
  while (waitForOutsideWork()) count += drain();
  return count;
}

void MainLoop::advance(double seconds) {
  CORVANE_CHECK(virtual_, "advance() moves a virtual clock only");
  // The target is fixed before anything runs, so items posted on the way do not move it.
  const double target = virtual_->now() + seconds;
  runUntilIdle();
  for (;;) {
    double next;
    {
      std::lock_guard lock(mutex_);
      // Items are visited in due order, and the clock is set to each one's own instant before it
      // runs.
      if (queue_.empty() || queue_.begin()->first.first > target) break;
      next = queue_.begin()->first.first;
    }
    // An item already overdue leaves the clock where it is; time never moves backward.
    if (next > virtual_->now()) virtual_->set(next);
    runUntilIdle();
  }
  if (target > virtual_->now()) virtual_->set(target);
  runUntilIdle();
}

void MainLoop::hold(double seconds) {
  if (holdObserver_) holdObserver_(seconds);
  // The observer also hears holds of zero or negative length.
  if (seconds <= 0) return;
  if (!virtual_) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return;
  }
  {
    std::unique_lock lock(mutex_);
    // Time cannot jump while a transfer is in flight, or its answer would land after the hold
    // instead of at the instant it began.
    wake_.wait(lock, [&] { return outsideWork_ == 0; });
  }
  virtual_->set(virtual_->now() + seconds);
}

void MainLoop::setHoldObserver(std::function<void(double seconds)> observer) {
  holdObserver_ = std::move(observer);
}

void MainLoop::setItemObserver(std::function<void(double seconds)> observer) {
  itemObserver_ = std::move(observer);
}

OutsideWork MainLoop::beginOutsideWork() {
  std::lock_guard lock(mutex_);
  ++outsideWork_;
  return OutsideWork(this);
}

std::size_t MainLoop::outsideWorkCount() const {
  std::lock_guard lock(mutex_);
  return outsideWork_;
}

void MainLoop::endOutsideWork() {
  {
    std::lock_guard lock(mutex_);
    CORVANE_CHECK(outsideWork_ > 0, "outside work ended more often than it began");
    --outsideWork_;
  }
  wake_.notify_all();
}

OutsideWork& OutsideWork::operator=(OutsideWork&& other) noexcept {
  if (this != &other) {
    // Releases whatever this object held before it takes over the other's loop.
    end();
    loop_ = std::exchange(other.loop_, nullptr);
  }
  return *this;
}

void OutsideWork::end() {
  if (auto* loop = std::exchange(loop_, nullptr)) loop->endOutsideWork();
}

void MainLoop::run() {
  {
    std::lock_guard lock(mutex_);
    quit_ = false;
  }
  for (;;) {
    runUntilIdle();
    std::unique_lock lock(mutex_);
    // Checked after runUntilIdle(), so a quit() called by an item ends the loop once the due work
    // is done.
    if (quit_) return;
    if (virtual_) {
      // Outside work has come back (runUntilIdle waited for it), so nothing can arrive from
      // elsewhere: jump to the next item, or stop.
      if (queue_.empty()) return;
      double next = queue_.begin()->first.first;
      lock.unlock();
      virtual_->set(next);
      continue;
    }
    if (queue_.empty()) {
      // Sleeps until something is posted or quit() is called; a post that is due later then goes
      // to the timed wait on the next pass.
      wake_.wait(lock, [&] { return quit_ || !queue_.empty(); });
    } else {
      double wait = queue_.begin()->first.first - clock_->now();
      if (wait > 0) {
        wake_.wait_for(lock, std::chrono::duration<double>(wait),
                       [&] { return quit_ || hasWork(clock_->now()); });
      }
    }
  }
}

void MainLoop::runFor(double seconds) {
  const double end = clock_->now() + seconds;
  if (virtual_) {
    advance(seconds);
    return;
  }
  for (;;) {
    drain();
    std::unique_lock lock(mutex_);
    if (quit_) {
      // The quit is used up here, unlike run(), which leaves quit_ set when it returns.
      quit_ = false;
      return;
    }
    double nowSeconds = clock_->now();
    if (nowSeconds >= end) return;
    double until = end;
    // Waits until the end or the first due item, whichever comes sooner: with the end at 10, the
    // next item at 4 and now 3, it waits 1 second.
    if (!queue_.empty()) until = std::min(until, queue_.begin()->first.first);
    if (until > nowSeconds) {
      wake_.wait_for(lock, std::chrono::duration<double>(until - nowSeconds),
                     [&] { return quit_ || hasWork(clock_->now()); });
    }
  }
}

void MainLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

void MainLoop::quitOnNextTurn() {
  // A quit posted as work survives run() clearing quit_ as it starts.
  async([this] { quit(); });
}

VirtualClock& MainLoop::useVirtualClock(double startSeconds) {
  // Pending work keyed to the old clock's times is dropped before the new clock is installed.
  reset();
  auto clock = std::make_unique<VirtualClock>(startSeconds);
  std::lock_guard lock(mutex_);
  virtual_ = clock.get();
  clock_ = std::move(clock);
  mainThread_ = std::this_thread::get_id();
  return *virtual_;
}

void MainLoop::useRealClock() {
  reset();
  std::lock_guard lock(mutex_);
  virtual_ = nullptr;
  clock_ = std::make_unique<RealClock>();
  mainThread_ = std::this_thread::get_id();
}

void MainLoop::reset() {
  // Filled under the lock and destroyed when the function returns.
  std::multimap<std::pair<double, std::uint64_t>, Work> dropped;
  holdObserver_ = nullptr;
  itemObserver_ = nullptr;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    // Timer closures compare this with the generation they captured, so one scheduled before the
    // reset returns without firing or rescheduling.
    ++generation_;
    quit_ = false;
  }
  // Work is destroyed outside the lock: a capture's destructor may post again.
}

std::size_t MainLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// --- Timer ---

Timer::Timer(double interval, bool repeats, Action action)
    : interval_(interval > 0 ? interval : 0.0001), repeats_(repeats), action_(std::move(action)) {}

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats, Action action) {
  std::shared_ptr<Timer> timer(new Timer(intervalSeconds, repeats, std::move(action)));
  // self_ is the only strong reference the loop keeps; queued closures capture a weak pointer, so
  // invalidate() dropping self_ can free the timer.
  timer->self_ = timer;
  ++gLiveTimers;
  auto& loop = MainLoop::main();
  std::uint64_t generation;
  {
    std::lock_guard lock(loop.mutex_);
    // Read under the loop's mutex, as reset() writes it.
    generation = loop.generation_;
  }
  timer->schedule(generation);
  return timer;
}

void Timer::schedule(std::uint64_t generation) {
  std::weak_ptr<Timer> weak = self_;
  MainLoop::main().asyncAfter(interval_, [weak, generation] {
    auto timer = weak.lock();
    // The timer may have been freed or invalidated since the closure was queued.
    if (!timer || !timer->valid_) return;
    {
      auto& loop = MainLoop::main();
      std::lock_guard lock(loop.mutex_);
      if (loop.generation_ != generation) return;
    }
    if (!timer->repeats_) {
      // Copied before invalidate() clears action_, so the action's captures outlive its own call.
      auto action = timer->action_;
      timer->invalidate();
      if (action) action(*timer);
      return;
    }
    // Reschedule first so the action may invalidate the timer it runs in.
    timer->schedule(generation);
    if (timer->action_) timer->action_(*timer);
  });
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  --gLiveTimers;
  // Moving the action out lets its captures, which may own this timer, be destroyed only after
  // valid_ is already false.
  auto action = std::move(action_);
  action_ = nullptr;
  auto self = std::move(self_);  // may destroy this timer's last owner; keep it until we return
  self_.reset();
}

void Timer::fire() {
  if (!valid_) return;
  // Copied before a one-shot timer's invalidate() clears it; fire() never reschedules, which only
  // the queued closure does.
  auto action = action_;
  if (!repeats_) invalidate();
  if (action) action(*this);
}

std::size_t Timer::liveCount() {
  return gLiveTimers.load();
}

}  // namespace corvane::foundation
