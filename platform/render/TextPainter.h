#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyle.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontMap PangoFontMap;

namespace corvane::render {

// Measures and draws text with pango, resolving font families through the installed FontMap.
// Pixel faces are drawn without anti-aliasing. Text in a pixel face (a label's line or a
// widget's block) is drawn at the size FontMap::drawnPointSize gives for it and measured at that
// same size, so a measured box is the box that is drawn. Metrics are not
// hinted. Keeps recent layouts, keyed by what shapes them. Main thread only.
class TextPainter {
 public:
  static TextPainter& shared();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Pixels per point of the pictures being drawn (1 until a renderer sets it). Renderers set
  // it before they lay out and draw; measuring and drawing both read it.
  void setScale(double scale);
  double scale() const { return scale_; }

  // Width in points of one line of `text` in `font`.
  double measureWidth(std::string_view text, const ui::Font& font);
  // Draws `text` in `rect` by `style` (see ui::Painter::drawText).
  void drawText(cairo_t* cr, std::string_view text, ui::Rect rect, const ui::TextStyle& style);

  // A block of text wrapped at word boundaries to `width` points (negative: not wrapped, one
  // line per paragraph), with at most `maxLines` lines (0: all; a cut block ends its last
  // line with an ellipsis). Its lines are 1.2 × the font size apart, whatever air the face has
  // above and below its glyphs, and the block is that many lines tall. Lines break between
  // words only; a word wider than `width` makes the block one line cut with an ellipsis.
  struct BlockMetrics {
    ui::Size size;
    int lineCount = 0;
  };
  BlockMetrics measureBlock(std::string_view text, const ui::Font& font, double width,
                            int maxLines);
  // Draws such a block wrapped to `rect`'s width with its top-left corner at `rect`'s origin
  // (on the pixel grid), its lines aligned by `alignment`. Nothing is clipped. The active
  // DrawingLog, if any, records the text.
  void drawBlock(cairo_t* cr, std::string_view text, const ui::Font& font, ui::Rect rect,
                 int maxLines, ui::TextAlignment alignment, ui::Color color);

  // The face pango picks for the first character of `text` in `font` (tests, diagnostics).
  std::string faceFor(std::string_view text, const ui::Font& font);

  // Makes ui::Label measure text with this painter (widths for fitting and text rectangles).
  static void installMeasurer();

 private:
  TextPainter();
  // `font` at the size `text` is drawn at in it.
  static ui::Font drawnFont(const ui::Font& font, std::string_view text);
  PangoLayout* layout(std::string_view text, const ui::Font& font, double width, int lines,
                      ui::LineBreakMode mode, ui::TextAlignment alignment);
  PangoLayout* blockLayout(std::string_view text, const ui::Font& font, double width, int maxLines,
                           ui::TextAlignment alignment);
  static double naturalLineHeight(PangoLayout* layout);
  // How far below its box's top a block's layout is drawn, so that its glyphs sit in the middle
  // of its first line (negative for a face whose own line box is taller than the block's).
  double blockInset(PangoLayout* layout, const ui::Font& font);
  // "Hy" in `font`: the height of its capitals and the depth of its descenders.
  PangoLayout* blockReference(const ui::Font& font);
  static std::string cacheKey(char kind, std::string_view text, const ui::Font& font, double width,
                              int lines, char mode, char alignment);
  PangoLayout* cached(const std::string& key);
  // A layout of `text` in `font`, kept in the cache under `key`.
  PangoLayout* newLayout(std::string key, std::string_view text, const ui::Font& font);

  double scale_ = 1.0;
  PangoFontMap* fontMap_;
  PangoContext* pixelContext_;
  PangoContext* smoothContext_;
  std::unordered_map<std::string, PangoLayout*> layouts_;
  std::unordered_map<std::string, PangoLayout*> references_;
};

}  // namespace corvane::render
