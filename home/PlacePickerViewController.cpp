/*
 * Builds a bottom sheet over a dimmed full screen that lists the first ten place options as keys,
 * plus a cancel key, and reports the pick through `chosen_`. `make` creates the controller under a
 * shared_ptr, which `loadView` needs because it calls shared_from_this. `loadView` sizes the sheet
 * from the row count and lays out the title, subtitle, keys and cancel from top to bottom. Each
 * handler holds only a weak pointer to the controller, so it does nothing once the controller is
 * gone. `optionButton` and `cancelButton` return the keys `loadView` made, so they are null before
 * it runs.
 */
#include "home/PlacePickerViewController.h"

#include <algorithm>

#include "home/HomePalette.h"
#include "home/HomeScreenLayout.h"
#include "home/SystemText.h"
#include "platform/ui/Label.h"

namespace corvane::home {

namespace {

// Each row takes 44 plus an 8 gap, so key i starts at y = 88 + 52·i on the sheet.
constexpr double kRowHeight = 44;
constexpr double kRowGap = 8;
constexpr double kMargin = 20;
// More places than fit scroll off the sheet's end; the list is the app's saved cities.
constexpr std::size_t kMaxRows = 10;

// Centred text that shrinks to as little as 60% of `size` before it is cut, in the Minecraft font
// when it is available and the system font otherwise.
std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, const std::string& text, double size,
                                     ui::Color color) {
  auto label = ui::Label::make(frame);
  label->setText(text);
  label->setFont(ui::Font::namedOrSystem("Minecraft", size));
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::center);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.6);
  return label;
}

}  // namespace

// The constructor is private, so every controller comes from here inside a shared_ptr, as
// `loadView`'s shared_from_this requires.
std::shared_ptr<PlacePickerViewController> PlacePickerViewController::make(
    std::string widgetName, std::vector<intents::INObject> options, Chosen chosen) {
  auto picker = std::shared_ptr<PlacePickerViewController>(
      new PlacePickerViewController(std::move(widgetName), std::move(options), std::move(chosen)));
  picker->setModalPresentationStyle(ui::ModalPresentationStyle::overFullScreen);
  return picker;
}

std::shared_ptr<ui::Button> PlacePickerViewController::makeKey(ui::Rect frame,
                                                               const std::string& title) {
  auto key = ui::Button::make(frame);
  key->setBackgroundColor(ui::Color::rgba8(0x3a, 0x46, 0x90));
  key->layer().cornerRadius = 6;
  key->layer().borderWidth = 2;
  key->layer().borderColor = ui::Color::rgba8(0x7f, 0x8e, 0xe0);
  key->setTitle(title, ui::ControlState::normal);
  key->setTitleColor(HomePalette::text(), ui::ControlState::normal);
  key->titleLabel()->setFont(ui::Font::namedOrSystem("Minecraft", 16));
  // A long place name is cut inside the border, not under it.
  key->contentEdgeInsets = {0, 10, 0, 10};
  return key;
}

void PlacePickerViewController::loadView() {
  using M = HomeScreenMetrics;
  auto root = ui::View::make(ui::Rect::make(0, 0, M::kScreenWidth, M::kScreenHeight));
  root->setBackgroundColor(ui::Color::rgba8(0x05, 0x07, 0x18, 0xb0));

  // Only the first min(size, 10) options get a key; `options_` still holds them all.
  const std::size_t rows = std::min(options_.size(), kMaxRows);
  // With no options, one row is still reserved for the "No saved places" note. With 3 options:
  // 3·52 = 156, so sheetHeight = 24+28+20+16+156+44+36 = 324, and the sheet's top lies at
  // kScreenHeight − 324.
  const double listHeight = (rows == 0 ? 1 : static_cast<double>(rows)) * (kRowHeight + kRowGap);
  const double sheetHeight = 24 + 28 + 20 + 16 + listHeight + kRowHeight + 36;
  // The sheet is 16 points taller than its space, so its rounded bottom corners and bottom border
  // lie past the screen's edge.
  auto sheet = ui::View::make(
      ui::Rect::make(0, M::kScreenHeight - sheetHeight, M::kScreenWidth, sheetHeight + 16));
  sheet->setBackgroundColor(HomePalette::dock());
  sheet->layer().cornerRadius = 16;
  sheet->layer().borderWidth = 2;
  sheet->layer().borderColor = HomePalette::dockBorder();
  root->addSubview(sheet);

  const double width = M::kScreenWidth - 2 * kMargin;
  sheet->addSubview(makeLabel(ui::Rect::make(kMargin, 24, width, 28), systemText("Choose a Place"),
                              20, HomePalette::accent()));
  sheet->addSubview(
      makeLabel(ui::Rect::make(kMargin, 52, width, 20), widgetName_, 13, HomePalette::dimText()));

  // The title sits at 24 and is 28 high; the subtitle sits at 52 and is 20 high. The list starts
  // 16 below the subtitle.
  double y = 88;
  // A strong capture would form a loop, because the controller owns `buttons_`, each key owns its
  // handler, and the handler would own the controller.
  std::weak_ptr<PlacePickerViewController> weak =
      std::static_pointer_cast<PlacePickerViewController>(shared_from_this());
  if (rows == 0) {
    sheet->addSubview(makeLabel(ui::Rect::make(kMargin, y, width, kRowHeight),
                                systemText("No saved places in the app"), 16,
                                HomePalette::dimText()));
    y += kRowHeight + kRowGap;
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string& name = options_[i].displayString();
    // An option whose display string is empty shows "-" so that its key is never blank.
    auto key = makeKey(ui::Rect::make(kMargin, y, width, kRowHeight), name.empty() ? "-" : name);
    key->addTarget(std::shared_ptr<const void>(key, key.get()), ui::ControlEvent::touchUpInside,
                   [weak, i](ui::Control&) {
                     // The handler captures the index rather than a pointer. The pointer it passes
                     // points into `options_` and stays valid only while the controller lives.
                     if (auto self = weak.lock()) self->chosen_(&self->options_[i]);
                   });
    sheet->addSubview(key);
    buttons_.push_back(key);
    y += kRowHeight + kRowGap;
  }
  // Cancel sits 8 points below the last row, or below the empty-list note, on the plate colour.
  cancel_ = makeKey(ui::Rect::make(kMargin, y + 8, width, kRowHeight), systemText("Cancel"));
  cancel_->setBackgroundColor(HomePalette::plate());
  cancel_->addTarget(std::shared_ptr<const void>(cancel_, cancel_.get()),
                     ui::ControlEvent::touchUpInside, [weak](ui::Control&) {
                       if (auto self = weak.lock()) self->chosen_(nullptr);
                     });
  sheet->addSubview(cancel_);
  setView(root);
}

// An out-of-range index gives nullptr, and so does any index asked for before `loadView` has run.
std::shared_ptr<ui::Button> PlacePickerViewController::optionButton(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

}  // namespace corvane::home
