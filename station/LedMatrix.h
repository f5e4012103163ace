#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "station/StationModel.h"

namespace corvane::station {

// The station's display: 32 x 16 LEDs, each 0xRRGGBB (0 is an LED that is off). Drawing is
// pure: the same state and time give the same picture.
class LedMatrix {
 public:
  static constexpr int kWidth = 32;
  static constexpr int kHeight = 16;

  // The picture for `model` at station time `now`.
  static LedMatrix draw(const StationModel& model, double now);

  std::uint32_t at(int x, int y) const { return leds_[y][x]; }
  void set(int x, int y, std::uint32_t colour);
  // Writes `text` in the 3 x 5 LED font with its top-left at (x, y); returns the x after it.
  int text(int x, int y, std::string_view text, std::uint32_t colour);
  // Width in LEDs of `text` in that font.
  static int textWidth(std::string_view text);
  void centred(int y, std::string_view text, std::uint32_t colour);

 private:
  std::array<std::array<std::uint32_t, kWidth>, kHeight> leds_{};
};

}  // namespace corvane::station
