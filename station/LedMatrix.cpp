/*
 * Renders a StationModel into a 32 x 16 grid of 0xRRGGBB values. draw starts from a matrix with
 * every LED off, picks one of three panel painters by the model's panel, then adds a link lamp in
 * the top-right corner. Each painter places text through centred and text, which look glyphs up in
 * a small five-row font and plot lit cells through set. set drops anything outside the grid, so
 * text wider than the display, or placed at a negative x, is clipped. The painters read only the
 * model and the given time, so the picture depends on nothing else.
 */
#include "station/LedMatrix.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace corvane::station {

namespace {

// Colours are stored as 0xRRGGBB; kDim serves the placeholder dashes, the seconds bar, the game
// pad's floor line and idle key lamps.
constexpr std::uint32_t kAmber = 0xffb21e;
constexpr std::uint32_t kGreen = 0x5cf08c;
constexpr std::uint32_t kBlue = 0x63b4ff;
constexpr std::uint32_t kRed = 0xff5a5a;
constexpr std::uint32_t kDim = 0x7a5a20;

// The LED font: five rows a glyph, '#' lit. Narrow glyphs are one LED wide.
struct Glyph {
  char c;
  const char* rows[5];
};
// Glyphs are found by linear search, and a glyph's width is the length of its first row, so every
// row must be as long as the first: most are three LEDs wide, while ':', '.' and ' ' are one.
constexpr Glyph kGlyphs[] = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'C', {"###", "#..", "#..", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'%', {"#.#", "..#", ".#.", "#..", "#.#"}}, {'-', {"...", "...", "###", "...", "..."}},
    {'x', {"...", "#.#", ".#.", "#.#", "..."}}, {'?', {"###", "..#", ".#.", "...", ".#."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {':', {".", "#", ".", "#", "."}},           {'.', {".", ".", ".", ".", "#"}},
    {' ', {".", ".", ".", ".", "."}},
};

// Characters not in the table draw as '?'; the recursion ends because '?' is in the table.
const Glyph* glyph(char c) {
  for (const auto& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return glyph('?');
}

int glyphWidth(const Glyph& g) {
  return static_cast<int>(std::string_view(g.rows[0]).size());
}

// Zero-pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string twoDigits(long long value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02lld", value);
  return text;
}

// Row 1 holds HH:MM, row 8 the second line and row 15 the seconds bar; before any clock was set,
// the time shows as dim dashes and watch mode shows no date.
void drawClock(LedMatrix& m, const StationModel& model, double now) {
  const auto& s = model.state();
  const auto local = model.localSecondsAt(now);
  if (!local) {
    m.centred(1, "--:--", kDim);
  } else {
    // Folds local seconds into one day even when they are negative: -60 gives 86340, shown as
    // 23:59.
    const long long daySeconds = ((*local % 86400) + 86400) % 86400;
    // At 08:05:30, "08:05" is centred on row 1, and the bar below lights 30 * 32 / 60 = 16 LEDs of
    // row 15.
    m.centred(1, twoDigits(daySeconds / 3600) + ":" + twoDigits(daySeconds / 60 % 60), kAmber);
    // The seconds run along the bottom row.
    for (int x = 0; x < daySeconds % 60 * LedMatrix::kWidth / 60; ++x) m.set(x, 15, kDim);
  }
  if (s.clockMode == ClockMode::watch) {
    if (local) {
      const std::string date = formatLocalSeconds(*local);  // "2024-01-01 08:00:00"
      // Characters 5-6 and 8-9 of that text are the month and day, so the second line reads like
      // "01-01".
      m.centred(8, date.substr(5, 2) + "-" + date.substr(8, 2), kGreen);
    }
    return;
  }
  // Fahrenheit is derived here, because the model keeps Celsius only: 22.4 °C shows as "72.3F".
  const double shown =
      s.unit == Unit::celsius ? s.temperatureCelsius : s.temperatureCelsius * 1.8 + 32;
  char temperature[16];
  std::snprintf(temperature, sizeof temperature, "%.1f%c", shown,
                s.unit == Unit::celsius ? 'C' : 'F');
  const std::string humidity = std::to_string(s.humidityPercent) + "%";
  // Temperature and humidity are centred as one block with a two-LED gap. text returns the column
  // just after its last glyph, so adding 2 leaves that column and the next one blank.
  const int width = LedMatrix::textWidth(temperature) + 2 + LedMatrix::textWidth(humidity);
  const int x = m.text((LedMatrix::kWidth - width) / 2, 8, temperature, kGreen) + 2;
  m.text(x, 8, humidity, kBlue);
}

// Rows 0 to 11 are the sprite's field, row 12 a dim floor line and row 14 the key lamps; the 2 x 2
// sprite turns red when spriteLit is off.
void drawGamePad(LedMatrix& m, const StationModel& model, double now) {
  const auto& s = model.state();
  for (int x = 0; x < LedMatrix::kWidth; ++x) m.set(x, 12, kDim);
  const std::uint32_t sprite = s.spriteLit ? kGreen : kRed;
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) m.set(s.spriteX + dx, s.spriteY + dy, sprite);
  }
  // Six key lamps; the last key glows for a moment.
  for (int key = 0; key < 6; ++key) {
    // A lamp stays lit for 0.3 s after its key. At start, lastKey -1 and the distant lastKeyAt
    // keep every lamp dark. Key k takes columns 2 + 5k and 3 + 5k, so key 5 sits at 27-28.
    const bool lit = key == s.lastKey && now - s.lastKeyAt < 0.3;
    const std::uint32_t colour = lit ? kAmber : kDim;
    m.set(2 + key * 5, 14, colour);
    m.set(3 + key * 5, 14, colour);
  }
}

