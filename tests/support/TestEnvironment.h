#pragma once

#include <filesystem>

#include "platform/foundation/Clock.h"

namespace corvane::testing {

// Per-test environment: a fresh temporary device directory (removed afterwards), the main
// loop on a virtual clock starting at `startSeconds`, and every platform singleton as in a
// fresh process, at the start and again at the end (foundation::SingletonRegistry). Construct
// it first in a fixture.
class TestEnvironment {
 public:
  explicit TestEnvironment(double startSeconds = 1'700'000'000.0);
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  const std::filesystem::path& deviceDir() const { return dir_; }
  foundation::VirtualClock& clock() { return *clock_; }
  // Moves virtual time and runs what falls due.
  void advance(double seconds);
  void runUntilIdle();

 private:
  std::filesystem::path dir_;
  foundation::VirtualClock* clock_;
};

// Makes a unique empty temporary directory.
std::filesystem::path makeTempDir(const char* prefix = "corvane-test");

}  // namespace corvane::testing
