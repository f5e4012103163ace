#pragma once

// Drives a screen through its life cycle as the window would, and reads labels back.

#include <memory>
#include <string>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace corvane::app::test {

inline void appear(ui::ViewController& screen) {
  screen.loadViewIfNeeded();
  screen.beginAppearance(false);
  screen.endAppearance(false);
  foundation::MainLoop::main().runUntilIdle();
}

inline void disappear(ui::ViewController& screen) {
  screen.beginDisappearance(false);
  screen.endDisappearance(false);
  foundation::MainLoop::main().runUntilIdle();
}

inline std::string labelText(const std::weak_ptr<ui::Label>& label) {
  auto locked = label.lock();
  return locked ? locked->text().value_or("") : std::string();
}

}  // namespace corvane::app::test
