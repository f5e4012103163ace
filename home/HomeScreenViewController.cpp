/*
 * Builds and runs the home screen. loadView makes the views. viewDidLoad then connects the scroll
 * delegate, the page dots and a repeating clock timer, and lays the page out. Widgets and pictures
 * may arrive before the view loads: they are kept in widgets_ and pictures_ and applied whenever
 * rebuildPages runs. rebuildPages tears down every page view and makes them again from
 * layoutHomeScreen. Taps and long presses look their widget up by id when they fire, so a handler
 * never acts on a replaced list.
 */
#include "home/HomeScreenViewController.h"

#include <ctime>

#include "home/HomePalette.h"
#include "home/NightSky.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Font.h"

namespace corvane::home {

namespace {

using M = HomeScreenMetrics;

// The clock refreshes every 10 seconds, so the shown minute can lag the real one by up to that
// much.
constexpr double kClockUpdateSeconds = 10;

}  // namespace

std::shared_ptr<HomeScreenViewController> HomeScreenViewController::make(Actions actions) {
  return std::shared_ptr<HomeScreenViewController>(
      new HomeScreenViewController(std::move(actions)));
}

HomeScreenViewController::~HomeScreenViewController() {
  // Without this, the repeating timer would stay on the main loop; its callback would only
  // invalidate itself on the next tick.
  if (clockTimer_) clockTimer_->invalidate();
}

void HomeScreenViewController::loadView() {
  auto root = makeNightSkyScreen();
  clock_ = ui::Label::make(ui::Rect::make(0, 12, M::kScreenWidth, 22));
  clock_->setFont(ui::Font::namedOrSystem("Minecraft", 16));
  clock_->setTextColor(HomePalette::text());
  clock_->setTextAlignment(ui::TextAlignment::center);
  root->addSubview(clock_);

  pages_ = ui::ScrollView::make(ui::Rect::make(0, 0, M::kScreenWidth, M::kPageDotsTop));
  pages_->setPagingEnabled(true);
  root->addSubview(pages_);

  dots_ = ui::PageControl::make(
      ui::Rect::make(0, M::kPageDotsTop, M::kScreenWidth, M::kPageDotsHeight));
  dots_->currentPageIndicatorTintColor = HomePalette::accent();
  dots_->pageIndicatorTintColor = HomePalette::dimText();
  root->addSubview(dots_);

  auto dock = ui::View::make(ui::Rect::make(M::kDockInset, M::kDockTop,
                                            M::kScreenWidth - 2 * M::kDockInset, M::kDockHeight));
  dock->setBackgroundColor(HomePalette::dock());
  dock->layer().cornerRadius = 30;
  dock->layer().borderWidth = 2;
  dock->layer().borderColor = HomePalette::dockBorder();
  root->addSubview(dock);
  // Centres the icon in the dock: dock width is 390 − 2·12 = 366, so x = (366 − 64)/2 = 151 and y
  // = (96 − 64)/2 = 16.
  auto icon = ui::ImageView::make(ui::Rect::make((dock->bounds().width() - M::kAppIconSide) / 2,
                                                 (M::kDockHeight - M::kAppIconSide) / 2,
                                                 M::kAppIconSide, M::kAppIconSide));
  icon->setImageNamed("AppIconClassic");
  icon->setContentMode(ui::ContentMode::scaleToFill);
  icon->setUserInteractionEnabled(true);
  // The controller owns the view tree that holds this action, so it captures itself weakly to
  // avoid a cycle; the cast below works because the object was made as this type.
  std::weak_ptr<ViewController> weak = weak_from_this();
  icon->setTapAction([weak] {
    auto self = std::static_pointer_cast<HomeScreenViewController>(weak.lock());
    if (self && self->actions_.openApp) self->actions_.openApp(nullptr);
  });
  dock->addSubview(icon);
  setView(root);
}

void HomeScreenViewController::viewDidLoad() {
  // shared_from_this needs the controller to be owned by a shared_ptr, which make ensures.
  auto self = std::static_pointer_cast<HomeScreenViewController>(shared_from_this());
  pages_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
  dots_->addTarget(self, ui::ControlEvent::valueChanged,
                   [weak = std::weak_ptr(self)](ui::Control&) {
                     if (auto controller = weak.lock())
                       controller->showPage(controller->dots_->currentPage());
                   });
  updateClock();
  clockTimer_ =
      foundation::Timer::scheduled(kClockUpdateSeconds, /*repeats=*/true,
                                   [weak = std::weak_ptr(self)](foundation::Timer& timer) {
                                     if (auto controller = weak.lock()) {
                                       controller->updateClock();
                                     } else {
                                       timer.invalidate();
                                     }
                                   });
  // Lays out any widgets that setWidgets stored before the view existed.
  rebuildPages();
}

void HomeScreenViewController::setWidgets(std::vector<PlacedWidget> widgets,
                                          std::map<std::string, std::string> names) {
  widgets_ = std::move(widgets);
  names_ = std::move(names);
  // Before the view loads, the widgets and names are only stored; viewDidLoad lays them out.
  if (isViewLoaded()) rebuildPages();
}

void HomeScreenViewController::rebuildPages() {
  for (auto& [id, view] : widgetViews_) view->removeFromSuperview();
  widgetViews_.clear();
  // Iterates over a copy of the subview list, because removing a child changes the list while it
  // is walked.
  for (const auto& child : std::vector(pages_->subviews())) child->removeFromSuperview();

  const auto layout = layoutHomeScreen(widgets_);
  // The content spans one screen width per page, e.g. 2 pages give 780 points.
  pages_->setContentSize({M::kScreenWidth * static_cast<double>(layout.size()), M::kPageDotsTop});
  dots_->setNumberOfPages(static_cast<int>(layout.size()));
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (std::size_t page = 0; page < layout.size(); ++page) {
    auto pageView = ui::View::make(ui::Rect::make(M::kScreenWidth * static_cast<double>(page), 0,
                                                  M::kScreenWidth, M::kPageDotsTop));
    pages_->addSubview(pageView);
    for (const PlacedFrame& placed : layout[page].widgets) {
      auto found = std::find_if(widgets_.begin(), widgets_.end(),
                                [&](const PlacedWidget& w) { return w.id == placed.id; });
      // found always points into widgets_, since every placed id in the layout comes from that
      // list; a kind with no name shows the kind itself.
      const auto name = names_.find(found->kind);
      auto view = WidgetView::make(placed.frame, name == names_.end() ? found->kind : name->second);
      const std::string id = placed.id;
      // Wraps an action so it finds the widget by id when it fires; if a later setWidgets dropped
      // that id, nothing runs.
      auto withWidget = [weak, id](auto action) {
        return [weak, id, action] {
          auto self = std::static_pointer_cast<HomeScreenViewController>(weak.lock());
          if (!self) return;
          for (const auto& widget : self->widgets_) {
            if (widget.id == id) action(*self, widget);
          }
        };
      };
      view->onTap = withWidget([](HomeScreenViewController& self, const PlacedWidget& widget) {
        if (self.actions_.openApp) self.actions_.openApp(&widget);
      });
      view->onLongPress =
          withWidget([](HomeScreenViewController& self, const PlacedWidget& widget) {
            if (self.actions_.editWidget) self.actions_.editWidget(widget);
          });
      // Pictures are kept by id across rebuilds, so a widget reappears with its last picture
      // instead of a blank plate.
      if (auto picture = pictures_.find(id); picture != pictures_.end()) {
        view->setPicture(picture->second);
      }
      pageView->addSubview(view);
      widgetViews_[id] = view;
    }
  }
  // Stays on the current page when it still exists, else moves to the last one: e.g. on page 2
  // when the layout shrinks to 2 pages, page 1 is shown.
  showPage(std::min(currentPage(), static_cast<int>(layout.size()) - 1));
}

void HomeScreenViewController::showPicture(const std::string& id,
                                           const extensions::DrawnWidget& picture) {
  // The picture is stored even when no view has that id yet, so a later rebuild shows it.
  const ShownPicture& kept = pictures_[id] = ShownPicture::from(picture);
  if (auto view = widgetView(id)) view->setPicture(kept);
}

std::shared_ptr<WidgetView> HomeScreenViewController::widgetView(const std::string& id) const {
  auto found = widgetViews_.find(id);
  return found == widgetViews_.end() ? nullptr : found->second;
}

int HomeScreenViewController::pageCount() const {
  // Before loadView there are no dots, so the count is 0.
  return dots_ ? dots_->numberOfPages() : 0;
}

int HomeScreenViewController::currentPage() const {
  return pages_ ? pages_->currentHorizontalPage() : 0;
}

void HomeScreenViewController::showPage(int page) {
  // Out-of-range pages are ignored, which also covers calls made before the view loads.
  if (!pages_ || page < 0 || page >= pageCount()) return;
  pages_->setContentOffset({M::kScreenWidth * page, 0});
  dots_->setCurrentPage(page);
}

void HomeScreenViewController::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
  // Keeps the dots in step with a swipe once the scrolling settles.
  dots_->setCurrentPage(scroll.currentHorizontalPage());
}

std::string HomeScreenViewController::clockText() const {
  // Main-loop seconds are truncated to whole seconds and shown in the device's local time zone.
  const auto seconds = static_cast<std::time_t>(foundation::MainLoop::main().now());
  std::tm local{};
  localtime_r(&seconds, &local);
  // "HH:MM" needs 5 characters plus the terminator, which fits in 8.
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

void HomeScreenViewController::updateClock() {
  clock_->setText(clockText());
  // Runs again after each text change; it passes back the view returned last time and keeps the
  // new one.
  clearSkyUnderClock_ = keepStarsOff(*clock_, clearSkyUnderClock_);
}

}  // namespace corvane::home
