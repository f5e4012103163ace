#include "platform/render/DesktopWindow.h"

#include <SDL.h>
#include <cairo.h>
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/LazyLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace corvane::render {
namespace {

// SDL is loaded when a window is first asked for: a run without one never loads it, nor the
// window system's and sound system's libraries it brings.
foundation::LazyLibrary& sdlLibrary() {
  static foundation::LazyLibrary library("libSDL2-2.0.so.0");
  return library;
}
#define LAZY_SDL(name) CORVANE_LAZY_FUNCTION(sdlLibrary(), name)

constexpr double kFrameSeconds = 1.0 / 60;
// How far (points) a press moves before it counts as a drag instead of a tap.
constexpr double kDragSlop = 6;
constexpr double kWheelStep = 40;
// Room the desktop's title bar and frame take around a window, in pixels.
constexpr int kWindowFramePixels = 48;

// "corvane::app::MainUIViewController" -> "MainUIViewController".
std::string screenName(const ui::ViewController& controller) {
  const char* mangled = typeid(controller).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::shared_ptr<ui::ScrollView> scrollViewAt(ui::Window& window, ui::Point point) {
  for (auto view = window.hitTest(point); view; view = view->superview()) {
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
        scroll && scroll->isScrollEnabled()) {
      return scroll;
    }
  }
  return nullptr;
}

// The view under the press that takes a drag of its own (a table row swiped sideways), if any.
std::shared_ptr<ui::View> dragTakerAt(ui::Window& window, ui::Point press, ui::Point translation) {
  for (auto view = window.hitTest(press); view; view = view->superview()) {
    if (view->takesDrag(view->convertFromView(press, &window), translation)) return view;
  }
  return nullptr;
}

}  // namespace

bool DesktopWindow::displayAvailable() {
  if (!sdlLibrary().isLoaded()) return false;
  if (LAZY_SDL(SDL_WasInit)(SDL_INIT_VIDEO) != 0) return true;
  if (LAZY_SDL(SDL_InitSubSystem)(SDL_INIT_VIDEO) != 0) return false;
  LAZY_SDL(SDL_QuitSubSystem)(SDL_INIT_VIDEO);
  return true;
}

bool DesktopWindow::holdDisplay() {
  return sdlLibrary().load().empty() && LAZY_SDL(SDL_InitSubSystem)(SDL_INIT_VIDEO) == 0;
}

void DesktopWindow::releaseDisplay() {
  LAZY_SDL(SDL_QuitSubSystem)(SDL_INIT_VIDEO);
}

int DesktopWindow::fittingScale(int requested, ui::Size points, int screenWidth, int screenHeight) {
  int scale = std::max(requested, 1);
  while (scale > 1 && (points.width * scale > screenWidth ||
                       points.height * scale + kWindowFramePixels > screenHeight)) {
    --scale;
  }
  return scale;
}

DesktopWindow::DesktopWindow(const std::shared_ptr<ui::Window>& window, DesktopOptions options)
    : window_(window),
      options_(std::move(options)),
      renderer_(RenderOptions{static_cast<double>(std::max(options_.scale, 1)), std::nullopt}) {
  options_.scale = std::max(options_.scale, 1);
  // For the legibility checks: the picture of the glyphs alone beside each snapshot.
  if (const char* glyphs = std::getenv("CORVANE_SNAPSHOT_GLYPHS"); glyphs && *glyphs == '1') {
    frameLog_.recordGlyphs();
  }
}

foundation::Result<std::shared_ptr<DesktopWindow>> DesktopWindow::attach(
    const std::shared_ptr<ui::Window>& window, DesktopOptions options) {
  if (options.snapshotDir) {
    std::error_code ec;
    std::filesystem::create_directories(*options.snapshotDir, ec);
    if (ec) {
      return foundation::makeError(foundation::ErrorKind::Io,
                                   "cannot make the snapshot directory " +
                                       options.snapshotDir->string() + ": " + ec.message());
    }
  }
  // Held from the screen's measure until the window is open: quitting video between the two
  // would connect to the display twice, a good part of a second on a virtual one.
  const bool videoHeld = options.showWindow && sdlLibrary().isLoaded() &&
                         LAZY_SDL(SDL_InitSubSystem)(SDL_INIT_VIDEO) == 0;
  if (videoHeld && options.scale > 1) {
    SDL_Rect usable{};
    if (LAZY_SDL(SDL_GetDisplayUsableBounds)(0, &usable) == 0) {
      const ui::Size points{std::ceil(window->bounds().width()),
                            std::ceil(window->bounds().height())};
      const int fitting = fittingScale(options.scale, points, usable.w, usable.h);
      if (fitting < options.scale) {
        foundation::Console::print("--scale " + std::to_string(options.scale) +
                                   " does not fit the screen (" + std::to_string(usable.w) + " × " +
                                   std::to_string(usable.h) + "); the window uses --scale " +
                                   std::to_string(fitting));
        options.scale = fitting;
      }
    }
  }
  std::shared_ptr<DesktopWindow> desktop(new DesktopWindow(window, std::move(options)));
  if (desktop->options_.showWindow) {
    auto opened = desktop->openWindow();
    if (videoHeld) LAZY_SDL(SDL_QuitSubSystem)(SDL_INIT_VIDEO);  // the window holds its own
    if (!opened) return opened.error();
  }
  window->addObserver(desktop);
  std::weak_ptr<ui::Window> weakWindow = window;
  for (const auto& tap : desktop->options_.taps) {
    foundation::MainLoop::main().asyncAfter(tap.afterSeconds, [weakWindow, point = tap.point] {
      if (auto w = weakWindow.lock()) w->tap(point);
    });
  }
  std::weak_ptr<DesktopWindow> weak = desktop;
  for (const auto& key : desktop->options_.keys) {
    foundation::MainLoop::main().asyncAfter(key.afterSeconds, [weak, key] {
      if (auto self = weak.lock()) self->sendScriptedKey(key);
    });
  }
  desktop->frameTimer_ =
      foundation::Timer::scheduled(kFrameSeconds, true, [weak](foundation::Timer& timer) {
        if (auto self = weak.lock()) {
          self->pump();
        } else {
          timer.invalidate();
        }
      });
  return desktop;
}

DesktopWindow::~DesktopWindow() {
  if (frameTimer_) frameTimer_->invalidate();
  // The screen's last state replaces its first frame.
  if (options_.snapshotDir && !snapshots_.empty()) writeSnapshot(false);
  if (textInputOn_) LAZY_SDL(SDL_StopTextInput)();
  if (texture_) LAZY_SDL(SDL_DestroyTexture)(texture_);
  if (sdlRenderer_) LAZY_SDL(SDL_DestroyRenderer)(sdlRenderer_);
  if (sdlWindow_) {
    ui::Pasteboard::general().setSystemWriter(nullptr);
    LAZY_SDL(SDL_DestroyWindow)(sdlWindow_);
    LAZY_SDL(SDL_QuitSubSystem)(SDL_INIT_VIDEO);
  }
}

foundation::Status DesktopWindow::openWindow() {
  auto window = window_.lock();
  if (!window) return foundation::makeError(foundation::ErrorKind::Unavailable, "no window");
  if (const std::string& why = sdlLibrary().load(); !why.empty()) {
    return foundation::makeError(foundation::ErrorKind::Unavailable, "no display: " + why);
  }
  if (LAZY_SDL(SDL_InitSubSystem)(SDL_INIT_VIDEO) != 0) {
    return foundation::makeError(foundation::ErrorKind::Unavailable,
                                 std::string("no display: ") + LAZY_SDL(SDL_GetError)());
  }
  const int width = static_cast<int>(std::ceil(window->bounds().width())) * options_.scale;
  const int height = static_cast<int>(std::ceil(window->bounds().height())) * options_.scale;
  sdlWindow_ = LAZY_SDL(SDL_CreateWindow)(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (sdlWindow_) {
    sdlRenderer_ = LAZY_SDL(SDL_CreateRenderer)(sdlWindow_, -1, 0);
    if (!sdlRenderer_)
      sdlRenderer_ = LAZY_SDL(SDL_CreateRenderer)(sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdlRenderer_) {
    texture_ = LAZY_SDL(SDL_CreateTexture)(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  if (!texture_) {
    return foundation::makeError(foundation::ErrorKind::Unavailable,
                                 std::string("cannot open a window: ") + LAZY_SDL(SDL_GetError)());
  }
  followAppIcon();
  foregroundSeen_ = ui::Application::shared().foregroundRequests();
  // Text input is on only while a field is edited (SDL turns it on by itself at start).
  LAZY_SDL(SDL_StopTextInput)();
  // What the app copies goes to the desktop's clipboard too.
  ui::Pasteboard::general().setSystemWriter([](const std::string& text) {
    LAZY_SDL(SDL_SetClipboardText)(text.c_str());
  });
  return foundation::ok();
}

void DesktopWindow::followAppIcon() {
  const std::string name = ui::Application::shared().iconImageName();
  if (!sdlWindow_ || name == iconName_) return;
  iconName_ = name;
  auto image = ui::Image::named(name);
  const ui::Bitmap* bitmap = image ? image->bitmap() : nullptr;
  if (!bitmap || bitmap->bytesPerPixel != 4) return;
  // SDL copies the pixels; the surface only borrows them for the call.
  SDL_Surface* icon = LAZY_SDL(SDL_CreateRGBSurfaceWithFormatFrom)(
      const_cast<std::uint8_t*>(bitmap->data.data()), bitmap->width, bitmap->height, 32,
      bitmap->bytesPerRow, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  LAZY_SDL(SDL_SetWindowIcon)(sdlWindow_, icon);
  LAZY_SDL(SDL_FreeSurface)(icon);
}

void DesktopWindow::followForeground() {
  const int requests = ui::Application::shared().foregroundRequests();
  if (!sdlWindow_ || requests == foregroundSeen_) return;
  foregroundSeen_ = requests;
  if ((LAZY_SDL(SDL_GetWindowFlags)(sdlWindow_) & SDL_WINDOW_MINIMIZED) != 0)
    LAZY_SDL(SDL_RestoreWindow)(sdlWindow_);
  LAZY_SDL(SDL_RaiseWindow)(sdlWindow_);
}

void DesktopWindow::windowNeedsDisplay(ui::Window&) {
  dirty_ = true;
  // Without a window of our own nobody else draws: a new screen's first frame is drawn here
  // for its snapshot. Not at once but after the work the screen has already queued on the
  // main loop (the header sets its clock from there): the picture shows the screen as it is
  // first seen, not half-made.
  if (sdlWindow_ || !screenChanged_ || firstFrameQueued_) return;
  firstFrameQueued_ = true;
  foundation::MainLoop::main().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->firstFrameQueued_ = false;
    if (self->screenChanged_) self->drawFrame();
  });
}

void DesktopWindow::windowContentChanged(ui::Window&) {
  screenChanged_ = true;
  dirty_ = true;
}

void DesktopWindow::pump() {
  if (sdlWindow_) {
    handleEvents();
    followAppIcon();
    followForeground();
    followTextInput();
  }
  auto window = window_.lock();
  if (!window) return;
  const double now = foundation::MainLoop::main().now();
  if (dirty_ || ViewRenderer::needsDisplay(*window) || ViewRenderer::isAnimating(*window, now)) {
    drawFrame();
  }
}

void DesktopWindow::drawFrame() {
  auto window = window_.lock();
  if (!window) return;
  dirty_ = false;
  if (!surface_) {
    surface_ = Surface(static_cast<int>(std::ceil(window->bounds().width() * options_.scale)),
                       static_cast<int>(std::ceil(window->bounds().height() * options_.scale)));
  }
  if (options_.snapshotDir) {
    frameLog_.clear();
    DrawingLog::Scope logged(frameLog_);
    renderer_.renderInto(*surface_, *window);
  } else {
    renderer_.renderInto(*surface_, *window);
  }
  if (screenChanged_) {
    screenChanged_ = false;
    if (options_.snapshotDir) writeSnapshot(true);
  }
  if (!texture_) return;
  cairo_surface_t* handle = surface_->handle();
  LAZY_SDL(SDL_UpdateTexture)
  (texture_, nullptr, cairo_image_surface_get_data(handle), cairo_image_surface_get_stride(handle));
  LAZY_SDL(SDL_SetRenderDrawColor)(sdlRenderer_, 0, 0, 0, 255);
  LAZY_SDL(SDL_RenderClear)(sdlRenderer_);
  LAZY_SDL(SDL_RenderCopy)(sdlRenderer_, texture_, nullptr, nullptr);
  LAZY_SDL(SDL_RenderPresent)(sdlRenderer_);
}

void DesktopWindow::writeSnapshot(bool newScreen) {
  auto window = window_.lock();
  if (!window || !surface_) return;
  if (newScreen || snapshots_.empty()) {
    auto top = window->topViewController();
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02zu-", snapshots_.size() + 1);
    snapshots_.push_back(*options_.snapshotDir /
                         (prefix + (top ? screenName(*top) : std::string("Window")) + ".png"));
  }
  if (auto written = surface_->writePng(snapshots_.back()); !written) {
    foundation::Console::print("snapshot: " + written.error().message);
  } else if (auto laidOut = frameLog_.writeBeside(snapshots_.back(), options_.scale); !laidOut) {
    foundation::Console::print("snapshot: " + laidOut.error().message);
  }
}

ui::Point DesktopWindow::pointerToWindow(int x, int y) const {
  return {static_cast<double>(x) / options_.scale, static_cast<double>(y) / options_.scale};
}

void DesktopWindow::handleEvents() {
  SDL_Event event;
  while (LAZY_SDL(SDL_PollEvent)(&event)) {
    auto window = window_.lock();
    if (!window) return;
    switch (event.type) {
      case SDL_QUIT:
        foundation::MainLoop::main().quit();
        return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          foundation::MainLoop::main().quit();
          return;
        }
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) dirty_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          beginDrag(pointerToWindow(event.button.x, event.button.y));
        } else if (event.button.button == SDL_BUTTON_RIGHT && !pressed_) {
          window->secondaryClickAt(pointerToWindow(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (pressed_) dragTo(pointerToWindow(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
          endDrag(pointerToWindow(event.button.x, event.button.y));
        }
        break;
      case SDL_TEXTINPUT:
        window->insertText(event.text.text);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_BACKSPACE) {
          window->deleteBackward();
        } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
          window->pressReturn();
        }
        break;
      case SDL_MOUSEWHEEL:
        // Where the pointer was when the wheel turned (not where it is by now).
        wheel(pointerToWindow(event.wheel.mouseX, event.wheel.mouseY), event.wheel.x,
              event.wheel.y);
        break;
      default:
        break;
    }
  }
}

void DesktopWindow::followTextInput() {
  auto window = window_.lock();
  const bool wanted = window && window->wantsTextInput();
  if (wanted) {
    if (auto field = window->textInputRect()) {
      SDL_Rect rect{static_cast<int>(field->x() * options_.scale),
                    static_cast<int>(field->y() * options_.scale),
                    static_cast<int>(field->width() * options_.scale),
                    static_cast<int>(field->height() * options_.scale)};
      LAZY_SDL(SDL_SetTextInputRect)(&rect);
    }
  }
  if (wanted == textInputOn_) return;
  textInputOn_ = wanted;
  if (wanted) {
    LAZY_SDL(SDL_StartTextInput)();
  } else {
    LAZY_SDL(SDL_StopTextInput)();
  }
}

void DesktopWindow::sendScriptedKey(const DesktopOptions::ScriptedKey& key) {
  using Kind = DesktopOptions::ScriptedKey::Kind;
  if (!sdlWindow_) {
    auto window = window_.lock();
    if (!window) return;
    if (key.kind == Kind::text) window->insertText(key.text);
    if (key.kind == Kind::backspace) window->deleteBackward();
    if (key.kind == Kind::enter) window->pressReturn();
    return;
  }
  SDL_Event event{};
  if (key.kind != Kind::text) {
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key.kind == Kind::enter ? SDLK_RETURN : SDLK_BACKSPACE;
    LAZY_SDL(SDL_PushEvent)(&event);
    return;
  }
  // A text event holds a few bytes; longer text goes in pieces cut between characters.
  constexpr std::size_t kRoom = sizeof(event.text.text) - 1;
  for (std::size_t at = 0; at < key.text.size();) {
    std::size_t end = std::min(at + kRoom, key.text.size());
    while (end > at && end < key.text.size() &&
           (static_cast<unsigned char>(key.text[end]) & 0xC0) == 0x80) {
      --end;
    }
    event = SDL_Event{};
    event.type = SDL_TEXTINPUT;
    key.text.copy(event.text.text, end - at, at);
    LAZY_SDL(SDL_PushEvent)(&event);
    at = end;
  }
}

void DesktopWindow::beginDrag(ui::Point point) {
  auto window = window_.lock();
  if (!window) return;
  pressed_ = true;
  dragging_ = false;
  pressPoint_ = point;
  auto scroll = scrollViewAt(*window, point);
  dragTarget_ = scroll;
  dragStartOffset_ = scroll ? scroll->contentOffset() : ui::Point{};
  window->touchDown(point);
}

void DesktopWindow::dragTo(ui::Point point) {
  auto window = window_.lock();
  if (!window) return;
  const ui::Point translation{point.x - pressPoint_.x, point.y - pressPoint_.y};
  if (pressed_ && !dragging_ && std::hypot(translation.x, translation.y) >= kDragSlop) {
    // Past the slop the press may be a drag after all: a view that takes drags of its own comes
    // before the scroll view under the press, and whatever was pressed lets go.
    auto taker = dragTakerAt(*window, pressPoint_, translation);
    if (taker) {
      dragTarget_ = taker;
      dragTakerActive_ = true;
    }
    if (taker || !dragTarget_.expired()) {
      dragging_ = true;
      window->touchCancel();
    }
  }
  if (!dragging_) {
    // Nothing scrolls here: the view that took the press follows the pointer itself.
    if (pressed_ && dragTarget_.expired()) window->touchMove(point);
    return;
  }
  auto target = dragTarget_.lock();
  if (!target) return;
  if (dragTakerActive_) {
    target->dragMoved(translation);
  } else if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(target)) {
    scroll->setContentOffset(scroll->draggedOffset(
        {dragStartOffset_.x - translation.x, dragStartOffset_.y - translation.y}));
  }
}

void DesktopWindow::endDrag(ui::Point point) {
  pressed_ = false;
  auto window = window_.lock();
  if (!window) return;
  if (!dragging_) {
    window->touchUp(point);
    return;
  }
  dragging_ = false;
  if (std::exchange(dragTakerActive_, false)) {
    if (auto taker = dragTarget_.lock()) {
      taker->dragEnded({point.x - pressPoint_.x, point.y - pressPoint_.y});
    }
    return;
  }
  if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(dragTarget_.lock())) {
    // Ends as a user's scroll does: clamped, snapped to a page, the delegate told (a pull past
    // the top lets a refresh header refresh).
    const ui::Point end{dragStartOffset_.x - (point.x - pressPoint_.x),
                        dragStartOffset_.y - (point.y - pressPoint_.y)};
    scroll->setContentOffset(dragStartOffset_);
    scroll->simulateScroll(end);
  }
}

void DesktopWindow::wheel(ui::Point point, double dx, double dy) {
  auto window = window_.lock();
  if (!window) return;
  // A view that uses the wheel itself comes before the scroll view around it.
  for (auto view = window->hitTest(point); view; view = view->superview()) {
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
        scroll && scroll->isScrollEnabled()) {
      break;
    }
    if (view->wheelTurned(view->convertFromView(point, window.get()), dx, dy)) return;
  }
  auto scroll = scrollViewAt(*window, point);
  if (!scroll) return;
  const bool vertical = scroll->contentSize().height > scroll->bounds().height();
  // A sideways pager takes the ordinary wheel as sideways movement.
  if (!vertical && dx == 0) std::swap(dx, dy);
  const ui::Point offset = scroll->contentOffset();
  ui::Point target{offset.x + dx * kWheelStep * (vertical ? 1 : -1), offset.y - dy * kWheelStep};
  if (scroll->isPagingEnabled()) {
    // A step less than half a page would snap back to the same page: one step turns one
    // page, as a drag past the middle does.
    const double width = scroll->bounds().width();
    const double height = scroll->bounds().height();
    if (target.x != offset.x && width > 0)
      target.x = (std::round(offset.x / width) + (target.x > offset.x ? 1 : -1)) * width;
    if (target.y != offset.y && height > 0)
      target.y = (std::round(offset.y / height) + (target.y > offset.y ? 1 : -1)) * height;
  }
  scroll->simulateScroll(target);
}

}  // namespace corvane::render
