#pragma once

#include "platform/ui/Color.h"

namespace corvane::widgets {

// The system's named colours as the dark night-sky look shows them.
inline ui::Color systemPurple() {
  return ui::Color::rgba8(0xbf, 0x5a, 0xf2);
}

}  // namespace corvane::widgets
