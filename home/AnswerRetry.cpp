/*
 * Prints the failure with the wait and schedules one attempt on the main loop after a wait that
 * grows with each failure. cancel stops whichever attempt is pending, and succeeded starts the
 * waits over. The wait is printed in whole seconds, so 1.5 shows as 1.
 */
#include "home/AnswerRetry.h"

#include "platform/foundation/Console.h"

namespace corvane::home {

void AnswerRetry::later(const std::string& failure, std::function<void()> attempt) {
  const double wait = delay_.next();
  foundation::Console::print("corvane-home: " + failure + "; asking again in " +
                             std::to_string(static_cast<int>(wait)) + " s");
  timer_ = foundation::Timer::scheduled(
      wait, /*repeats=*/false, [attempt = std::move(attempt)](foundation::Timer&) { attempt(); });
}

void AnswerRetry::cancel() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace corvane::home
