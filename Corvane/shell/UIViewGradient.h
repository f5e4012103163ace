#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The direction of a gradient. The raw value's four digits are the start x, start y, end x and
// end y in the gradient's unit square ((0, 0) top left).
enum class ACShadeDirection {
  topToBottom,           // "0001"
  leftToRight,           // "0010"
  bottomToTop,           // "0100"
  rightToLeft,           // "1000"
  leftTopToRightBottom,  // "0011"
  rightTopToLeftBottom,  // "1001"
  leftBottomToRightTop,  // "0110"
  rightBottomToLeftTop,  // "1100"
};

std::string_view rawValue(ACShadeDirection direction);
// Exactly the eight raw values above; anything else gives nullopt.
std::optional<ACShadeDirection> shadeDirectionFromRawValue(std::string_view raw);

// Each call appends a new gradient layer, sized to the view's bounds after an immediate
// layout, as the last sublayer of the view's layer. Nothing is removed or replaced. Main thread.
void addGradient(ui::View& view, const std::vector<ui::Color>& colors, ACShadeDirection direction);
// The colour from alphaStart (at least 0) to alphaEnd (at most 1).
void addGradient(ui::View& view, const ui::Color& color, ACShadeDirection direction,
                 double alphaStart, double alphaEnd);
void addGradient(ui::View& view, std::string_view hexString, ACShadeDirection direction,
                 double alphaStart, double alphaEnd);
void addGradient(ui::View& view, const std::vector<std::string>& hexStrings,
                 ACShadeDirection direction);

}  // namespace corvane::app
