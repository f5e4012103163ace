/*
 * Keeps a program's desktop-window command-line settings and manages the window's lifetime.
 * declareOptions binds each option into options_, and the three parsers turn scripted taps and
 * keys into values. openDisplay, attach and detach then run in that order, and detach lets the
 * display go after the window.
 */
#include "platform/render/DesktopLauncher.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/base/NumberFormat.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::render {
namespace {

// "X,Y@SECONDS" -> a scripted tap.
std::optional<DesktopOptions::ScriptedTap> parseTap(std::string_view text) {
  const auto comma = text.find(',');
  const auto at = text.find('@');
  if (comma == std::string_view::npos || at == std::string_view::npos || at < comma)
    return std::nullopt;
  auto x = foundation::parseFixedDecimal(text.substr(0, comma));
  auto y = foundation::parseFixedDecimal(text.substr(comma + 1, at - comma - 1));
  auto seconds = foundation::parseFixedDecimal(text.substr(at + 1));
  if (!x || !y || !seconds || *x < 0 || *y < 0 || *seconds < 0) return std::nullopt;
  return DesktopOptions::ScriptedTap{{*x, *y}, *seconds};
}

// "TEXT@SECONDS" -> typed text (the last "@" ends the text, which may hold one itself).
std::optional<DesktopOptions::ScriptedKey> parseTyping(std::string_view text) {
  // The text is split at the last @: "a@b@2" types "a@b" at 2 seconds, and an @ in first place
  // leaves no text, so it is refused.
  const auto at = text.rfind('@');
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  auto seconds = foundation::parseFixedDecimal(text.substr(at + 1));
  if (!seconds || *seconds < 0) return std::nullopt;
  return DesktopOptions::ScriptedKey{DesktopOptions::ScriptedKey::Kind::text,
                                     std::string(text.substr(0, at)), *seconds};
}

// "backspace@SECONDS" or "return@SECONDS" -> a key.
std::optional<DesktopOptions::ScriptedKey> parseKey(std::string_view text) {
  using Kind = DesktopOptions::ScriptedKey::Kind;
  // Only backspace and return are known names; return becomes Kind::enter.
  const auto at = text.find('@');
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view name = text.substr(0, at);
  auto seconds = foundation::parseFixedDecimal(text.substr(at + 1));
  if (!seconds || *seconds < 0) return std::nullopt;
  if (name == "backspace") return DesktopOptions::ScriptedKey{Kind::backspace, {}, *seconds};
  if (name == "return") return DesktopOptions::ScriptedKey{Kind::enter, {}, *seconds};
  return std::nullopt;
}

}  // namespace

void DesktopLauncher::declareOptions(foundation::OptionParser& parser) {
  using foundation::OptionValue;
  // Parsed values land in options_ directly. --type and --key both feed options_.keys, and --scale
  // is bounded to 1 to 8.
  parser
      .option("--snapshot", OptionValue::path(options_.snapshotDir),
              "write a PNG of every screen as it is shown into DIR")
      .option("--scale", OptionValue::integer(options_.scale, 1, 8),
              "enlarge the window N times (whole pixels, 1 to 8)")
      .repeatable("--tap",
                  OptionValue::custom<DesktopOptions::ScriptedTap>(
                      OptionValue::into<DesktopOptions::ScriptedTap>(options_.taps), "X,Y@SECONDS",
                      "X,Y@SECONDS", parseTap),
                  "tap the window at point X,Y SECONDS after it shows (repeatable)")
      .repeatable("--type",
                  OptionValue::custom<DesktopOptions::ScriptedKey>(
                      OptionValue::into<DesktopOptions::ScriptedKey>(options_.keys), "TEXT@SECONDS",
                      "TEXT@SECONDS", parseTyping),
                  "type TEXT into the field being edited SECONDS after the window\n"
                  "shows (repeatable)")
      .repeatable("--key",
                  OptionValue::custom<DesktopOptions::ScriptedKey>(
                      OptionValue::into<DesktopOptions::ScriptedKey>(options_.keys), "KEY@SECONDS",
                      "KEY@SECONDS", parseKey),
                  "press KEY (backspace or return) SECONDS after the window shows\n"
                  "(repeatable)");
}

void DesktopLauncher::openDisplay(bool headless) {
  // A failed hold leaves displayHeld_ false, so a later call tries again and detach releases
  // nothing.
  if (headless || displayHeld_) return;
  displayHeld_ = DesktopWindow::holdDisplay();
}

void DesktopLauncher::detach() {
  // The window goes before the display it uses; exchange clears the flag so a second detach
  // releases nothing.
  desktop_.reset();
  if (std::exchange(displayHeld_, false)) DesktopWindow::releaseDisplay();
}

void DesktopLauncher::attach(ui::Window& window, bool headless) {
  // This is a copy, so the showWindow taken from headless never alters options_. The window must
  // already be owned by a shared_ptr for shared_from_this to work.
  DesktopOptions options = options_;
  options.showWindow = !headless;
  auto shared = std::static_pointer_cast<ui::Window>(window.shared_from_this());
  auto attached = DesktopWindow::attach(shared, options);
  if (!attached) {
    foundation::Console::print("corvane: " + attached.error().message);
    failed_ = true;
    // The loop has not started yet: leave on its first turn.
    foundation::MainLoop::main().quitOnNextTurn();
    return;
  }
  // Holding this pointer keeps the desktop window alive, because its frame timer and scripted
  // input hold it only weakly.
  desktop_ = std::move(attached).value();
}

}  // namespace corvane::render
