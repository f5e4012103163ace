#include "platform/foundation/MainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::foundation {
namespace {

class MainLoopTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
  MainLoop& loop = MainLoop::main();
};

TEST_F(MainLoopTest, asyncRunsLaterNeverInsideTheCall) {
  bool ran = false;
  loop.async([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_TRUE(ran);
}

TEST_F(MainLoopTest, delayedWorkRunsInTimeOrderAtItsOwnInstant) {
  std::vector<std::pair<std::string, double>> seen;
  const double start = loop.now();
  loop.asyncAfter(2.0, [&] { seen.emplace_back("b", loop.now() - start); });
  loop.asyncAfter(1.0, [&] {
    seen.emplace_back("a", loop.now() - start);
    loop.asyncAfter(0.5, [&] { seen.emplace_back("a2", loop.now() - start); });
  });
  loop.advance(0.99);
  EXPECT_TRUE(seen.empty());
  loop.advance(5.0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("a"), 1.0));
  EXPECT_EQ(seen[1], std::make_pair(std::string("a2"), 1.5));
  EXPECT_EQ(seen[2], std::make_pair(std::string("b"), 2.0));
  EXPECT_NEAR(loop.now() - start, 5.99, 1e-6);
}

TEST_F(MainLoopTest, workPostedFromAnotherThreadLandsOnTheMainQueue) {
  std::thread::id ranOn;
  std::thread worker([&] { loop.async([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  loop.runUntilIdle();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(loop.isMainThread());
}

TEST_F(MainLoopTest, repeatingTimerFiresEveryIntervalUntilInvalidated) {
  int fired = 0;
  auto timer = Timer::scheduled(10.0, true, [&](Timer&) { ++fired; });
  loop.advance(35.0);
  EXPECT_EQ(fired, 3);
  timer->invalidate();
  loop.advance(100.0);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(MainLoopTest, timerKeepsItsTargetAliveUntilInvalidated) {
  auto target = std::make_shared<int>(7);
  std::weak_ptr<int> weak = target;
  std::weak_ptr<Timer> weakTimer;
  {
    auto timer = Timer::scheduled(1.0, true, [target](Timer&) {});
    weakTimer = timer;
  }
  target.reset();
  EXPECT_FALSE(weak.expired());
  loop.advance(3.0);
  EXPECT_FALSE(weak.expired());
  weakTimer.lock()->invalidate();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(weakTimer.expired());
}

TEST_F(MainLoopTest, oneShotTimerFiresOnceAndMayBeInvalidatedFromItsAction) {
  int once = 0;
  Timer::scheduled(2.0, false, [&](Timer&) { ++once; });
  int repeating = 0;
  Timer::scheduled(1.0, true, [&](Timer& t) {
    if (++repeating == 2) t.invalidate();
  });
  const auto live = Timer::liveCount();
  loop.advance(10.0);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeating, 2);
  EXPECT_EQ(Timer::liveCount(), live - 2);
}

TEST_F(MainLoopTest, runReturnsWhenVirtualWorkIsDoneOrQuitIsCalled) {
  int count = 0;
  loop.asyncAfter(3.0, [&] { ++count; });
  loop.asyncAfter(4.0, [&] {
    ++count;
    loop.quit();
  });
  loop.asyncAfter(9.0, [&] { ++count; });
  loop.run();
  EXPECT_EQ(count, 2);
}

TEST(ConsoleCaptureTest, capturesLinesAndRestoresTheSink) {
  {
    ConsoleCapture capture;
    Console::print("InitAirQuality success");
    EXPECT_TRUE(capture.contains("AirQuality"));
    EXPECT_EQ(capture.lines().size(), 1u);
  }
  ConsoleCapture second;
  EXPECT_TRUE(second.lines().empty());
}

}  // namespace
}  // namespace corvane::foundation
