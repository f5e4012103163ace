#pragma once

#include <algorithm>

namespace corvane::foundation {

// The waits before each further attempt at something that keeps failing: `first`, then twice
// the last, never more than `most`, until reset() after a success. In seconds. A value type.
class Backoff {
 public:
  constexpr Backoff(double firstSeconds, double mostSeconds)
      : first_(firstSeconds), most_(mostSeconds), next_(firstSeconds) {}

  // The wait before the next attempt; each call doubles the one after.
  double next() {
    const double wait = next_;
    next_ = std::min(next_ * 2, most_);
    return wait;
  }
  void reset() { next_ = first_; }

 private:
  double first_;
  double most_;
  double next_;
};

}  // namespace corvane::foundation
