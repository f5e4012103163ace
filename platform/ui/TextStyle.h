#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace corvane::ui {

enum class TextAlignment { left, center, right, justified, natural };
enum class LineBreakMode { wordWrap, charWrap, clip, truncateHead, truncateTail, truncateMiddle };

// How a text is set when it is drawn: the font at the size it is drawn, its colour, its
// alignment, at most `numberOfLines` lines (0: as many as there is room for) and what happens
// at the end of the room. A value type.
struct TextStyle {
  Font font = Font::system(17);
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::natural;
  int numberOfLines = 1;
  LineBreakMode lineBreakMode = LineBreakMode::truncateTail;
};

}  // namespace corvane::ui
