/*
 * Evaluates layer animations against the main loop's clock and groups them into transactions.
 * progress turns elapsed time into completed repeats plus a timed fraction, folding back the
 * second half of each cycle when autoreversing, and BasicAnimation::valueAt maps that onto its
 * from and to values. Transaction state is one process-wide record: the outermost begin resets its
 * end time and completion, noteAnimation pushes the end later, and the outermost commit schedules
 * the completion.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainLoop.h"

namespace corvane::ui {
namespace {

// Maps a linear fraction in [0, 1] to the eased one; ease-in-ease-out and standard both use
// smoothstep, so t 0.25 gives 0.15625.
double applyTiming(TimingFunction timing, double t) {
  switch (timing) {
    case TimingFunction::linear:
      return t;
    case TimingFunction::easeIn:
      return t * t;
    case TimingFunction::easeOut:
      return 1 - (1 - t) * (1 - t);
    case TimingFunction::easeInEaseOut:
    case TimingFunction::standard:
      return t * t * (3 - 2 * t);
  }
  return t;
}

double repeats(const Animation& a) {
  // A repeat count of zero or below is treated as a single run.
  return a.repeatCount > 0 ? a.repeatCount : 1;
}

}  // namespace

double Animation::activeDuration() const {
  return duration * (autoreverses ? 2 : 1) * repeats(*this);
}

bool Animation::isFinished(double now) const {
  return now - beginTime >= activeDuration();
}

double Animation::progress(double now) const {
  const double elapsed = now - beginTime;
  if (elapsed <= 0) return 0;
  const double count = repeats(*this);
  // A zero duration, or a time past the end, jumps straight to the full repeat count.
  if (duration <= 0 || elapsed >= activeDuration()) return count;
  const double cycle = duration * (autoreverses ? 2 : 1);
  const double completed = std::floor(elapsed / cycle);
  // Example: duration 1 with autoreverses and elapsed 2.5 gives cycle 2, completed 1, fraction 0.5
  // and progress 1.5; at elapsed 1.5 the fraction 1.5 folds back to 0.5.
  double fraction = (elapsed - completed * cycle) / duration;
  if (fraction > 1) fraction = 2 - fraction;  // the reverse half
  return completed + applyTiming(timing, std::clamp(fraction, 0.0, 1.0));
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
  auto animation = std::make_shared<BasicAnimation>();
  animation->keyPath = std::move(keyPath);
  return animation;
}

double BasicAnimation::valueAt(double now) const {
  const double from = fromValue.value_or(0);
  // toValue wins; otherwise the end is from plus byValue, and with neither the value stays at
  // from.
  const double to = toValue ? *toValue : from + byValue.value_or(0);
  const double p = progress(now);
  double completed = std::floor(p);
  double fraction = p - completed;
  if (p >= repeats(*this)) {  // finished: rests at the end of the last repeat
    // Example: duration 1, repeatCount 3, cumulative, from 0 to 10. Once finished, p is 3,
    // completed becomes 2 and fraction 1, giving 30; an autoreversing animation rests at fraction
    // 0 instead.
    completed = std::ceil(p) - 1;
    fraction = autoreverses ? 0 : 1;
  }
  return from + (to - from) * (fraction + (cumulative ? completed : 0));
}

std::shared_ptr<Transition> Transition::make(TransitionType type, double duration) {
  auto transition = std::make_shared<Transition>();
  transition->type = type;
  transition->duration = duration;
  return transition;
}

namespace {

struct TransactionState {
  int depth = 0;
  double end = 0;
  std::function<void()> completion;
};

TransactionState& transaction() {
  static TransactionState state;
  return state;
}

}  // namespace

void Transaction::begin() {
  auto& t = transaction();
  // Only the outermost begin resets the record; nested begins share its end time and completion.
  if (t.depth++ == 0) {
    // Starting the end at now makes a transaction with no animations complete on the next turn.
    t.end = foundation::MainLoop::main().now();
    t.completion = nullptr;
  }
}

void Transaction::setCompletionBlock(std::function<void()> completion) {
  transaction().completion = std::move(completion);
}

void Transaction::commit() {
  auto& t = transaction();
  // A commit without a matching begin is ignored, and inner commits only unwind the depth.
  if (t.depth == 0 || --t.depth > 0) return;
  auto completion = std::move(t.completion);
  t.completion = nullptr;
  // An animation that repeats forever never lets its transaction complete.
  if (!completion || std::isinf(t.end)) return;
  // An end already in the past clamps to a zero delay.
  const double delay = std::max(0.0, t.end - foundation::MainLoop::main().now());
  foundation::MainLoop::main().asyncAfter(delay, std::move(completion));
}

bool Transaction::isOpen() {
  return transaction().depth > 0;
}

void Transaction::noteAnimation(double endTime) {
  auto& t = transaction();
  // Outside a transaction the animation's end is not recorded.
  if (t.depth > 0) t.end = std::max(t.end, endTime);
}

}  // namespace corvane::ui
