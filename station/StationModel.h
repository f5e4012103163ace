#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::station {

enum class Unit { celsius, fahrenheit };
enum class ClockMode { watch, temperature };
enum class Panel { clock, gamePad, pomodoro };

// What the station's display shows, as the commands left it.
struct StationState {
  Panel panel = Panel::clock;
  ClockMode clockMode = ClockMode::temperature;
  Unit unit = Unit::celsius;
  // The local wall-clock time it was given (seconds counted as if local time were UTC), and
  // the station's own clock at that moment.
  std::optional<std::int64_t> syncedLocalSeconds;
  double syncedAt = 0;
  // Game pad: the sprite's cell on a 32 x 12 field, the last key and when it came.
  int spriteX = 15;
  int spriteY = 5;
  int lastKey = -1;
  double lastKeyAt = -1e9;
  bool spriteLit = true;  // A and B switch its colour
  // Pomodoro: cycles of 130 minutes, counting down while running.
  int cycles = 1;
  bool running = false;
  double remainingSeconds = 130 * 60;
  double runningSince = 0;
  // Sensor and link.
  double temperatureCelsius = 0;
  int humidityPercent = 0;
  bool linked = false;
};

// The station's command interpreter: one text a write, no terminator. Pure; main thread.
//
//   W<secs> E<secs>   clock in watch mode, °C or °F, local seconds
//   T<secs> F<secs>   clock in temperature mode, °C or °F
//   G                 game pad on        T   back to the clock (leaves either panel)
//   C                 pomodoro panel on
//   0 ... 5           keys up, down, left, right, A, B (while the game pad is on)
//   <n>               pomodoro cycle count (while the pomodoro panel is on)
//   s p               pomodoro start, pause
// Digits mean a key or a cycle count depending on the panel shown; elsewhere they are
// ignored, as is anything the station does not know.
class StationModel {
 public:
  const StationState& state() const { return state_; }

  // Carries out one command at station time `now` (seconds) and returns its log line.
  std::string apply(std::string_view text, double now);

  void setReading(double temperatureCelsius, int humidityPercent);
  void setLinked(bool linked) { state_.linked = linked; }

  // The local time shown at `now`, when a clock was set.
  std::optional<std::int64_t> localSecondsAt(double now) const;
  // Pomodoro time left at `now`.
  double pomodoroRemainingAt(double now) const;

 private:
  std::string clock(ClockMode mode, Unit unit, std::string_view digits, double now);
  std::string key(int key, double now);

  StationState state_;
};

// "2024-01-01 08:00:00" for local seconds counted as if they were UTC.
std::string formatLocalSeconds(std::int64_t localSeconds);

}  // namespace corvane::station
