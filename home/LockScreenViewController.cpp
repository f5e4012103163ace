/*
 * Draws the lock screen over a night-sky root. It shows date and clock labels refreshed every ten
 * seconds, a widget layer laid out by layoutLockScreen, the live activity's card below the widgets
 * and the island strip on top. Widgets, their cached pictures and the activity's pictures are
 * stored whether or not the view is loaded. viewDidLoad and rebuildWidgets apply them once it is,
 * so callers may send them in any order. A tap on the island switches between its compact and
 * expanded pictures.
 */
#include "home/LockScreenViewController.h"

#include <algorithm>
#include <ctime>

#include "home/HomePalette.h"
#include "home/NightSky.h"
#include "home/SystemText.h"
#include "platform/ui/Font.h"

namespace corvane::home {

namespace {

using LM = LockScreenMetrics;
using widgets::ActivityPresentation;

// Refreshing every ten seconds means the clock can lag a minute change by up to ten seconds.
constexpr double kLockClockUpdateSeconds = 10;

std::tm localNow() {
  // Reads the main loop's clock, so the shown time follows that clock rather than reading the
  // system time directly.
  const auto seconds = static_cast<std::time_t>(foundation::MainLoop::main().now());
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string formatted(const char* format) {
  const std::tm local = localNow();
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

ui::Size pointSize(const extensions::DrawnWidget& picture) {
  // Pixels over scale: a 300-pixel-wide picture at scale 3 is 100 points wide.
  return {picture.pixels.width / picture.scale, picture.pixels.height / picture.scale};
}

// A picture the extension drew that answers a tap.
std::shared_ptr<ui::ImageView> tappablePicture(ui::Rect frame, std::function<void()> tap) {
  auto view = ui::ImageView::make(frame);
  view->setContentMode(ui::ContentMode::scaleToFill);
  view->setUserInteractionEnabled(true);
  view->setTapAction(std::move(tap));
  return view;
}

// The corners of the shape an accessory widget of `family` fills in `frame`: a circle, a
// rectangle rounded by a quarter of its height, or none for a line of text.
double accessoryCornerRadius(ui::Rect frame, widgets::WidgetFamily family) {
  // A 72 × 72 circle gets radius 36, and a 160 × 72 rectangle gets 72 / 4 = 18.
  const double side = std::min(frame.width(), frame.height());
  switch (family) {
    case widgets::WidgetFamily::accessoryCircular:
      return side / 2;
    case widgets::WidgetFamily::accessoryRectangular:
      return side / 4;
    default:
      return 0;
  }
}

}  // namespace

widgets::WidgetFamily LockScreenViewController::familyOf(const std::string& id) const {
  for (const auto& widget : widgets_) {
    if (widget.id == id) return widget.family;
  }
  // An unknown id falls back to inline, whose radius is 0.
  return widgets::WidgetFamily::accessoryInline;
}

std::shared_ptr<LockScreenViewController> LockScreenViewController::make(Actions actions) {
  return std::shared_ptr<LockScreenViewController>(
      new LockScreenViewController(std::move(actions)));
}

LockScreenViewController::~LockScreenViewController() {
  if (clockTimer_) clockTimer_->invalidate();
}

// Subviews are stacked in insertion order. The widgets lie above the labels, the card above the
// widgets, and the island above everything.
void LockScreenViewController::loadView() {
  auto root = makeNightSkyScreen();

  date_ = ui::Label::make(ui::Rect::make(0, LM::kDateTop, LM::kScreenWidth, LM::kDateHeight));
  date_->setFont(ui::Font::namedOrSystem("Minecraft", 18));
  date_->setTextColor(HomePalette::text());
  date_->setTextAlignment(ui::TextAlignment::center);
  root->addSubview(date_);
  clock_ = ui::Label::make(ui::Rect::make(0, LM::kClockTop, LM::kScreenWidth, LM::kClockHeight));
  clock_->setFont(ui::Font::namedOrSystem("PixelPlay", 96));
  clock_->setTextColor(HomePalette::text());
  clock_->setTextAlignment(ui::TextAlignment::center);
  root->addSubview(clock_);

  // The layer spans the whole screen, because widget frames are given in screen points.
  widgetLayer_ = ui::View::make(root->bounds());
  root->addSubview(widgetLayer_);

  std::weak_ptr<ViewController> weak = weak_from_this();
  // The card starts with an empty frame and stays hidden until place gives it the picture's size.
  card_ = tappablePicture({}, [weak] {
    auto self = std::static_pointer_cast<LockScreenViewController>(weak.lock());
    // nullptr tells openApp that no widget was tapped.
    if (self && self->actions_.openApp) self->actions_.openApp(nullptr);
  });
  card_->setHidden(true);
  root->addSubview(card_);

  // Last, so that the expanded island lies over everything below it.
  island_ = tappablePicture({}, [weak] {
    auto self = std::static_pointer_cast<LockScreenViewController>(weak.lock());
    if (!self) return;
    // The expanded state persists until it is tapped again or the activity is cleared.
    self->expanded_ = !self->expanded_;
    self->updateIsland();
  });
  island_->setHidden(true);
  root->addSubview(island_);
  setView(root);
}

void LockScreenViewController::viewDidLoad() {
  updateClock();
  // The timer holds only a weak reference and invalidates itself once the controller is gone.
  clockTimer_ = foundation::Timer::scheduled(
      kLockClockUpdateSeconds, /*repeats=*/true,
      [weak = std::weak_ptr(std::static_pointer_cast<LockScreenViewController>(
           shared_from_this()))](foundation::Timer& timer) {
        if (auto controller = weak.lock()) {
          controller->updateClock();
        } else {
          timer.invalidate();
        }
      });
  rebuildWidgets();
  // Walks a copy, because showActivity assigns into activity_ for the same key.
  for (const auto& [presentation, picture] : std::map(activity_)) {
    showActivity(presentation, picture);
  }
}

void LockScreenViewController::setWidgets(std::vector<PlacedWidget> widgets) {
  widgets_ = std::move(widgets);
  if (isViewLoaded()) rebuildWidgets();
}

// Everything from the last layout is removed first, so calling it repeatedly never duplicates
// views or patches.
void LockScreenViewController::rebuildWidgets() {
  for (auto& [id, view] : widgetViews_) view->removeFromSuperview();
  widgetViews_.clear();
  for (auto& patch : skyPatches_) patch->removeFromSuperview();
  skyPatches_.clear();
  const LockScreenLayout layout = layoutLockScreen(widgets_);
  cardTop_ = layout.cardTop;
  std::vector<std::pair<std::string, ui::Rect>> placed = layout.accessories;
  // The inline widget is handled after the accessories, so its patch and view are added last.
  if (layout.inlineWidget) placed.push_back(*layout.inlineWidget);
  std::weak_ptr<ViewController> weak = weak_from_this();
  for (const auto& [id, frame] : placed) {
    auto view = tappablePicture(frame, [weak, id = id] {
      auto self = std::static_pointer_cast<LockScreenViewController>(weak.lock());
      if (!self || !self->actions_.openApp) return;
      // Passes a pointer into widgets_, which stays valid only until the next setWidgets.
      for (const auto& widget : self->widgets_) {
        if (widget.id == id) self->actions_.openApp(&widget);
      }
    });
    // Reapplies a picture that arrived earlier, so rebuilt views are not left blank.
    if (auto picture = pictures_.find(id); picture != pictures_.end()) {
      view->setImage(picture->second);
    }
    // The clear patch goes below its widget view and shares its frame and corners, keeping stars
    // out from behind the picture.
    skyPatches_.push_back(makeClearSkyPatch(frame, accessoryCornerRadius(frame, familyOf(id))));
    widgetLayer_->addSubview(skyPatches_.back());
    widgetLayer_->addSubview(view);
    widgetViews_[id] = view;
  }
  // The card follows cardTop, which moves as the number of widget rows changes.
  if (auto card = activity_.find(ActivityPresentation::lockScreen); card != activity_.end()) {
    place(*card_, card->second, {(LM::kScreenWidth - pointSize(card->second).width) / 2, cardTop_});
  }
}

void LockScreenViewController::showPicture(const std::string& id,
                                           const extensions::DrawnWidget& picture) {
  // Cached premultiplied, so a widget view created later by rebuildWidgets gets the same image.
  const auto& image = pictures_[id] =
      ui::Image::fromBitmap(ui::Bitmap(picture.pixels).premultiplied(), picture.scale);
  if (auto view = widgetView(id)) view->setImage(image);
}

void LockScreenViewController::place(ui::ImageView& view, const extensions::DrawnWidget& picture,
                                     ui::Point at) {
  const ui::Size size = pointSize(picture);
  // The frame takes the picture's own size in points, and only its origin is chosen by the caller.
  view.setFrame(ui::Rect::make(at.x, at.y, size.width, size.height));
  view.setImage(ui::Image::fromBitmap(picture.pixels, picture.scale));
  view.setHidden(false);
}

void LockScreenViewController::showActivity(ActivityPresentation presentation,
                                            const extensions::DrawnWidget& picture) {
  activity_[presentation] = picture;
  // Before loading, the picture is only stored; viewDidLoad shows it.
  if (!isViewLoaded()) return;
  if (presentation == ActivityPresentation::lockScreen) {
    place(*card_, picture, {(LM::kScreenWidth - pointSize(picture).width) / 2, cardTop_});
  } else {
    updateIsland();
  }
}

void LockScreenViewController::clearActivity() {
  activity_.clear();
  // A later activity starts compact again.
  expanded_ = false;
  if (!isViewLoaded()) return;
  card_->setHidden(true);
  island_->setHidden(true);
}

void LockScreenViewController::updateIsland() {
  auto shown =
      activity_.find(expanded_ ? ActivityPresentation::expanded : ActivityPresentation::compact);
  // Without the picture for the current mode, the island is hidden rather than showing the other
  // mode's picture.
  if (shown == activity_.end()) {
    island_->setHidden(true);
    return;
  }
  place(*island_, shown->second,
        {(LM::kScreenWidth - pointSize(shown->second).width) / 2, LM::kIslandTop});
}

std::shared_ptr<ui::ImageView> LockScreenViewController::widgetView(const std::string& id) const {
  auto found = widgetViews_.find(id);
  return found == widgetViews_.end() ? nullptr : found->second;
}

std::vector<std::string> LockScreenViewController::cardTexts() const {
  auto card = activity_.find(ActivityPresentation::lockScreen);
  // Empty while no activity card is shown.
  return card == activity_.end() ? std::vector<std::string>{} : card->second.texts;
}

std::vector<std::string> LockScreenViewController::islandTexts() const {
  auto shown =
      activity_.find(expanded_ ? ActivityPresentation::expanded : ActivityPresentation::compact);
  return shown == activity_.end() ? std::vector<std::string>{} : shown->second.texts;
}

std::string LockScreenViewController::clockText() const {
  return formatted("%H:%M");
}

std::string LockScreenViewController::dateText() const {
  // The date line belongs to the system, not the app: it speaks the device's language.
  return systemDateText(foundation::MainLoop::main().now());
}

void LockScreenViewController::updateClock() {
  clock_->setText(clockText());
  date_->setText(dateText());
  // The previous patch is passed back in and the returned one kept, for the clock and the date
  // each.
  clearSkyUnderClock_ = keepStarsOff(*clock_, clearSkyUnderClock_);
  clearSkyUnderDate_ = keepStarsOff(*date_, clearSkyUnderDate_);
}

}  // namespace corvane::home
