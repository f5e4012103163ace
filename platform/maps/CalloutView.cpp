/*
 * Builds and lays out the callout bubble. make joins the panel, the tail and the labels once the
 * callout is owned. configure swaps in the texts and accessories and sets the callout's size.
 * layoutSubviews then places the panel, the tail at tailX_, and the accessories and labels inside
 * kPadding. configure and setTailX only mark layout as needed, so positions change on the next
 * layout pass. The panel overlaps the tail by one point.
 */
#include "platform/maps/CalloutView.h"

#include <algorithm>

#include "platform/ui/Font.h"

namespace corvane::maps {

namespace {

// The app's night-sky palette.
const ui::Color kPanel = ui::Color::rgba8(0x1c, 0x23, 0x4f);
const ui::Color kBorder = ui::Color::rgba8(0x7f, 0x8e, 0xe0);
const ui::Color kTitle = ui::Color::rgba8(0xf2, 0xf4, 0xff);
const ui::Color kSubtitle = ui::Color::rgba8(0xa8, 0xb2, 0xe0);
constexpr double kTitleSize = 15;
constexpr double kSubtitleSize = 12;
constexpr double kGap = 6;

}  // namespace

std::shared_ptr<CalloutView> CalloutView::make() {
  auto callout = std::shared_ptr<CalloutView>(new CalloutView());
  // Subviews are joined once the callout is owned, so that they know their superview.
  callout->addSubview(callout->panel_);
  callout->addSubview(callout->tail_);
  callout->panel_->addSubview(callout->title_);
  callout->panel_->addSubview(callout->subtitle_);
  return callout;
}

CalloutView::CalloutView()
    : View(ui::Rect{}),
      panel_(ui::View::make()),
      title_(ui::Label::make()),
      subtitle_(ui::Label::make()),
      tail_(ui::ImageView::make(ui::Image::named("map-callout-tail"))) {
  panel_->setBackgroundColor(kPanel);
  panel_->layer().borderColor = kBorder;
  panel_->layer().borderWidth = 1;
  title_->setFont(ui::Font::namedOrSystem("Minecraft", kTitleSize));
  title_->setTextColor(kTitle);
  title_->setLineBreakMode(ui::LineBreakMode::truncateTail);
  subtitle_->setFont(ui::Font::namedOrSystem("Minecraft", kSubtitleSize));
  subtitle_->setTextColor(kSubtitle);
  subtitle_->setLineBreakMode(ui::LineBreakMode::truncateTail);
}

void CalloutView::configure(std::optional<std::string> title, std::optional<std::string> subtitle,
                            std::shared_ptr<ui::View> left, std::shared_ptr<ui::View> right,
                            double maximumWidth) {
  // An old accessory is removed only while it still sits in the panel; one that has since moved to
  // another superview is left there.
  for (auto* old : {&left_, &right_}) {
    if (*old && (*old)->superview().get() == panel_.get()) (*old)->removeFromSuperview();
  }
  left_ = std::move(left);
  right_ = std::move(right);
  title_->setText(std::move(title));
  // The subtitle is copied rather than moved, because it is tested and measured again below.
  subtitle_->setText(subtitle);
  // An empty subtitle is hidden, just as a missing one is.
  subtitle_->setHidden(!subtitle || subtitle->empty());
  for (const auto& accessory : {left_, right_}) {
    if (accessory) panel_->addSubview(accessory);
  }

  const double textWidth =
      std::max(ui::Label::measureWidth(title_->text().value_or(""), title_->font()),
               subtitle_->isHidden() ? 0.0 : ui::Label::measureWidth(*subtitle, subtitle_->font()));
  double width = kPadding * 2 + textWidth;
  // Each text line takes its font size plus 4 points. With a title alone 60 points wide: width
  // 8·2+60 = 76 and height 19. Adding a subtitle gives height 35.
  double height = kTitleSize + 4 + (subtitle_->isHidden() ? 0 : kSubtitleSize + 4);
  for (const auto& accessory : {left_, right_}) {
    if (!accessory) continue;
    width += accessory->frame().width() + kGap;
    // An accessory taller than the texts sets the height; a 30×40 button makes it 40 and adds 36
    // to the width.
    height = std::max(height, accessory->frame().height());
  }
  // Taking the max keeps clamp's bounds ordered when maximumWidth is below kMinimumWidth, so the
  // minimum wins. The title-only example grows from 76 to 96.
  width = std::clamp(width, kMinimumWidth, std::max(kMinimumWidth, maximumWidth));
  // The origin is kept. The tail adds its height less the one point it shares with the panel, so
  // the title-only example is 19+16+5 = 40 points tall.
  setFrame({frame().origin, {width, height + kPadding * 2 + kTailHeight - 1}});
  setNeedsLayout();
}

void CalloutView::setTailX(double x) {
  tailX_ = x;
  setNeedsLayout();
}

void CalloutView::layoutSubviews() {
  // The panel is the bounds without the tail, except for that shared point, matching the height
  // set in configure.
  const ui::Rect box = {{0, 0}, {bounds().width(), bounds().height() - kTailHeight + 1}};
  panel_->setFrame(box);
  const ui::Size tail = tail_->image() ? tail_->image()->size() : ui::Size{};
  // The tail stays at least 2 points inside each side of the panel. On a 96-point panel with a
  // 12-point tail, tailX is kept within [8, 88].
  const double tailX = std::clamp(tailX_, tail.width / 2 + 2, box.width() - tail.width / 2 - 2);
  // The tail's top row covers the panel's bottom border line. x is rounded to whole points.
  tail_->setFrame({{std::round(tailX - tail.width / 2), box.height() - 1}, tail});

  double left = kPadding;
  double right = box.width() - kPadding;
  // Accessories sit just inside the padding, each centred vertically, with kGap between them and
  // the texts. The texts get the width that is left between left and right.
  if (left_) {
    const ui::Size size = left_->frame().size;
    left_->setFrame({{left, std::round((box.height() - size.height) / 2)}, size});
    left += size.width + kGap;
  }
  if (right_) {
    const ui::Size size = right_->frame().size;
    right -= size.width;
    right_->setFrame({{right, std::round((box.height() - size.height) / 2)}, size});
    right -= kGap;
  }
  const double textHeight = kTitleSize + 4 + (subtitle_->isHidden() ? 0 : kSubtitleSize + 4);
  // The text block (one or two lines) is centred vertically in the panel.
  const double top = std::round((box.height() - textHeight) / 2);
  title_->setFrame({{left, top}, {right - left, kTitleSize + 4}});
  // The subtitle gets its frame even while hidden, so it is in place when configure shows it
  // again.
  subtitle_->setFrame({{left, top + kTitleSize + 4}, {right - left, kSubtitleSize + 4}});
}

}  // namespace corvane::maps
