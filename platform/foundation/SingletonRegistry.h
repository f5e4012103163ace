#pragma once

#include <functional>
#include <string>
#include <vector>

namespace corvane::foundation {

// How the process-wide objects of the platform (the defaults, the bundle's settings, the
// notification centre, the default watch session...) return to the state of a fresh process.
// Each registers its reset once, next to where it lives:
//
//   [[maybe_unused]] const bool kReset = SingletonRegistry::add("URLOpener", [] {
//     URLOpener::shared().resetForTesting();
//   });
//
// and tests reset them all between tests (testing::TestEnvironment does), so the state a test
// leaves in one cannot reach the next, also for a singleton added later. Programs never reset.
//
// add() is thread-safe and may run during static initialisation. resetAll() runs the resets in
// the order they were added, on the calling thread; each must stand on its own.
class SingletonRegistry {
 public:
  // Adds a reset under `name`; a name added before keeps its first reset. Answers true, so that
  // it can initialise a constant.
  static bool add(std::string name, std::function<void()> reset);
  static void resetAll();
  // The names added so far, in order.
  static std::vector<std::string> names();
};

}  // namespace corvane::foundation
