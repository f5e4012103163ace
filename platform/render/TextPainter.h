#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;

namespace corvane::render {

// Measures and draws text with pango, resolving font families through the installed FontMap.
// Pixel faces are drawn without anti-aliasing; metrics are not hinted, so a text measures the
// same at every scale. Keeps recent layouts, keyed by what shapes them. Main thread only.
class TextPainter {
 public:
  static TextPainter& shared();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Width in points of one line of `text` in `font`.
  double measureWidth(std::string_view text, const ui::Font& font);
  // Draws `label`'s text in `rect` (the label's coordinates, as its drawText placed it) at
  // `pointSize`, honouring its colour, alignment, line count and line-break mode.
  void drawLabel(cairo_t* cr, const ui::Label& label, ui::Rect rect, double pointSize);

  // The face pango picks for the first character of `text` in `font` (tests, diagnostics).
  std::string faceFor(std::string_view text, const ui::Font& font);

  // Makes ui::Label measure text with this painter (widths for fitting and text rectangles).
  static void installMeasurer();

 private:
  TextPainter();
  PangoLayout* layout(std::string_view text, const ui::Font& font, double width, int lines,
                      ui::LineBreakMode mode, ui::TextAlignment alignment);

  PangoFontMap* fontMap_;
  PangoContext* pixelContext_;
  PangoContext* smoothContext_;
  std::unordered_map<std::string, PangoLayout*> layouts_;
};

}  // namespace corvane::render
