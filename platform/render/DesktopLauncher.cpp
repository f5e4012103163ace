#include "platform/render/DesktopLauncher.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::render {
namespace {

std::optional<double> number(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

// "X,Y@SECONDS" -> a scripted tap.
std::optional<DesktopOptions::ScriptedTap> parseTap(std::string_view text) {
  const auto comma = text.find(',');
  const auto at = text.find('@');
  if (comma == std::string_view::npos || at == std::string_view::npos || at < comma)
    return std::nullopt;
  auto x = number(text.substr(0, comma));
  auto y = number(text.substr(comma + 1, at - comma - 1));
  auto seconds = number(text.substr(at + 1));
  if (!x || !y || !seconds) return std::nullopt;
  return DesktopOptions::ScriptedTap{{*x, *y}, *seconds};
}

}  // namespace

foundation::Result<DesktopLauncher> DesktopLauncher::fromArguments(int& argc, char** argv) {
  DesktopLauncher launcher;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg != "--snapshot" && arg != "--scale" && arg != "--tap") {
      argv[kept++] = argv[i];
      continue;
    }
    if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
      return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                   std::string(arg) + " needs a value");
    }
    const std::string_view value = argv[++i];
    if (arg == "--snapshot") {
      launcher.options_.snapshotDir = std::filesystem::path(value);
      continue;
    }
    if (arg == "--tap") {
      auto tap = parseTap(value);
      if (!tap) {
        return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                     "--tap needs X,Y@SECONDS, not \"" + std::string(value) + "\"");
      }
      launcher.options_.taps.push_back(*tap);
      continue;
    }
    int scale = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    if (error != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 8) {
      return foundation::makeError(
          foundation::ErrorKind::InvalidInput,
          "--scale needs a whole number from 1 to 8, not \"" + std::string(value) + "\"");
    }
    launcher.options_.scale = scale;
  }
  argv[kept] = nullptr;
  argc = kept;
  return launcher;
}

void DesktopLauncher::attach(ui::Window& window, bool headless) {
  DesktopOptions options = options_;
  options.showWindow = !headless;
  auto shared = std::static_pointer_cast<ui::Window>(window.shared_from_this());
  auto attached = DesktopWindow::attach(shared, options);
  if (!attached) {
    foundation::Console::print("corvane: " + attached.error().message);
    failed_ = true;
    // The loop has not started yet (it would forget a quit asked for now): leave on its
    // first turn.
    foundation::MainLoop::main().async([] { foundation::MainLoop::main().quit(); });
    return;
  }
  desktop_ = std::move(attached).value();
}

}  // namespace corvane::render