// Row 1 shows the cycle count ("3x") and row 8 the time left as hours:minutes, in green while
// running.
void drawPomodoro(LedMatrix& m, const StationModel& model, double now) {
  const auto& s = model.state();
  m.centred(1, std::to_string(s.cycles) + "x", kAmber);
  // Rounded to whole seconds; a full cycle of 7800 s reads "2:10".
  const long long remaining = std::llround(model.pomodoroRemainingAt(now));
  m.centred(8, std::to_string(remaining / 3600) + ":" + twoDigits(remaining / 60 % 60),
            s.running ? kGreen : kDim);
  // Running: a lamp that blinks each second; paused: two bars.
  if (s.running) {
    // Truncating now to whole seconds lights the lamp at (30, 1) on every even second and leaves
    // it dark on every odd one.
    if (static_cast<long long>(now) % 2 == 0) m.set(30, 1, kRed);
  } else {
    for (int y = 1; y < 4; ++y) {
      m.set(28, y, kRed);
      m.set(30, y, kRed);
    }
  }
}

}  // namespace

// Out-of-range writes are dropped, which is how off-screen text gets clipped.
void LedMatrix::set(int x, int y, std::uint32_t colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  leds_[y][x] = colour;
}

// Each glyph adds its width plus a one-LED gap, and the last gap is taken back: "12:34" is
// 3+3+1+3+3 plus four gaps, 17 LEDs.
int LedMatrix::textWidth(std::string_view text) {
  int width = 0;
  for (char c : text) width += glyphWidth(*glyph(c)) + 1;
  return width > 0 ? width - 1 : 0;
}

int LedMatrix::text(int x, int y, std::string_view text, std::uint32_t colour) {
  for (char c : text) {
    const Glyph& g = *glyph(c);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < glyphWidth(g); ++col) {
        if (g.rows[row][col] == '#') set(x + col, y + row, colour);
      }
    }
    x += glyphWidth(g) + 1;
  }
  // x has moved one gap past the last glyph, so x - 1 is the column just after it: the start plus
  // textWidth.
  return x - 1;
}

// Integer halving puts any odd spare LED on the right: "12:34" starts at (32 - 17) / 2 = 7.
void LedMatrix::centred(int y, std::string_view line, std::uint32_t colour) {
  text((kWidth - textWidth(line)) / 2, y, line, colour);
}

// A fresh matrix has every LED at 0 (off); only the painted cells change.
LedMatrix LedMatrix::draw(const StationModel& model, double now) {
  LedMatrix m;
  switch (model.state().panel) {
    case Panel::clock:
      drawClock(m, model, now);
      break;
    case Panel::gamePad:
      drawGamePad(m, model, now);
      break;
    case Panel::pomodoro:
      drawPomodoro(m, model, now);
      break;
  }
  // The link lamp is drawn last so that no panel can cover it.
  if (model.state().linked) m.set(31, 0, kBlue);
  return m;
}

}  // namespace corvane::station
