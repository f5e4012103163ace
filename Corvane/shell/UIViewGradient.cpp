/*
 * Builds gradient layers on views from a colour list, from one colour with two alphas, or from hex
 * text, and every overload ends in the colour-list one. A direction is mapped to its four-digit
 * raw value by its position in the enum. Each digit becomes one coordinate of the gradient's start
 * or end point. The hex overloads turn text into colours first, so text that colorWithHexString
 * cannot read gives black at that stop.
 */
#include "Corvane/shell/UIViewGradient.h"

#include <algorithm>
#include <array>

#include "Corvane/shell/UIColorHex.h"
#include "platform/ui/Layer.h"

namespace corvane::app {

namespace {

// Indexed by the enum's underlying value, so this order must match the declaration order of
// ACShadeDirection; reordering either one swaps directions without any error.
constexpr std::array<std::string_view, 8> kRawValues{"0001", "0010", "0100", "1000",
                                                     "0011", "1001", "0110", "1100"};

// Gives the digit at `index` as 0 to 9, or 0 when the index is past the end or the character is
// not a digit; with the table above every digit is 0 or 1.
double digitAt(std::string_view raw, std::size_t index) {
  if (index >= raw.size() || raw[index] < '0' || raw[index] > '9') return 0;
  return raw[index] - '0';
}

}  // namespace

std::string_view rawValue(ACShadeDirection direction) {
  return kRawValues[static_cast<std::size_t>(direction)];
}

std::optional<ACShadeDirection> shadeDirectionFromRawValue(std::string_view raw) {
  // The position found is the enumerator's value; for example "0110" sits at index 6 and gives
  // leftBottomToRightTop.
  auto found = std::find(kRawValues.begin(), kRawValues.end(), raw);
  if (found == kRawValues.end()) return std::nullopt;
  return static_cast<ACShadeDirection>(found - kRawValues.begin());
}

void addGradient(ui::View& view, const std::vector<ui::Color>& colors, ACShadeDirection direction) {
  auto gradient = ui::GradientLayer::make();
  gradient->colors = colors;
  // Laying out first means the frame below is taken from the bounds after any pending layout.
  view.layoutIfNeeded();
  gradient->frame = ui::Rect::make(0, 0, view.bounds().width(), view.bounds().height());
  std::string_view raw = rawValue(direction);
  // For example topToBottom, "0001", gives start (0, 0) and end (0, 1).
  gradient->startPoint = {digitAt(raw, 0), digitAt(raw, 1)};
  gradient->endPoint = {digitAt(raw, 2), digitAt(raw, 3)};
  view.layer().addSublayer(gradient);
}

void addGradient(ui::View& view, const ui::Color& color, ACShadeDirection direction,
                 double alphaStart, double alphaEnd) {
  // Only alphaStart is bounded below and only alphaEnd above: (-0.5, 1.5) becomes (0, 1), while an
  // alphaStart above 1 passes through as it is.
  addGradient(
      view, {color.withAlpha(std::max(alphaStart, 0.0)), color.withAlpha(std::min(alphaEnd, 1.0))},
      direction);
}

void addGradient(ui::View& view, std::string_view hexString, ACShadeDirection direction,
                 double alphaStart, double alphaEnd) {
  addGradient(view, colorWithHexString(hexString, 1.0), direction, alphaStart, alphaEnd);
}

void addGradient(ui::View& view, const std::vector<std::string>& hexStrings,
                 ACShadeDirection direction) {
  std::vector<ui::Color> colors;
  colors.reserve(hexStrings.size());
  for (const auto& text : hexStrings) colors.push_back(colorWithHexString(text, 1.0));
  addGradient(view, colors, direction);
}

}  // namespace corvane::app
