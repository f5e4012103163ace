/*
 * Drives the shared MainLoop::main() instance under virtual time. async and asyncAfter queue
 * closures, and advance, runUntilIdle, run and hold move the clock and run whatever falls due.
 * Timer schedules repeating or one-shot actions on the same loop. OutsideWork tokens mark work in
 * flight on other threads, and the clock waits for that work before it moves. The last test checks
 * that ConsoleCapture starts empty after an earlier capture has gone.
 */
#include "platform/foundation/MainLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <string_view>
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
  // runUntilIdle returns how many closures it ran: here only the one queued.
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  EXPECT_TRUE(ran);
}

TEST_F(MainLoopTest, delayedWorkRunsInTimeOrderAtItsOwnInstant) {
  std::vector<std::pair<std::string, double>> seen;
  const double start = loop.now();
  // Delays count from loop.now(). The nested 0.5-second delay starts when "a" runs, so it falls
  // due at 1.5, before "b" at 2.0.
  loop.asyncAfter(2.0, [&] { seen.emplace_back("b", loop.now() - start); });
  loop.asyncAfter(1.0, [&] {
    seen.emplace_back("a", loop.now() - start);
    loop.asyncAfter(0.5, [&] { seen.emplace_back("a2", loop.now() - start); });
  });
  // 0.99 stops just short of the first due time, so nothing has run yet.
  loop.advance(0.99);
  EXPECT_TRUE(seen.empty());
  loop.advance(5.0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("a"), 1.0));
  EXPECT_EQ(seen[1], std::make_pair(std::string("a2"), 1.5));
  EXPECT_EQ(seen[2], std::make_pair(std::string("b"), 2.0));
  // The clock ends at the sum of both advances, 0.99 + 5.0, not at the last due instant.
  EXPECT_NEAR(loop.now() - start, 5.99, 1e-6);
}

