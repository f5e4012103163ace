/*
 * Drives the Today page. start opens a channel and client to the extension, and load asks the
 * widget to load, retried through retry_, then shows compact and starts the watch loop once.
 * showMode asks the extension for a size, resizes the card and draws. watch keeps one draw
 * waiting, asking again after each answer, or after kRedrawSeconds when one fails. Each callback
 * holds the page weakly and checks client_, so answers arriving after stop or destruction do
 * nothing.
 */
#include "home/TodayPage.h"

#include "home/AppLauncher.h"
#include "platform/foundation/Console.h"

namespace corvane::home {

using foundation::Console;
using foundation::Result;

std::shared_ptr<TodayPage> TodayPage::make(HostEnvironment environment,
                                           std::shared_ptr<HostSnapshots> snapshots) {
  // The constructor is private, so make_shared cannot reach it; the page must sit in a shared_ptr
  // before the weak pointers here and weak_from_this work.
  std::shared_ptr<TodayPage> page(new TodayPage(std::move(environment), std::move(snapshots)));
  std::weak_ptr<TodayPage> weak = page;
  page->screen_ =
      TodayPageViewController::make({[weak] {
                                       auto self = weak.lock();
                                       if (!self) return;
                                       // The key toggles: from compact it asks for expanded, from
                                       // expanded for compact.
                                       self->showMode(self->mode_ == ui::WidgetDisplayMode::compact
                                                          ? ui::WidgetDisplayMode::expanded
                                                          : ui::WidgetDisplayMode::compact);
                                     },
                                     [weak](ui::Point point) {
                                       if (auto self = weak.lock()) self->tap(point);
                                     }});
  return page;
}

void TodayPage::start() {
  auto found = environment_.findExtension(kExtensionPoint);
  if (!found) {
    Console::print("corvane-home: no Today widget in " + environment_.extensionsDir.string());
    return;
  }
  channel_ = environment_.openChannel(*found);
  client_ = std::make_shared<extensions::TodayWidgetClient>(channel_);
  load();
}

void TodayPage::stop() {
  // Both timers go first, so neither can call load or watch after the client is dropped.
  retry_.cancel();
  if (redraw_) redraw_->invalidate();
  redraw_.reset();
  // Answers still on their way find no client and ask nothing more.
  client_.reset();
  watching_ = false;
  HostEnvironment::closeChannel(channel_);
}

void TodayPage::load() {
  std::weak_ptr<TodayPage> weak = weak_from_this();
  client_->load([weak](foundation::Result<ui::WidgetDisplayMode> largest) {
    auto self = weak.lock();
    if (!self) return;
    if (!largest) {
      return self->retry_.later("the Today widget did not load: " + largest.error().message,
                                [weak] {
                                  if (auto again = weak.lock()) again->load();
                                });
    }
    self->retry_.succeeded();
    self->screen_->setExpandable(*largest == ui::WidgetDisplayMode::expanded);
    self->showMode(ui::WidgetDisplayMode::compact);
    // A later successful load, after a retry, does not start a second watch loop beside the one
    // already waiting; stop clears the flag so a new start watches again.
    if (!self->watching_) {
      self->watching_ = true;
      self->watch();
    }
  });
}

void TodayPage::showMode(ui::WidgetDisplayMode mode) {
  if (!client_) return;
  std::weak_ptr<TodayPage> weak = weak_from_this();
  // Expanded allows at most 360 by 616 points, compact 360 by 110; the height the extension
  // answers then sizes the card.
  const ui::Size maximum{TodayPageViewController::kWidgetWidth,
                         mode == ui::WidgetDisplayMode::expanded
                             ? TodayPageViewController::kMaximumHeight
                             : TodayPageViewController::kCompactHeight};
  client_->displayMode(mode, maximum, [weak, mode](foundation::Result<ui::Size> size) {
    auto self = weak.lock();
    if (!self || !size) return;
    // mode_ changes only when the extension answers, so a failed answer leaves the key and the
    // card as they were.
    self->mode_ = mode;
    self->screen_->setDisplayMode(mode == ui::WidgetDisplayMode::expanded, size->height);
    self->draw();
  });
}

void TodayPage::draw() {
  if (!client_) return;
  std::weak_ptr<TodayPage> weak = weak_from_this();
  client_->draw(environment_.scale, maximumSize(), [weak](Result<extensions::DrawnWidget> drawn) {
    auto self = weak.lock();
    if (self && self->client_ && drawn) self->show(*drawn);
  });
}

void TodayPage::watch() {
  if (!client_) return;
  std::weak_ptr<TodayPage> weak = weak_from_this();
  client_->draw(
      environment_.scale, maximumSize(),
      [weak](Result<extensions::DrawnWidget> drawn) {
        auto self = weak.lock();
        if (!self || !self->client_) return;
        if (drawn) {
          self->show(*drawn);
          // Each shown picture asks for the next draw at once, so one watch draw is always waiting
          // while the page is up.
          return self->watch();
        }
        // The widget is being loaded again, or its process is: ask once more a while later.
        self->redraw_ = foundation::Timer::scheduled(kRedrawSeconds, /*repeats=*/false,
                                                     [weak](foundation::Timer&) {
                                                       if (auto again = weak.lock()) again->watch();
                                                     });
      },
      kRedrawSeconds);
}

void TodayPage::show(const extensions::DrawnWidget& drawn) {
  screen_->showPicture(drawn);
  snapshots_->todayShown(std::string(extensions::displayModeName(mode_)), drawn, *screen_->view());
}

// Draws always ask for the expanded maximum, whatever mode_ is; the frame set in setDisplayMode
// decides the shown height.
ui::Size TodayPage::maximumSize() {
  return {TodayPageViewController::kWidgetWidth, TodayPageViewController::kMaximumHeight};
}

void TodayPage::tap(ui::Point point) {
  if (!client_) return;
  // The URLs are printed and opened in the order answered; a failed answer opens nothing.
  client_->tap(point, [](foundation::Result<std::vector<std::string>> urls) {
    if (!urls) return;
    for (const auto& url : *urls) {
      Console::print("corvane-home: the Today widget opens " + url);
      AppLauncher::open(url);
    }
  });
}

}  // namespace corvane::home
