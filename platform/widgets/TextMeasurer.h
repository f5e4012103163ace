#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/widgets/Font.h"

namespace corvane::widgets {

// The size of a block of text.
struct TextMetrics {
  ui::Size size;
  int lineCount = 0;
};

// Measures text for the layout engine. The renderer supplies the one that draws (so a text
// measured to fit is drawn inside its frame); tests may supply their own.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // `text` in `font`, wrapped at word boundaries to `width` (nullopt: one line per paragraph,
  // as wide as it is), with at most `maxLines` lines (0: no limit; a cut text ends its last
  // line with an ellipsis).
  virtual TextMetrics measure(std::string_view text, const Font& font, std::optional<double> width,
                              int maxLines) = 0;
  // The sizes, below the one it is drawn at, that `text` in `font` may shrink to and keep its
  // face, largest first, down to `smallest` points; nullopt where the font comes in any size.
  virtual std::optional<std::vector<double>> shrinkSizes(std::string_view, const Font&, double) {
    return std::nullopt;
  }
};

}  // namespace corvane::widgets
