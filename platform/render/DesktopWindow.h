#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace corvane::render {

struct DesktopOptions {
  // Open an SDL window on the display; false only records snapshots.
  bool showWindow = true;
  // Whole pixels per point of the window.
  int scale = 1;
  // Where a PNG of every screen goes as it is shown ("01-MainUIViewController.png"...);
  // nullopt records nothing.
  std::optional<std::filesystem::path> snapshotDir;
  std::string title = "Corvane";
  // Scripted taps (demos, smoke tests): a tap at `point` (window points) `afterSeconds` after
  // the window is attached, on the main loop's clock.
  struct ScriptedTap {
    ui::Point point;
    double afterSeconds = 0;
  };
  std::vector<ScriptedTap> taps;
  // Scripted typing: text typed, a backspace or the return key, `afterSeconds` after the window
  // is attached. With a window of its own the keys go through the desktop's event queue as
  // real typing does; without one, straight to the ui::Window.
  struct ScriptedKey {
    enum class Kind { text, backspace, enter };
    Kind kind = Kind::text;
    std::string text;
    double afterSeconds = 0;
  };
  std::vector<ScriptedKey> keys;
};

// Shows a ui::Window on the desktop: an SDL window of the phone's size (× scale, lowered to
// what fits the screen) whose pixels the ViewRenderer draws. Mouse presses become touches on
// the hit-tested view, drags and the wheel scroll the scroll view under the pointer (a drag
// pans a map view and the wheel zooms it about the pointer; a view may take a drag of its own,
// as a table row swiped sideways does), and closing the window quits the main loop. While a
// text field in the window is being edited the window takes the desktop's text input (UTF-8,
// so text from an input method arrives whole), backspace and return, and shows the input
// method's candidates by the field. Redraws are coalesced: a frame is drawn only when a view asked
// for it or something animates; the window looks for input 60 times a second on the main loop.
//
// With a snapshot directory, a PNG of each screen that comes up is written after its first
// frame, and again (the screen's last state) when the window goes away; beside each, its
// "<picture>.layout.json" lists every text drawn with its frame, ink box and font in points,
// and with CORVANE_SNAPSHOT_GLYPHS=1 in the environment "<picture>.glyphs.png" shows the texts'
// glyphs alone (DrawingLog::recordGlyphs).
//
// Made and used on the main thread; the caller keeps it alive while the loop runs. Watches
// the ui::Window weakly.
class DesktopWindow : public ui::WindowObserver,
                      public std::enable_shared_from_this<DesktopWindow> {
 public:
  // Whether SDL can open a window here (a display is present).
  static bool displayAvailable();
  // Connects to the display (SDL's video) and holds the connection, which the windows opened
  // meanwhile share, until releaseDisplay(). False when it cannot (attach() then says why).
  static bool holdDisplay();
  static void releaseDisplay();
  // The largest scale up to `requested` at which a window of `points` (plus its title bar)
  // fits a usable screen area of `screenWidth` × `screenHeight` pixels; at least 1.
  static int fittingScale(int requested, ui::Size points, int screenWidth, int screenHeight);
  // Attaches to `window`. Unavailable when a window is asked for and SDL cannot open one;
  // Io when the snapshot directory cannot be made.
  static foundation::Result<std::shared_ptr<DesktopWindow>> attach(
      const std::shared_ptr<ui::Window>& window, DesktopOptions options);
  ~DesktopWindow() override;

  void windowNeedsDisplay(ui::Window&) override;
  void windowContentChanged(ui::Window&) override;

  // One turn: handles pending input, then draws when needed (called by the frame timer).
  void pump();
  // Draws a frame now and writes the pending snapshot, if any.
  void drawFrame();
  // Window pixels per point: the scale asked for, or less when that does not fit the screen.
  int scale() const { return options_.scale; }
  // Snapshots written so far (file names, in order).
  const std::vector<std::filesystem::path>& snapshots() const { return snapshots_; }
  // The application icon the window took up last: its picture ("images/<name>.png") is the
  // window's icon. Followed on every turn; "" before a window opens.
  const std::string& iconImageName() const { return iconName_; }

 private:
  DesktopWindow(const std::shared_ptr<ui::Window>& window, DesktopOptions options);
  foundation::Status openWindow();
  void handleEvents();
  void writeSnapshot(bool renameForNewScreen);
  void followAppIcon();
  // Raises the window (restoring it when minimised) when a URL brought the app forward.
  void followForeground();
  void beginDrag(ui::Point point);
  void dragTo(ui::Point point);
  void endDrag(ui::Point point);
  void wheel(ui::Point point, double dx, double dy);
  void followTextInput();
  void sendScriptedKey(const DesktopOptions::ScriptedKey& key);
  ui::Point pointerToWindow(int x, int y) const;

  std::weak_ptr<ui::Window> window_;
  DesktopOptions options_;
  ViewRenderer renderer_;
  std::optional<Surface> surface_;
  std::shared_ptr<foundation::Timer> frameTimer_;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool dirty_ = true;
  bool screenChanged_ = true;
  bool firstFrameQueued_ = false;
  std::vector<std::filesystem::path> snapshots_;
  // The texts of the last frame, written beside each snapshot.
  DrawingLog frameLog_;
  std::string iconName_;
  int foregroundSeen_ = 0;
  bool textInputOn_ = false;

  // Pointer state: a press that moves far enough becomes a drag of a scroll view.
  bool pressed_ = false;
  bool dragging_ = false;
  ui::Point pressPoint_;
  ui::Point dragStartOffset_;
  // The scroll view that a drag moves, or the view that takes the drag itself.
  std::weak_ptr<ui::View> dragTarget_;
  bool dragTakerActive_ = false;
};

}  // namespace corvane::render
