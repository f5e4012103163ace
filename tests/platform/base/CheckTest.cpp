/*
 * Death tests for `CORVANE_CHECK`: a failing check aborts with file, line, condition and message.
 */
#include "platform/base/Check.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::foundation {
namespace {

TEST(CheckDeathTest, stopsWithFileLineConditionAndMessage) {
  const int index = 7;
  EXPECT_DEATH(CORVANE_CHECK(index < 5, "index " + std::to_string(index) + " out of range"),
               "CheckTest\\.cpp:[0-9]+: check failed: index < 5: index 7 out of range");
}

// A passing check must not evaluate its message expression at all.
TEST(CheckDeathTest, buildsTheMessageOnlyWhenTheCheckFails) {
  int built = 0;
  auto message = [&built] {
    ++built;
    return std::string("never shown");
  };
  CORVANE_CHECK(built == 0, message());
  EXPECT_EQ(built, 0);
}

}  // namespace
}  // namespace corvane::foundation
