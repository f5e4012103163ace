/*
 * Interprets the station's text commands into a StationState and answers each with a log line that
 * starts with the command, quoted. apply checks the fixed one-letter commands first, then clock
 * settings made of a letter and a number, then bare numbers whose meaning depends on the panel
 * shown; it hands the state changes to clock and key. Nothing here reads a clock: every call takes
 * the station time `now`, and the shown time and the pomodoro remainder are computed from stored
 * anchors and that time. formatLocalSeconds turns a seconds count into a civil date and time.
 */
#include "station/StationModel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace corvane::station {

namespace {

constexpr int kFieldWidth = 32;
constexpr int kFieldHeight = 12;
// One pomodoro cycle of 130 minutes is 7800 seconds; a cycle count n sets n times this.
constexpr double kCycleSeconds = 130 * 60;
constexpr const char* kKeyNames[] = {"up", "down", "left", "right", "A", "B"};

// Empty text is not all digits, so a lone "W" is refused as an unknown command.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps printable ASCII other than '"' and '\' and writes every other byte as \xNN, so a log line
// stays on one line whatever was written: a newline becomes \x0a.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out + "\"";
}

const char* unitText(Unit unit) {
  return unit == Unit::celsius ? "°C" : "°F";
}

}  // namespace

std::string formatLocalSeconds(std::int64_t localSeconds) {
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  std::int64_t days = localSeconds / 86400;
  // Division truncates toward zero, so a negative count is moved back one day and its remainder
  // made positive: -1 gives day -1 and 86399 s, 1969-12-31 23:59:59.
  std::int64_t rest = localSeconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The day count is shifted so that a year runs from 1 March, which puts any leap day at the end
  // of a year. Eras are 400-year blocks of 146097 days, and the floor division for negative days
  // is done by hand.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March; month and year are turned back to January-based below. Traced for
  // 0: days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, mp 10, giving 1 January
  // 1970.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

// Every outcome starts with the quoted text, refused ones included; a refused command leaves the
// state unchanged.
std::string StationModel::apply(std::string_view text, double now) {
  const std::string raw = quoted(text);
  if (text.empty()) return raw + " ignored: empty";
  if (text == "G") {
    state_.panel = Panel::gamePad;
    return raw + " game pad on";
  }
  if (text == "C") {
    state_.panel = Panel::pomodoro;
    return raw + " pomodoro panel on";
  }
  // A bare "T" is matched here, before the clock commands: "T" alone returns to the clock panel,
  // while T followed by digits goes on to set the clock.
  if (text == "T") {
    const char* left = state_.panel == Panel::gamePad    ? "game pad off"
                       : state_.panel == Panel::pomodoro ? "pomodoro panel off"
                                                         : "back to the clock";
    state_.panel = Panel::clock;
    return raw + " " + left;
  }
  // Starting while running keeps runningSince, and pausing while paused keeps remainingSeconds, so
  // a repeated s or p changes nothing. Pausing banks the time left at that moment, and the next
  // start counts down from it.
  if (text == "s" || text == "p") {
    const bool start = text == "s";
    if (start && !state_.running) state_.runningSince = now;
    if (!start && state_.running) state_.remainingSeconds = pomodoroRemainingAt(now);
    state_.running = start;
    return raw + (start ? " pomodoro start" : " pomodoro pause");
  }
  const char letter = text.front();
  const std::string_view digits = text.substr(1);
  // The number may carry one leading '-': "W-60" is accepted, while "W-" is not.
  const bool signedDigits = allDigits(digits) || (digits.size() > 1 && digits.front() == '-' &&
                                                  allDigits(digits.substr(1)));
  if ((letter == 'W' || letter == 'E' || letter == 'T' || letter == 'F') && signedDigits) {
    const ClockMode mode =
        letter == 'W' || letter == 'E' ? ClockMode::watch : ClockMode::temperature;
    const Unit unit = letter == 'W' || letter == 'T' ? Unit::celsius : Unit::fahrenheit;
    return raw + " " + clock(mode, unit, digits, now);
  }
  // Plain digits only; from_chars fails once the value passes int's range.
  if (allDigits(text)) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
      return raw + " ignored: too large";
    if (state_.panel == Panel::gamePad) {
      // Digits are never negative, so only values above 5 need refusing before key indexes its six
      // names.
      if (number > 5) return raw + " ignored: no such key";
      return raw + " " + key(number, now);
    }
    if (state_.panel == Panel::pomodoro) {
      // A new cycle count stops the timer and refills it: "3" gives 3 cycles and 23400 seconds.
      state_.cycles = number;
      state_.running = false;
      state_.remainingSeconds = number * kCycleSeconds;
      return raw + " pomodoro " + std::to_string(number) + (number == 1 ? " cycle" : " cycles");
    }
    return raw + " ignored: digits outside a panel";
  }
  return raw + " ignored: unknown command";
}

// A number that overflows 64 bits leaves the state as it was. Otherwise the clock's anchor is set
// to `now` and the clock panel is shown, whichever panel was on.
std::string StationModel::clock(ClockMode mode, Unit unit, std::string_view digits, double now) {
  std::int64_t seconds = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return "ignored: the time does not fit";
  }
  state_.clockMode = mode;
  state_.unit = unit;
  state_.syncedLocalSeconds = seconds;
  state_.syncedAt = now;
  state_.panel = Panel::clock;
  return std::string("clock, ") + (mode == ClockMode::watch ? "watch" : "temperature") +
         " mode in " + unitText(unit) + ", " + formatLocalSeconds(seconds);
}

// Keys 0 to 3 move the sprite one cell, kept within the 32 x 12 field so that its 2 x 2 body stays
// inside: x from 0 to 30, y from 0 to 10. Keys 4 and 5 both toggle its colour.
std::string StationModel::key(int pressed, double now) {
  switch (pressed) {
    case 0:
      state_.spriteY = std::max(0, state_.spriteY - 1);
      break;
    case 1:
      state_.spriteY = std::min(kFieldHeight - 2, state_.spriteY + 1);
      break;
    case 2:
      state_.spriteX = std::max(0, state_.spriteX - 1);
      break;
    case 3:
      state_.spriteX = std::min(kFieldWidth - 2, state_.spriteX + 1);
      break;
    default:
      state_.spriteLit = !state_.spriteLit;
      break;
  }
  state_.lastKey = pressed;
  state_.lastKeyAt = now;
  return std::string("key ") + kKeyNames[pressed];
}

void StationModel::setReading(double temperatureCelsius, int humidityPercent) {
  state_.temperatureCelsius = temperatureCelsius;
  state_.humidityPercent = humidityPercent;
}

// The elapsed station time is truncated before it is added, so the shown second moves on only once
// a full second has passed since the sync.
std::optional<std::int64_t> StationModel::localSecondsAt(double now) const {
  if (!state_.syncedLocalSeconds) return std::nullopt;
  return *state_.syncedLocalSeconds + static_cast<std::int64_t>(now - state_.syncedAt);
}

// While running, the banked remainder shrinks by the time since the last start and is held at 0
// from then on; reaching 0 does not set running to false.
double StationModel::pomodoroRemainingAt(double now) const {
  if (!state_.running) return state_.remainingSeconds;
  return std::max(0.0, state_.remainingSeconds - (now - state_.runningSince));
}

}  // namespace corvane::station
