/*
 * Drives StationModel with typed commands and checks what follows: the line each command returns,
 * the clock and pomodoro times kept against the time passed to apply, and the LED picture
 * LedMatrix draws. It also checks the synthetic readings and how the station options find a bus
 * address. Each test builds its own model, so state carries over only within one test's run of
 * apply calls.
 */
#include "station/StationModel.h"

#include <gtest/gtest.h>

#include "station/LedMatrix.h"
#include "station/StationOptions.h"
#include "station/SyntheticReadings.h"

namespace corvane::station {
namespace {

TEST(StationModelTest, carriesOutTheCommandTable) {
  struct Case {
    const char* text;
    const char* line;
  };
  // One station's session, in order: digits mean keys or cycles after the panel shown.
  const Case session[] = {
      {"T1704096000", "\"T1704096000\" clock, temperature mode in °C, 2024-01-01 08:00:00"},
      {"E1704049200", "\"E1704049200\" clock, watch mode in °F, 2023-12-31 19:00:00"},
      {"W-60", "\"W-60\" clock, watch mode in °C, 1969-12-31 23:59:00"},
      {"3", "\"3\" ignored: digits outside a panel"},
      {"G", "\"G\" game pad on"},
      {"4", "\"4\" key A"},
      {"0", "\"0\" key up"},
      {"7", "\"7\" ignored: no such key"},
      {"T", "\"T\" game pad off"},
      {"C", "\"C\" pomodoro panel on"},
      {"3", "\"3\" pomodoro 3 cycles"},
      {"s", "\"s\" pomodoro start"},
      {"p", "\"p\" pomodoro pause"},
      {"T", "\"T\" pomodoro panel off"},
      {"F99999999999999999999", "\"F99999999999999999999\" ignored: the time does not fit"},
      {"X1", "\"X1\" ignored: unknown command"},
      {"a\nb", "\"a\\x0ab\" ignored: unknown command"},
  };
  StationModel model;
  for (const auto& c : session) {
    SCOPED_TRACE(c.text);
    // Every command is given the same time, 100; each expected line quotes the command, then gives
    // its effect or why it was ignored.
    EXPECT_EQ(model.apply(c.text, 100), c.line);
  }
  // The rejected F command leaves the unit the W command set, and closing the pomodoro panel keeps
  // its 3 cycles.
  EXPECT_EQ(model.state().panel, Panel::clock);
  EXPECT_EQ(model.state().unit, Unit::celsius);
  EXPECT_EQ(model.state().cycles, 3);
}

TEST(StationModelTest, theClockAndThePomodoroRunOnTheStationsTime) {
  StationModel model;
  model.apply("T1704096000", 10);
  // The clock was set at time 10, so at 70, 60 seconds later, it reads 1704096060.
  EXPECT_EQ(model.localSecondsAt(70), 1704096060);
  model.apply("C", 10);
  model.apply("2", 10);
  EXPECT_EQ(model.pomodoroRemainingAt(1000), 2 * 130 * 60) << "not started";
  model.apply("s", 100);
  model.apply("p", 160);
  // Started at 100 and paused at 160, 60 seconds are spent; the pause freezes the count, so the
  // much later time 5000 changes nothing.
  EXPECT_EQ(model.pomodoroRemainingAt(5000), 2 * 130 * 60 - 60);
}

TEST(StationModelTest, theDisplayShowsTheSetTimeAndTheReading) {
  StationModel model;
  model.setReading(24.9, 54);
  model.setLinked(true);
  model.apply("F1704096000", 0);  // 08:00, temperature in °F
  const auto shown = LedMatrix::draw(model, 0);
  LedMatrix expected;
  expected.centred(1, "08:00", 0xffb21e);
  int lit = 0, matching = 0;
  for (int y = 0; y < 6; ++y) {
    // The last column is left out, because the link lamp lights at (31, 0).
    for (int x = 0; x < LedMatrix::kWidth - 1; ++x) {
      lit += expected.at(x, y) != 0;
      matching += expected.at(x, y) != 0 && shown.at(x, y) == expected.at(x, y);
    }
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(matching, lit);
  EXPECT_NE(shown.at(31, 0), 0u) << "the link lamp";
  // 24.9 °C shown in °F is 76.8, so the reading line takes 31 of the 32 columns.
  EXPECT_EQ(LedMatrix::textWidth("76.8F 54%"), 31) << "fits the 32 LEDs";
}

TEST(StationModelTest, readingsDriftOrAreNotNumbers) {
  const SyntheticReadings good;
  EXPECT_EQ(good.textAt(0, 0), "22.0,48");
  EXPECT_NE(good.textAt(900, 1), good.textAt(0, 0));
  const SyntheticReadings bad(true);
  EXPECT_EQ(bad.textAt(0, 0), "nan,40");
  EXPECT_EQ(bad.textAt(0, 3), "1e999,43");
}

TEST(StationModelTest, theStationOnlyServesABusItWasGiven) {
  // Both variables are cleared so the outcome does not depend on the environment the test runs in.
  unsetenv("CORVANE_BLUETOOTH_BUS");
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  StationOptions options;
  const auto none = completeStationOptions(options);
  ASSERT_FALSE(none);
  for (const char* way : {"--bus", "$CORVANE_BLUETOOTH_BUS", "$DBUS_SYSTEM_BUS_ADDRESS"}) {
    EXPECT_NE(none.error().message.find(way), std::string::npos) << none.error().message;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/tmp/private-bus", 1);
  ASSERT_TRUE(completeStationOptions(options));
  EXPECT_EQ(options.busAddress, "unix:path=/tmp/private-bus");
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

  foundation::OptionParser parser("corvane-station");
  StationOptions given;
  declareStationOptions(parser, given);
  ASSERT_TRUE(parser.parse({"--bus", "unix:path=/tmp/other", "--reading-interval", "0.05",
                            "--device-dir", "/tmp/device"}))
      << "the station takes --device-dir as every program does";
  // An interval of 0.05 s asks for twenty readings a second; parsing accepts it, but completion
  // refuses it.
  EXPECT_FALSE(completeStationOptions(given)) << "readings come at most ten times a second";
}

}  // namespace
}  // namespace corvane::station
