/*
 * Makes Font values. Each factory picks the family, size, bold flag and optional text style, and
 * an empty family stands for the system font. styleSize gives the point size of each text style.
 */
#include "platform/widgets/Font.h"

namespace corvane::widgets {

namespace {

// Point sizes of the text styles at the default text size.
double styleSize(TextStyle style) {
  switch (style) {
    case TextStyle::largeTitle:
      return 34;
    case TextStyle::title:
      return 28;
    case TextStyle::title2:
      return 22;
    case TextStyle::title3:
      return 20;
    case TextStyle::headline:
    case TextStyle::body:
      return 17;
    case TextStyle::callout:
      return 16;
    case TextStyle::subheadline:
      return 15;
    case TextStyle::footnote:
      return 13;
    case TextStyle::caption:
      return 12;
    case TextStyle::caption2:
      return 11;
  }
  // Reached only for a value outside the enumeration; it falls back to the body size.
  return 17;
}

}  // namespace

Font Font::custom(std::string family, double size) {
  return Font(std::move(family), size, false, std::nullopt);
}

Font Font::system(double size, bool bold) {
  return Font({}, size, bold, std::nullopt);
}

Font Font::style(TextStyle style) {
  // Of all the styles only headline is flagged bold, though it has body's 17 points.
  return Font({}, styleSize(style), style == TextStyle::headline, style);
}

Font Font::inlineAccessory() {
  return system(15);
}

Font Font::bold() const {
  Font copy = *this;
  copy.bold_ = true;
  return copy;
}

Font Font::withSize(double size) const {
  // The style is dropped because the size no longer matches it; bold() keeps it.
  return Font(family_, size, bold_, std::nullopt);
}

std::string Font::resolvedFamily() const {
  return isSystem() ? std::string(kSystemFamily) : family_;
}

}  // namespace corvane::widgets
