#include "platform/foundation/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/base/Check.h"

namespace corvane::foundation {

// Shared with the worker, so that a worker left to finish on its own (see the destructor) never
// touches a queue that is gone.
struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Work> work;
  std::thread::id worker;
  bool running = false;
  bool stopping = false;

  void loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !work.empty(); });
      if (work.empty()) return;  // stopping, nothing left
      Work next = std::move(work.front());
      work.pop_front();
      running = true;
      lock.unlock();
      next();
      next = nullptr;  // release what it captured before reporting idle
      lock.lock();
      running = false;
      if (work.empty()) idle.notify_all();
    }
  }
};

SerialQueue::SerialQueue() : state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

void SerialQueue::post(Work work) {
  // Wakes the worker with the lock held: once it is released the work may run and destroy this
  // queue (its owner may be what the work lets go of), so nothing here may touch it after.
  std::lock_guard lock(state_->mutex);
  state_->work.push_back(std::move(work));
  if (!thread_.joinable()) {
    thread_ = std::thread([state = state_] { state->loop(); });
    state_->worker = thread_.get_id();
  }
  state_->wake.notify_all();
}

void SerialQueue::waitUntilIdle() {
  CORVANE_CHECK(!isCurrent(), "a serial queue cannot wait for itself");
  std::unique_lock lock(state_->mutex);
  state_->idle.wait(lock, [&] { return state_->work.empty() && !state_->running; });
}

bool SerialQueue::isCurrent() const {
  std::lock_guard lock(state_->mutex);
  return state_->worker == std::this_thread::get_id();
}

}  // namespace corvane::foundation
