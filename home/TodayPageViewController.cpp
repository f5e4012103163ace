/*
 * Builds the Today page's views: a title and day heading over a card holding the extension's name,
 * the mode key and the widget picture. The key and the picture forward to the Actions given at
 * make through weak pointers, so a controller that is gone does nothing. setExpandable,
 * setDisplayMode and showPicture each load the view first, so the host may call them in any order
 * before the page appears. setDisplayMode animates the card to the widget's height plus its
 * header.
 */
#include "home/TodayPageViewController.h"

#include "home/HomePalette.h"
#include "home/HomeScreenLayout.h"
#include "home/SystemText.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::home {

namespace {

// The card starts 15 points from the left, under the title (y 40) and heading (y 74); its 36-point
// header holds the name and the key above the picture.
constexpr double kCardX = 15;
constexpr double kCardY = 112;
constexpr double kCardHeader = 36;

// The widget's picture: a tap goes on with its point, in the widget's own points.
class WidgetPicture final : public ui::ImageView {
 public:
  static std::shared_ptr<WidgetPicture> make(ui::Rect frame) {
    return std::shared_ptr<WidgetPicture>(new WidgetPicture(frame));
  }
  std::function<void(ui::Point)> tapped;

  // The picture takes touches only once a tap callback is set.
  bool handlesTouches() const override { return static_cast<bool>(tapped); }
  void touchEnded(ui::Point point, bool inside) override {
    // A touch that ends outside the picture, the finger having slid off, is no tap.
    if (inside && tapped) tapped(point);
  }

 private:
  explicit WidgetPicture(ui::Rect frame) : ImageView(frame) {}
};

}  // namespace

std::shared_ptr<TodayPageViewController> TodayPageViewController::make(Actions actions) {
  return std::shared_ptr<TodayPageViewController>(new TodayPageViewController(std::move(actions)));
}

void TodayPageViewController::loadView() {
  using M = HomeScreenMetrics;
  auto root = ui::View::make(ui::Rect::make(0, 0, M::kScreenWidth, M::kScreenHeight));
  root->setBackgroundColor(ui::Color::rgba8(0x0e, 0x12, 0x30));

  auto title = ui::Label::make(ui::Rect::make(kCardX, 40, M::kScreenWidth - 2 * kCardX, 32));
  title->setText(systemText("Today"));
  title->setFont(ui::Font::namedOrSystem("Minecraft", 28));
  title->setTextColor(HomePalette::text());
  root->addSubview(title);
  heading_ = ui::Label::make(ui::Rect::make(kCardX, 74, M::kScreenWidth - 2 * kCardX, 20));
  // The day at the moment the view loads; nothing here updates it later.
  heading_->setText(systemDateText(foundation::MainLoop::main().now()));
  heading_->setFont(ui::Font::namedOrSystem("Minecraft", 14));
  heading_->setTextColor(HomePalette::dimText());
  root->addSubview(heading_);

  card_ =
      ui::View::make(ui::Rect::make(kCardX, kCardY, kWidgetWidth, kCardHeader + kCompactHeight));
  card_->setBackgroundColor(HomePalette::dock());
  card_->layer().cornerRadius = 12;
  card_->layer().borderWidth = 2;
  card_->layer().borderColor = HomePalette::dockBorder();
  card_->setClipsToBounds(true);
  root->addSubview(card_);

  auto name = ui::Label::make(ui::Rect::make(12, 8, 200, 20));
  name->setText("CORVANE");
  name->setFont(ui::Font::namedOrSystem("Minecraft", 13));
  name->setTextColor(HomePalette::dimText());
  card_->addSubview(name);

  modeButton_ = ui::Button::make(ui::Rect::make(kWidgetWidth - 112, 4, 104, 28));
  modeButton_->setTitle(systemText("Show more"), ui::ControlState::normal);
  modeButton_->setTitleColor(HomePalette::accent(), ui::ControlState::normal);
  modeButton_->titleLabel()->setFont(ui::Font::namedOrSystem("Minecraft", 13));
  // Hidden until setExpandable reports that the widget offers the expanded mode.
  modeButton_->setHidden(true);
  std::weak_ptr<TodayPageViewController> weak =
      std::static_pointer_cast<TodayPageViewController>(shared_from_this());
  // The aliasing shared_ptr shares ownership with modeButton_ while pointing at the button itself,
  // so the button serves as the target's owner.
  modeButton_->addTarget(std::shared_ptr<const void>(modeButton_, modeButton_.get()),
                         ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
                           auto self = weak.lock();
                           if (self && self->actions_.toggleMode) self->actions_.toggleMode();
                         });
  card_->addSubview(modeButton_);

  // The widget's own tap targets live in its process: the point goes there.
  auto picture = WidgetPicture::make(ui::Rect::make(0, kCardHeader, kWidgetWidth, kCompactHeight));
  picture->setContentMode(ui::ContentMode::scaleToFill);
  picture->setUserInteractionEnabled(true);
  picture->tapped = [weak](ui::Point point) {
    auto self = weak.lock();
    if (self && self->actions_.tap) self->actions_.tap(point);
  };
  widget_ = picture;
  card_->addSubview(widget_);
  setView(root);
}

void TodayPageViewController::setExpandable(bool expandable) {
  loadViewIfNeeded();
  modeButton_->setHidden(!expandable);
}

void TodayPageViewController::setDisplayMode(bool expanded, double height) {
  loadViewIfNeeded();
  modeButton_->setTitle(systemText(expanded ? "Show less" : "Show more"), ui::ControlState::normal);
  // Only the height changes, x, y and width coming from the current frame: for a 300-point widget
  // the card becomes 36 + 300 = 336 points tall.
  const ui::Rect frame = card_->frame();
  // The card grows with the widget; the centre animates the change.
  ui::View::animate(0.3, [this, frame, height] {
    card_->setFrame(ui::Rect::make(frame.x(), frame.y(), frame.width(), kCardHeader + height));
    widget_->setFrame(ui::Rect::make(0, kCardHeader, kWidgetWidth, height));
  });
}

void TodayPageViewController::showPicture(const extensions::DrawnWidget& picture) {
  loadViewIfNeeded();
  // The bitmap's own scale is passed so the image matches the widget's point size.
  widget_->setImage(ui::Image::fromBitmap(picture.pixels, picture.scale, "today-widget"));
}

}  // namespace corvane::home
