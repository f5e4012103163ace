/*
 * Builds one widget tile: a view taller than the widget's rectangle, so the name fits below,
 * holding a rounded plate, an image view over it and the name label. setPicture replaces the image
 * and hides the plate for good. Touch handling uses a one-shot timer to tell a tap from a long
 * press; a secondary click takes the long-press path at once.
 */
#include "home/WidgetView.h"

#include "home/HomePalette.h"
#include "home/HomeScreenLayout.h"
#include "home/NightSky.h"
#include "platform/ui/Font.h"

namespace corvane::home {

namespace {

// Widgets on the phone's home screen have this corner radius; the extension's picture has its
// own, the plate before it matches.
constexpr double kPlateCornerRadius = 22;

}  // namespace

std::shared_ptr<WidgetView> WidgetView::make(ui::Rect widgetFrame, const std::string& name) {
  using M = HomeScreenMetrics;
  // The origin stays; only the height grows, by kNameGap plus kNameHeight, to make room for the
  // name.
  const ui::Rect frame = ui::Rect::make(widgetFrame.x(), widgetFrame.y(), widgetFrame.width(),
                                        widgetFrame.height() + M::kNameGap + M::kNameHeight);
  // new is used because the constructor is protected, which std::make_shared cannot reach.
  std::shared_ptr<WidgetView> view(new WidgetView(frame));
  view->build(widgetFrame.size, name);
  return view;
}

void WidgetView::build(ui::Size widgetSize, const std::string& name) {
  using M = HomeScreenMetrics;
  const ui::Rect widgetRect = ui::Rect::make(0, 0, widgetSize.width, widgetSize.height);
  plate_ = ui::View::make(widgetRect);
  plate_->setBackgroundColor(HomePalette::plate());
  plate_->layer().cornerRadius = kPlateCornerRadius;
  plate_->layer().borderWidth = 1;
  plate_->layer().borderColor = HomePalette::plateBorder();
  // The plate takes no touches, leaving them to the widget view, which handles them.
  plate_->setUserInteractionEnabled(false);
  addSubview(plate_);

  // The picture covers the same rectangle as the plate and is added after it, so it is drawn over
  // it.
  picture_ = ui::ImageView::make(widgetRect);
  picture_->setContentMode(ui::ContentMode::scaleToFill);
  addSubview(picture_);

  name_ = ui::Label::make(
      ui::Rect::make(0, widgetSize.height + M::kNameGap, widgetSize.width, M::kNameHeight));
  name_->setText(name);
  name_->setFont(ui::Font::namedOrSystem("Minecraft", 12));
  name_->setTextColor(HomePalette::text());
  name_->setTextAlignment(ui::TextAlignment::center);
  // The sky view goes in before the label, so it lies beneath the name.
  addSubview(makeClearSkyUnder(*name_, frame().origin));
  addSubview(name_);
}

ShownPicture ShownPicture::from(const extensions::DrawnWidget& drawn) {
  // In the renderer's layout, so that drawing the page needs no second copy of the pixels.
  return {ui::Image::fromBitmap(ui::Bitmap(drawn.pixels).premultiplied(), drawn.scale), drawn.texts,
          drawn.images};
}

void WidgetView::setPicture(const ShownPicture& picture) {
  picture_->setImage(picture.image);
  // Once any picture has arrived the plate stays hidden; nothing here shows it again.
  plate_->setHidden(true);
  texts_ = picture.texts;
  images_ = picture.images;
  setNeedsDisplay();
}

void WidgetView::touchBegan(ui::Point) {
  // Each press starts unlongpressed; the timer sets the flag after kLongPressSeconds, which turns
  // the release into a non-tap.
  longPressed_ = false;
  std::weak_ptr<View> weak = weak_from_this();
  if (pressTimer_) pressTimer_->invalidate();
  pressTimer_ = foundation::Timer::scheduled(
      kLongPressSeconds, /*repeats=*/false, [weak](foundation::Timer&) {
        // weak_from_this on View gives a weak_ptr<View>, hence the cast back to WidgetView.
        auto self = std::static_pointer_cast<WidgetView>(weak.lock());
        if (!self) return;
        self->longPressed_ = true;
        if (self->onLongPress) self->onLongPress();
      });
}

void WidgetView::touchEnded(ui::Point, bool inside) {
  // tapped is read before endPress, because endPress clears longPressed_.
  const bool tapped = inside && !longPressed_;
  endPress();
  if (tapped && onTap) onTap();
}

void WidgetView::touchCancelled() {
  endPress();
}

bool WidgetView::secondaryClick(ui::Point) {
  // Without a long-press handler the click is reported as not handled.
  if (!onLongPress) return false;
  endPress();
  onLongPress();
  return true;
}

void WidgetView::endPress() {
  if (pressTimer_) pressTimer_->invalidate();
  pressTimer_.reset();
  longPressed_ = false;
}

}  // namespace corvane::home
