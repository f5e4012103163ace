#pragma once

#include <cstddef>
#include <functional>

namespace corvane::system {

enum class ImpactStyle { Light, Medium, Heavy };

// A haptic impact. There is no motor on a desktop: each impact is counted process-wide and
// reported to an observer, so tests can check that a screen action played it, and when.
// Main thread.
class ImpactFeedbackGenerator {
 public:
  using Observer = std::function<void(ImpactStyle)>;

  explicit ImpactFeedbackGenerator(ImpactStyle style) : style_(style) {}

  void prepare();
  void impactOccurred();
  ImpactStyle style() const { return style_; }

  // Impacts of `style` played since the last reset.
  static std::size_t impactCount(ImpactStyle style = ImpactStyle::Medium);
  static std::size_t prepareCount();
  // Called on every impact (tests record the order of events with it); empty to remove.
  static void setObserver(Observer observer);
  static void resetForTesting();

 private:
  ImpactStyle style_;
};

}  // namespace corvane::system