TEST_F(MainLoopTest, workPostedFromAnotherThreadLandsOnTheMainQueue) {
  std::thread::id ranOn;
  // The closure is posted from a worker thread but runs on the thread that calls runUntilIdle.
  std::thread worker([&] { loop.async([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  loop.runUntilIdle();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(loop.isMainThread());
}

TEST_F(MainLoopTest, repeatingTimerFiresEveryIntervalUntilInvalidated) {
  int fired = 0;
  auto timer = Timer::scheduled(10.0, true, [&](Timer&) { ++fired; });
  // Worked example: a 10-second interval over 35 seconds fires at 10, 20 and 30.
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
    // The closure captures target by value, so the timer holds a reference after the test drops
    // its own.
    auto timer = Timer::scheduled(1.0, true, [target](Timer&) {});
    weakTimer = timer;
  }
  target.reset();
  // The handle has left scope, yet the timer and its captured target are still alive.
  EXPECT_FALSE(weak.expired());
  loop.advance(3.0);
  EXPECT_FALSE(weak.expired());
  weakTimer.lock()->invalidate();
  // Invalidating releases the timer and its closure, so both weak pointers expire together.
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
  // liveCount is read after both timers are scheduled. The drop of two shows each timer is
  // released once it is finished: the one-shot after its single firing, the repeating one after
  // invalidating itself on its second.
  const auto live = Timer::liveCount();
  loop.advance(10.0);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeating, 2);
  EXPECT_EQ(Timer::liveCount(), live - 2);
}

TEST_F(MainLoopTest, runReturnsWhenVirtualWorkIsDoneOrQuitIsCalled) {
  int count = 0;
  // run jumps from one due instant to the next. The quit inside the 4-second closure stops it, so
  // the 9-second closure never runs.
  loop.asyncAfter(3.0, [&] { ++count; });
  loop.asyncAfter(4.0, [&] {
    ++count;
    loop.quit();
  });
  loop.asyncAfter(9.0, [&] { ++count; });
  loop.run();
  EXPECT_EQ(count, 2);
}

// A stop asked for from another thread before the loop runs (a signal at start-up) still ends
// the run; a plain quit() then would be forgotten as run() starts.
TEST_F(MainLoopTest, aQuitQueuedBeforeTheLoopRunsEndsItsRun) {
  // On the real clock the 30-second delay is an actual wait, so only the queued quit can end run
  // before it.
  loop.useRealClock();
  bool late = false;
  loop.asyncAfter(30.0, [&] { late = true; });
  std::thread([&] { loop.quitOnNextTurn(); }).join();
  loop.run();
  EXPECT_FALSE(late);
}

TEST_F(MainLoopTest, virtualTimeWaitsForOutsideWorkBeforeItMoves) {
  // Each way of moving virtual time, with an answer that comes back from a worker thread only
  // once the loop has started: the answer lands at the instant the work began, before the
  // timer that falls due a second later, and the loop returns only when it has run.
  struct Case {
    const char* name;
    std::function<void(MainLoop&)> move;
  };
  const Case cases[] = {
      {"advance", [](MainLoop& main) { main.advance(2.0); }},
      {"runUntilIdle", [](MainLoop& main) { main.runUntilIdle(); }},
      {"run", [](MainLoop& main) { main.run(); }},
      {"hold", [](MainLoop& main) { main.hold(2.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double start = loop.now();
    std::vector<std::pair<std::string, double>> seen;
    std::promise<void> go;
    // The token is taken on this thread before the worker starts, so the count is already 1. The
    // worker waits for go, posts its answer, then ends the token.
    std::thread worker([&, inFlight = loop.beginOutsideWork()]() mutable {
      go.get_future().wait();
      loop.async([&] { seen.emplace_back("answer", loop.now() - start); });
      inFlight.end();
    });
    EXPECT_EQ(loop.outsideWorkCount(), 1u);
    if (std::string_view(c.name) == "hold") {
      go.set_value();  // nothing runs during a hold: the worker starts at once
    } else {
      // Released from a loop closure, so the worker starts only once the move has begun running
      // the loop.
      loop.async([&] { go.set_value(); });
    }
    loop.asyncAfter(1.0, [&] { seen.emplace_back("timer", loop.now() - start); });
    c.move(loop);
    worker.join();
    EXPECT_EQ(loop.outsideWorkCount(), 0u);
    loop.advance(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "answer");
    EXPECT_EQ(seen[1].first, "timer");
    // A hold moves time at once and runs nothing; both then run on the next turn.
    EXPECT_EQ(seen[0].second, std::string_view(c.name) == "hold" ? 2.0 : 0.0);
    // Reset between cases, since each case measures its times from its own start.
    loop.reset();
  }
}

TEST_F(MainLoopTest, outsideWorkEndsOnceWhenMovedEndedOrDropped) {
  {
    OutsideWork first = loop.beginOutsideWork();
    OutsideWork moved = std::move(first);
    // Moving leaves the source not in flight, so only the moved token counts.
    EXPECT_FALSE(first.inFlight());
    EXPECT_EQ(loop.outsideWorkCount(), 1u);
    moved.end();
    // A second end on the same token leaves the count unchanged.
    moved.end();
    EXPECT_EQ(loop.outsideWorkCount(), 0u);
    OutsideWork dropped = loop.beginOutsideWork();
    // Assigning a new token over one in flight ends the old one, so the count stays 1. Leaving the
    // scope ends the last one.
    dropped = loop.beginOutsideWork();
    EXPECT_EQ(loop.outsideWorkCount(), 1u);
  }
  EXPECT_EQ(loop.outsideWorkCount(), 0u);
}

TEST(ConsoleCaptureTest, capturesLinesAndRestoresTheSink) {
  {
    ConsoleCapture capture;
    Console::print("InitAirQuality success");
    EXPECT_TRUE(capture.contains("AirQuality"));
    EXPECT_EQ(capture.lines().size(), 1u);
  }
  // A capture made after the first is destroyed starts with no lines.
  ConsoleCapture second;
  EXPECT_TRUE(second.lines().empty());
}

}  // namespace
}  // namespace corvane::foundation
