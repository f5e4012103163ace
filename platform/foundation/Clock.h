#pragma once

#include <atomic>

namespace corvane::foundation {

// Where time comes from. Programs use the real clock; tests use a virtual clock that only
// moves when the test says so. Times are seconds since the Unix epoch (UTC). Only the main loop
// knows which kind it runs on; everything else just reads now().
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override;
};

// A clock whose time moves only through set()/advanceTo(); thread-safe reads.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSeconds = 1'700'000'000.0) : now_(startSeconds) {}
  double now() const override { return now_.load(); }
  void set(double seconds) { now_.store(seconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace corvane::foundation
