#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace corvane::foundation {

// A worker thread that runs posted work one piece at a time, in the order it was posted: the
// private queue of a system service (the watch session's callbacks, the notification centre's
// answers). The thread starts with the first piece of work.
//
// post() and waitUntilIdle() are thread-safe. Destroying the queue runs what is still queued
// and then stops the thread; a queue may be destroyed from one of its own pieces of work (its
// owner let go there), in which case the thread finishes the queue on its own.
class SerialQueue {
 public:
  using Work = std::function<void()>;

  SerialQueue();
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(Work work);
  // Blocks until everything posted so far has run and what it captured is released. Not from
  // the queue's own thread.
  void waitUntilIdle();
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace corvane::foundation
