#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/AppGroupReader.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {

// A temporary device directory with the app group `group.test` configured and its suite
// held open, so that its synchronise counter lasts for the whole test.
class AppGroupTestFixture : public ::testing::Test {
 protected:
  ~AppGroupTestFixture() override {
    foundation::UserDefaults::setSuitesUnavailableForTesting(false);
    foundation::UserDefaults::resetSharedInstancesForTesting();
    shared::ServiceSettings::resetCurrent();
  }

  // What another process sees: a fresh instance reading the suite's file.
  std::optional<std::string> onDisk(std::string_view key) const {
    return foundation::UserDefaults(suite->filePath()).string(key);
  }

  // Drops the held suite and makes every suite fail to open.
  void makeGroupUnavailable() {
    suite.reset();
    foundation::UserDefaults::resetSharedInstancesForTesting();
    foundation::UserDefaults::setSuitesUnavailableForTesting(true);
  }

  static bool useAppGroup(const char* group) {
    shared::ServiceSettings settings;
    settings.appGroup = group;
    shared::ServiceSettings::setCurrent(settings);
    return true;
  }

  corvane::testing::TestEnvironment env;
  bool configured = useAppGroup("group.test");  // before the suite is opened
  std::shared_ptr<foundation::UserDefaults> suite = shared::AppGroupReader::suite();
};

}  // namespace corvane::app
