#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace corvane::ui {

enum class TimingFunction { linear, easeIn, easeOut, easeInEaseOut, standard };
enum class FillMode { removed, forwards, backwards, both };

// A layer animation as data. Time is on the main loop's clock (seconds); a layer stamps
// `beginTime` with the clock's now when the animation is added without one. The renderer asks
// for progress at the clock's time; nothing runs on its own.
class Animation {
 public:
  virtual ~Animation() = default;

  double duration = 0.25;
  // 0 means the animation's own begin is the moment it is added.
  double beginTime = 0;
  // How many times the animation runs; infinity repeats forever.
  double repeatCount = 1;
  bool autoreverses = false;
  bool removedOnCompletion = true;
  TimingFunction timing = TimingFunction::linear;
  FillMode fillMode = FillMode::removed;

  // Seconds from begin to the end of the last repeat (infinity when it repeats forever).
  double activeDuration() const;
  bool isFinished(double now) const;
  // Completed repeats plus the fraction of the current one (0 before begin); the timing
  // function is applied to the fraction.
  double progress(double now) const;

  static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();
};

// Animates one property (`keyPath`, e.g. "transform.rotation.z" or "opacity") from one number
// to another. A cumulative animation adds (to − from) for each completed repeat.
class BasicAnimation : public Animation {
 public:
  static std::shared_ptr<BasicAnimation> make(std::string keyPath);

  std::string keyPath;
  std::optional<double> fromValue;
  std::optional<double> toValue;
  std::optional<double> byValue;
  bool cumulative = false;

  // The property's value at `now`; `fromValue` (or 0) before begin.
  double valueAt(double now) const;
};

enum class TransitionType { fade, moveIn, push, reveal };

// A cross-fade (or slide) of a layer's whole content, e.g. over a table's reload.
class Transition : public Animation {
 public:
  static std::shared_ptr<Transition> make(TransitionType type, double duration);
  TransitionType type = TransitionType::fade;
};

// Groups layer animations: the completion runs on the main loop once every animation added
// between begin() and commit() has finished (on the next turn when none was added).
// Transactions nest; only the outermost commit schedules. Main thread only.
class Transaction {
 public:
  static void begin();
  static void setCompletionBlock(std::function<void()> completion);
  static void commit();
  static bool isOpen();

  // Called by Layer::add: extends the open transaction to the animation's end.
  static void noteAnimation(double endTime);
};

}  // namespace corvane::ui
