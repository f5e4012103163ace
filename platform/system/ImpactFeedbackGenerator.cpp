/*
 * Counts impacts per style and prepare() calls in process-wide atomics, and forwards each impact
 * to one optional observer. Counters are shared by every generator; an instance holds only its
 * style. The observer is copied under a mutex and called outside it, so an observer may call
 * setObserver without deadlocking.
 */
#include "platform/system/ImpactFeedbackGenerator.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::system {

namespace {
// Indexed by the enum's value (Light 0, Medium 1, Heavy 2). A new style needs a larger array.
std::array<std::atomic<std::size_t>, 3> gImpacts{};
std::atomic<std::size_t> gPrepares{0};
std::mutex gObserverMutex;
ImpactFeedbackGenerator::Observer& observer() {
  static ImpactFeedbackGenerator::Observer current;
  return current;
}
std::size_t indexOf(ImpactStyle style) {
  return static_cast<std::size_t>(style);
}
}  // namespace

void ImpactFeedbackGenerator::prepare() {
  ++gPrepares;
}

void ImpactFeedbackGenerator::impactOccurred() {
  // The counter rises before the observer runs, so the observer already sees this impact counted.
  ++gImpacts[indexOf(style_)];
  Observer notify;
  {
    std::lock_guard lock(gObserverMutex);
    notify = observer();
  }
  if (notify) notify(style_);
}

std::size_t ImpactFeedbackGenerator::impactCount(ImpactStyle style) {
  return gImpacts[indexOf(style)].load();
}

std::size_t ImpactFeedbackGenerator::prepareCount() {
  return gPrepares.load();
}

void ImpactFeedbackGenerator::setObserver(Observer newObserver) {
  std::lock_guard lock(gObserverMutex);
  observer() = std::move(newObserver);
}

// The reset is not atomic as a whole; an impact on another thread can land between its steps.
void ImpactFeedbackGenerator::resetForTesting() {
  for (auto& count : gImpacts) count = 0;
  gPrepares = 0;
  setObserver({});
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kImpactFeedbackGeneratorResetRegistered =
    foundation::SingletonRegistry::add("ImpactFeedbackGenerator",
                                       [] { ImpactFeedbackGenerator::resetForTesting(); });
}  // namespace

}  // namespace corvane::system
