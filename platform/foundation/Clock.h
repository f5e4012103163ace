#pragma once

#include <atomic>

namespace corvane::foundation {

// Where time comes from. Programs use the real clock; tests use a virtual clock that only
// moves when the test says so. Times are seconds since the Unix epoch (UTC).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual bool isVirtual() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override;
  bool isVirtual() const override { return false; }
};

// A clock whose time moves only through set()/advanceTo(); thread-safe reads.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double startSeconds = 1'700'000'000.0) : now_(startSeconds) {}
  double now() const override { return now_.load(); }
  bool isVirtual() const override { return true; }
  void set(double seconds) { now_.store(seconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace corvane::foundation
