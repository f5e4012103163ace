#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Backoff.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::home {

// Asks an extension again for an answer a page cannot do without (the widgets' description,
// the Today widget's load) until it comes: each failure costs one line and the next attempt
// follows after a wait that doubles from one second to a minute; a success starts the waits
// over. Times are the main loop's clock. The owner keeps it; it cancels its attempt when
// stopped or destroyed. Main thread.
class AnswerRetry {
 public:
  AnswerRetry() = default;
  ~AnswerRetry() { cancel(); }
  AnswerRetry(const AnswerRetry&) = delete;
  AnswerRetry& operator=(const AnswerRetry&) = delete;

  // Prints `failure` with the wait and runs `attempt` after it. `attempt` should hold its
  // owner weakly.
  void later(const std::string& failure, std::function<void()> attempt);
  // The answer came.
  void succeeded() { delay_.reset(); }
  void cancel();

 private:
  foundation::Backoff delay_{1, 60};
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace corvane::home
