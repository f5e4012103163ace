/*
 * Supplies the shared look of system overlays: fixed colours built from packed RGB values, a pixel
 * font with a system fallback, and factories for panels, labels and keys styled alike. Sizes come
 * from the key window or, when there is none, a phone's screen. Texts are looked up by their
 * English key in a small table with two Chinese entries each, and the entry is chosen by the app's
 * first preferred localization.
 */
#include "platform/ui/SystemSheet.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

namespace corvane::ui {

namespace {

// One system text: the English key, then the entries used when the table name is "zh-Hans" or
// "zh-Hant".
struct Translation {
  std::string_view key;
  std::string_view hans;
  std::string_view hant;
};

// The system's own texts in the two Chinese tables; English is the key.
constexpr std::array<Translation, 8> kTexts = {{
    {"Cancel", "取消", "取消"},
    {"OK", "好", "好"},
    {"Share", "分享", "分享"},
    {"Copy Link", "拷贝链接", "拷貝連結"},
    {"Copy", "拷贝", "拷貝"},
    {"Open in Browser", "在浏览器中打开", "在瀏覽器中打開"},
    {"New Message", "新邮件", "新郵件"},
    {"Opening the mail program...", "正在打开邮件程序……", "正在打開郵件程式……"},
}};

// Splits a packed 0xRRGGBB value into its three bytes; for example, 0x102030 gives 16, 32 and 48.
// Alpha is on the 0 to 255 scale.
Color hex(unsigned rgb, int alpha = 255) {
  return Color::rgba8(static_cast<int>(rgb >> 16 & 0xff), static_cast<int>(rgb >> 8 & 0xff),
                      static_cast<int>(rgb & 0xff), alpha);
}

}  // namespace

Color SystemSheet::dimColor() {
  // Alpha 0x99 is 153 of 255, so the app stays partly visible under the dim.
  return hex(0x05071a, 0x99);
}
Color SystemSheet::panelColor() {
  return hex(0x171d44);
}
Color SystemSheet::edgeColor() {
  return hex(0x7f8ee0);
}
Color SystemSheet::textColor() {
  return hex(0xf2f4ff);
}
Color SystemSheet::dimTextColor() {
  return hex(0xa8b2e0);
}
Color SystemSheet::keyColor() {
  return hex(0x3a4690);
}

Font SystemSheet::font(double pointSize) {
  return Font::namedOrSystem(".PixelSystemFont", pointSize);
}

Rect SystemSheet::windowBounds() {
  auto window = Window::keyWindow();
  // The origin is always zero: the rect is in the window's own space, not its place on the screen.
  return Rect{{0, 0}, window ? window->bounds().size : Window::sizeFor(DeviceIdiom::phone)};
}

std::shared_ptr<View> SystemSheet::makePanel(Rect frame) {
  auto panel = View::make(frame);
  panel->setBackgroundColor(panelColor());
  panel->layer().cornerRadius = kCornerRadius;
  panel->layer().borderWidth = kBorderWidth;
  panel->layer().borderColor = edgeColor();
  panel->setClipsToBounds(true);
  // A tap on the panel itself does nothing (and does not reach the dimmed backdrop).
  panel->setTapAction([] {});
  return panel;
}

std::shared_ptr<Label> SystemSheet::makeLabel(std::string text, double pointSize, Color color,
                                              TextAlignment alignment, int lines) {
  auto label = Label::make();
  label->setFont(font(pointSize));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  label->setNumberOfLines(lines);
  label->setText(std::move(text));
  return label;
}

std::shared_ptr<Button> SystemSheet::makeKey(std::string title, Rect frame,
                                             std::string_view image) {
  auto key = Button::make(frame);
  key->setBackgroundColor(keyColor());
  key->layer().cornerRadius = 6;
  key->layer().borderWidth = kBorderWidth;
  key->layer().borderColor = edgeColor();
  key->setTitle(std::move(title), ControlState::normal);
  key->setTitleColor(textColor(), ControlState::normal);
  key->titleLabel()->setFont(font(16));
  if (!image.empty()) {
    if (auto picture = Image::named(image)) {
      // A 16-pixel picture at twice its size at the left; the title beside it.
      const double side = 32;
      // Centres the 32-point picture vertically: a 44-point key gives top = floor(6) = 6. The
      // right inset leaves the picture exactly 32 wide, starting 8 points from the left.
      const double top = std::floor((frame.height() - side) / 2);
      key->setImage(picture, ControlState::normal);
      key->imageEdgeInsets = {
          .top = top, .left = 8, .bottom = top, .right = frame.width() - 8 - side};
      // The title starts 48 points in, past the picture and 8 points of gap on each side of it.
      key->titleEdgeInsets = {.top = 0, .left = 8 + side + 8, .bottom = 0, .right = 8};
      key->titleLabel()->setTextAlignment(TextAlignment::left);
      key->imageView()->setContentMode(ContentMode::scaleAspectFit);
    }
  }
  return key;
}

double SystemSheet::heightFor(const Label& label) {
  // Measured a little narrower than the label: breaking at words fills lines less than the
  // measure assumes.
  const Rect room =
      Rect::make(0, 0, label.bounds().width() * 0.9, std::numeric_limits<double>::infinity());
  // The height is unbounded, so only the width wraps the text; a 200-point label is measured at
  // 180, and the result is rounded up to whole points.
  return std::ceil(label.textRect(room, label.numberOfLines()).height());
}

std::string SystemSheet::text(std::string_view key) {
  const auto preferred = foundation::Bundle::main().preferredLocalizations();
  // Only the first preferred localization counts; with none, the table is "en", which matches no
  // entry and so yields the key.
  const std::string table =
      preferred.empty() ? "en" : foundation::Bundle::tableNameFor(preferred.front());
  for (const auto& entry : kTexts) {
    if (entry.key != key) continue;
    if (table == "zh-Hans") return std::string(entry.hans);
    if (table == "zh-Hant") return std::string(entry.hant);
  }
  // Reached for any table other than the two Chinese ones, and for keys that are not listed.
  return std::string(key);
}

}  // namespace corvane::ui
