#include "Corvane/main/LiveActivityControl.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/LiveActivityCenter.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using system::LiveActivityCenter;

LiveActivityControl::ContentState stateIn(const char* city, const char* temperature) {
  LiveActivityControl::ContentState state;
  state.city = city;
  state.location = city;
  state.temperature = temperature;
  return state;
}

std::vector<system::LiveActivity> running() {
  return LiveActivityCenter::shared().activities(LiveActivityControl::kActivityAttributesType);
}

// One launch of the app: a new control (its current city empty) and the first answer.
void launchWithAnswer(testing::TestEnvironment& env, const char* city, const char* temperature) {
  auto control = LiveActivityControl::make();
  control->startLiveActivity(stateIn(city, temperature));
  control->updateLiveActivities(stateIn(city, temperature));
  env.runUntilIdle();
}

TEST(LiveActivityControl, relaunchesInOnePlaceKeepOneActivityAndAnotherPlaceAddsOne) {
  testing::TestEnvironment env;
  for (const char* temperature : {"21", "22", "23"}) launchWithAnswer(env, "Tokyo", temperature);
  auto activities = running();
  ASSERT_EQ(activities.size(), 1u);
  EXPECT_EQ(activities[0].contentState["temperature"].asText(), "23");

  // The request rule holds across launches: another city is one more activity, and both
  // show the new content.
  launchWithAnswer(env, "Osaka", "18");
  activities = running();
  ASSERT_EQ(activities.size(), 2u);
  for (const auto& activity : activities)
    EXPECT_EQ(activity.contentState["city"].asText(), "Osaka");
}

}  // namespace
}  // namespace corvane::app
