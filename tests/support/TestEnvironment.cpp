/*
 * Gives each test fresh process-wide state: reset singletons, a temporary device root and a
 * virtual main-loop clock, undone in the destructor before the directory is deleted.
 */
#include "tests/support/TestEnvironment.h"

#include <stdlib.h>

#include <string>

#include "platform/base/Check.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::testing {

std::filesystem::path makeTempDir(const char* prefix) {
  std::string templ =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs this writable buffer, and it
  // returns null on failure.
  char* made = ::mkdtemp(templ.data());
  CORVANE_CHECK(made, "cannot make a temporary directory");
  return std::filesystem::path(made);
}

TestEnvironment::TestEnvironment(double startSeconds) : dir_(makeTempDir()) {
  foundation::SingletonRegistry::resetAll();
  foundation::DeviceDirectory::setRoot(dir_);
  clock_ = &foundation::MainLoop::main().useVirtualClock(startSeconds);
}

TestEnvironment::~TestEnvironment() {
  // Before the directory goes: a reset may finish work that writes there.
  foundation::SingletonRegistry::resetAll();
  foundation::MainLoop::main().reset();
  foundation::DeviceDirectory::setRoot({});
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(dir_, ec);
}

void TestEnvironment::advance(double seconds) {
  foundation::MainLoop::main().advance(seconds);
}
void TestEnvironment::runUntilIdle() {
  foundation::MainLoop::main().runUntilIdle();
}

}  // namespace corvane::testing
