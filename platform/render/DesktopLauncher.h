#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/foundation/OptionParser.h"
#include "platform/render/DesktopWindow.h"
#include "platform/ui/Window.h"

namespace corvane::render {

// What a program needs to put its window on the desktop: the command-line options of the
// desktop window and the hook that attaches it once the application's window has its first
// screen. Main thread only.
class DesktopLauncher {
 public:
  // Declares the window's options on `parser` ("--snapshot DIR", "--scale N" and the
  // repeatable "--tap X,Y@SECONDS", "--type TEXT@SECONDS" and "--key KEY@SECONDS"); the
  // launcher keeps what they say and must outlive the parse.
  void declareOptions(foundation::OptionParser& parser);

  const DesktopOptions& options() const { return options_; }
  // Whether anything must attach to the window: a visible window, snapshots or scripted taps
  // (a headless run may tap through its screens).
  bool needsWindowHook(bool headless) const {
    return !headless || options_.snapshotDir || !options_.taps.empty();
  }

  // Connects to the display ahead of the window, unless `headless`, and holds the connection
  // until detach(). A program that opens a window calls it first thing, while the process runs
  // no other thread: the connection asks for the desktop's session bus (SDL's input methods and
  // screen saver), and where the environment names none the bus library forks the process to
  // start one. A fork copies one thread only, and the copy may then wait forever for a lock
  // (the memory allocator's) that another thread held at that instant: it never execs nor
  // exits, and the process waits for it with the window unopened. A display that cannot be
  // opened is left to attach(), which says why.
  void openDisplay(bool headless);

  // Attaches the desktop window (an SDL window unless `headless`) to `window` and keeps it
  // until the launcher goes away. On failure prints the reason, asks the main loop to quit
  // and remembers the failure.
  void attach(ui::Window& window, bool headless);
  bool failed() const { return failed_; }
  // Lets the window go (writes the last snapshot), and the display. Call before the program
  // ends.
  void detach();

 private:
  DesktopOptions options_;
  std::shared_ptr<DesktopWindow> desktop_;
  bool failed_ = false;
  bool displayHeld_ = false;
};

}  // namespace corvane::render
