#pragma once

#include "platform/ui/Color.h"

namespace corvane::home {

// The host's colours, from the app's night-sky palette.
struct HomePalette {
  static ui::Color text() { return ui::Color::rgba8(0xe8, 0xec, 0xff); }
  static ui::Color dimText() { return ui::Color::rgba8(0x8d, 0x96, 0xd8); }
  static ui::Color accent() { return ui::Color::rgba8(0xff, 0xd2, 0x3f); }
  // A widget's place before its first picture.
  static ui::Color plate() { return ui::Color::rgba8(0x16, 0x18, 0x38, 0xb0); }
  static ui::Color plateBorder() { return ui::Color::rgba8(0x3a, 0x46, 0x90); }
  static ui::Color dock() { return ui::Color::rgba8(0x16, 0x18, 0x38, 0xd8); }
  static ui::Color dockBorder() { return ui::Color::rgba8(0x3a, 0x3c, 0x73); }
};

}  // namespace corvane::home
