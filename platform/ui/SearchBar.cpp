/*
 * Builds a search bar out of a text field with a magnifying glass inside it and a cancel button
 * that starts hidden, then sends the field's editing events and the button's tap back into the
 * bar's private handlers. Each handler first calls the observer's hook for that event, where one
 * is set, and then the weakly held delegate. A bar must come from make: construct calls
 * shared_from_this, which needs a shared_ptr to own the bar already. layoutSubviews centres the
 * field vertically and gives the cancel button a fixed width at the right edge only while it is
 * shown.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"

namespace corvane::ui {
namespace {

// The night sky's field and key colours, as the other system views draw them.
const Color kField = Color::rgba8(0x0e, 0x12, 0x30);
const Color kFieldBorder = Color::rgba8(0x7f, 0x8e, 0xe0);
const Color kBar = Color::rgba8(0x1c, 0x23, 0x4f);
const Color kText = Color::rgba8(0xf2, 0xf4, 0xff);
constexpr double kMargin = 8;
constexpr double kFieldHeight = 36;
// The magnifying glass: a 16-pixel picture at its own size, left in the field.
constexpr double kGlassSide = 16;
constexpr double kCancelWidth = 72;

}  // namespace

std::shared_ptr<SearchBar> SearchBar::make(Rect frame) {
  std::shared_ptr<SearchBar> bar(new SearchBar(frame));
  // construct runs only after the shared_ptr owns the bar, because the shared_from_this calls
  // inside it would fail in the constructor.
  bar->construct();
  return bar;
}

SearchBar::SearchBar(Rect frame) : View(frame) {}

void SearchBar::construct() {
  field_ = TextField::make();
  field_->maxCharacters = kMaxCharacters;
  field_->setBackgroundColor(kField);
  field_->layer().borderWidth = 2;
  field_->layer().borderColor = kFieldBorder;
  field_->layer().cornerRadius = 4;
  field_->setTextColor(kText);
  field_->setFont(Font::namedOrSystem("Minecraft", 16));
  field_->placeholderLabel()->setFont(Font::namedOrSystem("Minecraft", 16));
  field_->placeholderLabel()->setTextColor(kText.withAlpha(0.6));
  // The left inset leaves room for the glass, so text starts 8 + 16 + 6 = 30 points into the
  // field.
  field_->textInsets = {0, kMargin + kGlassSide + 6, 0, kMargin};
  field_->returnKeyType = ReturnKeyType::search;
  addSubview(field_);
  glass_ = ImageView::make(Image::named("search-glass"));
  glass_->setContentMode(ContentMode::center);
  // The glass takes no touches of its own.
  glass_->setUserInteractionEnabled(false);
  // The glass is the field's subview, so layoutSubviews places it in the field's coordinates.
  field_->addSubview(glass_);
  cancel_ = Button::make();
  cancel_->setTitle("Cancel", ControlState::normal);
  cancel_->setTitleColor(kText, ControlState::normal);
  cancel_->titleLabel()->setFont(Font::namedOrSystem("Minecraft", 16));
  cancel_->setHidden(true);
  addSubview(cancel_);
  setBackgroundColor(kBar);

  // The bar hears its own field and button; they live no longer than the bar.
  auto owner = std::static_pointer_cast<const void>(shared_from_this());
  // The handlers capture only a weak pointer, so the field and button the bar owns never keep the
  // bar alive; a handler that fires after the bar is gone does nothing.
  std::weak_ptr<SearchBar> weak = std::static_pointer_cast<SearchBar>(shared_from_this());
  // on turns a private member-function pointer into the Control& action that addTarget takes.
  auto on = [weak](void (SearchBar::*method)()) {
    return [weak, method](Control&) {
      if (auto bar = weak.lock()) ((*bar).*method)();
    };
  };
  field_->addTarget(owner, ControlEvent::editingDidBegin, on(&SearchBar::editingBegan));
  field_->addTarget(owner, ControlEvent::editingDidEnd, on(&SearchBar::editingEnded));
  field_->addTarget(owner, ControlEvent::editingChanged, on(&SearchBar::textChanged));
  // editingDidEndOnExit is the return key, which the field sets up as the search key.
  field_->addTarget(owner, ControlEvent::editingDidEndOnExit, on(&SearchBar::searchPressed));
  cancel_->addTarget(owner, ControlEvent::touchUpInside, on(&SearchBar::cancelPressed));
}

std::optional<std::string> SearchBar::text() const {
  // A missing field answers nullopt rather than an empty string.
  if (!field_) return std::nullopt;
  return field_->text();
}

void SearchBar::setText(std::string text) {
  field_->setText(std::move(text));
}

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
  field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setSearchBarStyle(SearchBarStyle style) {
  style_ = style;
  // A minimal bar clears its background; the default and prominent styles both use the bar colour.
  setBackgroundColor(style == SearchBarStyle::minimal ? std::nullopt : std::optional(kBar));
}

void SearchBar::setShowsCancelButton(bool shows) {
  showsCancel_ = shows;
  cancel_->setHidden(!shows);
  // The field's width depends on whether the cancel button takes space, so layout must run again.
  setNeedsLayout();
}

Size SearchBar::sizeThatFits(Size size) const {
  // A width of zero or less keeps the bar's current width; the height is always kHeight.
  return {size.width > 0 ? size.width : bounds().width(), kHeight};
}

void SearchBar::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  const double cancel = showsCancel_ ? kCancelWidth : 0;
  // The field is at most 36 high and leaves 4 points above and below. Example: a bar 56 high gives
  // min(36, 48) = 36 and y = round(20 / 2) = 10; a bar 30 high gives a field 22 high at y = 4.
  const double fieldHeight = std::min(kFieldHeight, std::max(b.height() - 2 * 4, 0.0));
  const Rect field = Rect::make(kMargin, std::round((b.height() - fieldHeight) / 2),
                                std::max(b.width() - 2 * kMargin - cancel, 0.0), fieldHeight);
  field_->setFrame(field);
  // In field coordinates: round((36 - 16) / 2) = 10 for a field 36 high.
  glass_->setFrame(
      Rect::make(kMargin, std::round((fieldHeight - kGlassSide) / 2), kGlassSide, kGlassSide));
  // With the button hidden the width is 0, so it sits as an empty frame on the right edge.
  cancel_->setFrame(Rect::make(b.width() - cancel, field.y(), cancel, fieldHeight));
}

void SearchBar::editingBegan() {
  // Holds the bar alive while the observer and the delegate run, in case one of them drops the
  // last owner.
  auto self = shared_from_this();
  // The observer hears first; editingEnded and searchPressed have no observer hook.
  if (observer_.didBeginEditing) observer_.didBeginEditing();
  if (auto d = delegate()) d->searchBarTextDidBeginEditing(*this);
}

void SearchBar::editingEnded() {
  auto self = shared_from_this();
  if (auto d = delegate()) d->searchBarTextDidEndEditing(*this);
}

void SearchBar::textChanged() {
  auto self = shared_from_this();
  if (observer_.textDidChange) observer_.textDidChange();
  if (auto d = delegate()) d->searchBarTextDidChange(*this, field_->text());
}

void SearchBar::searchPressed() {
  auto self = shared_from_this();
  if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::cancelPressed() {
  auto self = shared_from_this();
  if (observer_.cancelled) observer_.cancelled();
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

}  // namespace corvane::ui
