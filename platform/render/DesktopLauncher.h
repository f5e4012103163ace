#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/render/DesktopWindow.h"
#include "platform/ui/Window.h"

namespace corvane::render {

// What a program needs to put its window on the desktop: the command-line options of the
// desktop window and the hook that attaches it once the application's window has its first
// screen. Main thread only.
class DesktopLauncher {
 public:
  // The options this launcher understands, for a program's usage text.
  static constexpr const char* kUsage =
      "  --snapshot DIR        write a PNG of every screen as it is shown into DIR\n"
      "  --scale N             enlarge the window N times (whole pixels, 1 to 8)\n"
      "  --tap X,Y@SECONDS     tap the window at point X,Y SECONDS after it shows (repeatable)\n";

  // Takes "--snapshot DIR", "--scale N" and "--tap X,Y@SECONDS" out of argv (argc shrinks), leaving
  // the rest for the program's own parser. InvalidInput names a missing or bad value.
  static foundation::Result<DesktopLauncher> fromArguments(int& argc, char** argv);

  const DesktopOptions& options() const { return options_; }
  // Whether anything must attach to the window: a visible window or snapshots.
  bool needsWindowHook(bool headless) const { return !headless || options_.snapshotDir; }

  // Attaches the desktop window (an SDL window unless `headless`) to `window` and keeps it
  // until the launcher goes away. On failure prints the reason, asks the main loop to quit
  // and remembers the failure.
  void attach(ui::Window& window, bool headless);
  bool failed() const { return failed_; }
  // Lets the window go (writes the last snapshot). Call before the program ends.
  void detach() { desktop_.reset(); }

 private:
  DesktopOptions options_;
  std::shared_ptr<DesktopWindow> desktop_;
  bool failed_ = false;
};

}  // namespace corvane::render
