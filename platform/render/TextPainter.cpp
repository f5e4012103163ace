#include "platform/render/TextPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/ui/Label.h"

namespace corvane::render {
namespace {

// Beyond this many cached layouts the cache starts again; a screen needs a few hundred.
constexpr std::size_t kLayoutCacheLimit = 4096;
constexpr std::string_view kSystemFaces = "DejaVu Sans, Unifont";
// Points added to a block's wrapping width when it is drawn.
constexpr double kWrapSlack = 0.5;
// A block's lines are this many times the font size apart, whatever the face's own line box:
// the layouts place rows (and pull them up by fixed amounts) assuming this line box, with the
// air split evenly above and below the glyphs. Unifont's own box is barely taller than its
// size, DotGothic16's nearly one and a half times it.
constexpr double kBlockLineHeight = 1.2;

// Pango reads fontconfig's configuration when its first font map is made.
PangoFontMap* newFontMap() {
  useBundleFontConfiguration();
  return pango_cairo_font_map_new();
}

PangoContext* makeContext(PangoFontMap* map, bool pixel) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, pixel ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

PangoAlignment pangoAlignment(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::center:
      return PANGO_ALIGN_CENTER;
    case ui::TextAlignment::right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

double alignmentFactor(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::center:
      return 0.5;
    case ui::TextAlignment::right:
      return 1.0;
    default:
      return 0.0;
  }
}

PangoEllipsizeMode ellipsis(ui::LineBreakMode mode) {
  switch (mode) {
    case ui::LineBreakMode::truncateHead:
      return PANGO_ELLIPSIZE_START;
    case ui::LineBreakMode::truncateMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    case ui::LineBreakMode::truncateTail:
      return PANGO_ELLIPSIZE_END;
    default:
      return PANGO_ELLIPSIZE_NONE;
  }
}

// The device pixels of one glyph pixel of `text` in `font` (as drawn) on `cr`: its size over
// its face's grid; 1 for a face not drawn on a grid.
double glyphPixel(cairo_t* cr, const ui::Font& font, std::string_view text) {
  const int grid = FontMap::current().drawn(font, text).grid;
  if (grid <= 0) return 1;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return std::max(1.0, std::round(font.pointSize() * std::hypot(m.xx, m.yx) / grid));
}

// `offset` (user space of `cr`) moved to the nearest whole multiple of `step` device pixels.
void snapOffset(cairo_t* cr, double& dx, double& dy, double step) {
  cairo_user_to_device_distance(cr, &dx, &dy);
  dx = std::round(dx / step) * step;
  dy = std::round(dy / step) * step;
  cairo_device_to_user_distance(cr, &dx, &dy);
}

// Shows `layout` in `color` with its top-left corner at (x, y), moved to the nearest whole
// device pixel, and each line's start and baseline moved from there to the nearest whole
// multiple of `glyphPixel` device pixels: every line of a pixel face lies on the one grid of
// its glyph pixels (a centred line or a line 1.2 sizes below another would fall between them).
// Returns the box of the glyphs' ink in user space.
ui::Rect showOnPixelGrid(cairo_t* cr, PangoLayout* layout, double x, double y, ui::Color color,
                         double glyphPixel) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_user_to_device(cr, &x, &y);
  x = std::round(x);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  cairo_t* glyphs = DrawingLog::glyphCanvas(cr);
  ui::Rect ink;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle lineInk{}, logical{};
    pango_layout_iter_get_line_extents(iter, &lineInk, &logical);
    double dx = static_cast<double>(logical.x) / PANGO_SCALE;
    double dy = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    snapOffset(cr, dx, dy, glyphPixel);
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    for (cairo_t* target : {cr, glyphs}) {
      if (!target) continue;
      cairo_move_to(target, x + dx, y + dy);
      pango_cairo_show_layout_line(target, line);
    }
    if (lineInk.width > 0 && lineInk.height > 0) {
      // The line's ink as placed: its extents are from the layout's corner, its baseline is
      // where it was moved.
      const double left = x + dx + static_cast<double>(lineInk.x - logical.x) / PANGO_SCALE;
      const double top =
          y + dy +
          static_cast<double>(lineInk.y - pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
      const ui::Rect box =
          ui::Rect::make(left, top, static_cast<double>(lineInk.width) / PANGO_SCALE,
                         static_cast<double>(lineInk.height) / PANGO_SCALE);
      if (ink.isEmpty()) {
        ink = box;
      } else {
        const double x0 = std::min(ink.minX(), box.minX()), y0 = std::min(ink.minY(), box.minY());
        ink = ui::Rect::make(x0, y0, std::max(ink.maxX(), box.maxX()) - x0,
                             std::max(ink.maxY(), box.maxY()) - y0);
      }
    }
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  if (glyphs) cairo_destroy(glyphs);
  return ink;
}

// The faces the runs of `layout` are drawn with, each once, in the order they first come.
std::vector<std::string> facesOf(PangoLayout* layout) {
  std::vector<std::string> faces;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
    if (const char* name = pango_font_description_get_family(description);
        name && std::find(faces.begin(), faces.end(), name) == faces.end()) {
      faces.emplace_back(name);
    }
    pango_font_description_free(description);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return faces;
}

// Records a text drawn with `layout` in `font` into the active log, if any.
void logText(cairo_t* cr, std::string_view text, ui::Rect frame, ui::Rect ink, bool cut,
             const ui::Font& font, PangoLayout* layout) {
  if (!DrawingLog::active()) return;
  DrawingLog::Text logged{std::string(text), frame, ink, cut};
  logged.family = font.familyName();
  logged.pointSize = font.pointSize();
  logged.faces = facesOf(layout);
  DrawingLog::text(cr, std::move(logged));
}

// Hyphens would make a word that is cut look like two words; a text is cut between words.
void withoutHyphens(PangoLayout* layout) {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
}

// Whether a line of the wrapped `layout` is wider than its width: a word longer than a line.
bool overflows(PangoLayout* layout) {
  const int width = pango_layout_get_width(layout);
  if (width < 0) return false;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    PangoRectangle logical{};
    pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
    if (logical.width > width) return true;
  }
  return false;
}

}  // namespace

TextPainter& TextPainter::shared() {
  static TextPainter* painter = new TextPainter();  // lives as long as the process
  return *painter;
}

TextPainter::TextPainter()
    : fontMap_(newFontMap()),
      pixelContext_(makeContext(fontMap_, true)),
      smoothContext_(makeContext(fontMap_, false)) {}

TextPainter::~TextPainter() {
  for (auto& [key, layout] : layouts_) g_object_unref(layout);
  for (auto& [key, layout] : references_) g_object_unref(layout);
  g_object_unref(pixelContext_);
  g_object_unref(smoothContext_);
  g_object_unref(fontMap_);
}

void TextPainter::setScale(double scale) {
  if (scale > 0) scale_ = scale;
}

ui::Font TextPainter::drawnFont(const ui::Font& font, std::string_view text) {
  const double size = FontMap::current().drawnPointSize(font, text);
  return size == font.pointSize() ? font : font.withSize(size);
}

std::string TextPainter::cacheKey(char kind, std::string_view text, const ui::Font& font,
                                  double width, int lines, char mode, char alignment) {
  std::string key;
  key.reserve(text.size() + font.familyName().size() + 48);
  key.push_back(kind);
  key.append(font.familyName()).push_back('\x1f');
  key.append(std::to_string(font.pointSize())).push_back(font.isBold() ? 'b' : 'r');
  key.append(std::to_string(width)).push_back('\x1f');
  key.append(std::to_string(lines)).push_back(mode);
  key.push_back(alignment);
  key.append(text);
  return key;
}

PangoLayout* TextPainter::cached(const std::string& key) {
  auto it = layouts_.find(key);
  return it == layouts_.end() ? nullptr : it->second;
}

PangoLayout* TextPainter::newLayout(std::string key, std::string_view text, const ui::Font& font) {
  if (layouts_.size() >= kLayoutCacheLimit) {
    for (auto& [k, l] : layouts_) g_object_unref(l);
    layouts_.clear();
  }

  const FontMap::Entry* entry = FontMap::current().find(font.familyName());
  const bool pixel = entry && entry->pixel;
  std::string faces = FontMap::current().drawn(font, text).faces;
  if (font.isSystem() && !entry) faces = kSystemFaces;

  PangoLayout* made = pango_layout_new(pixel ? pixelContext_ : smoothContext_);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, faces.c_str());
  pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
  if (font.isBold()) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(made, description);
  pango_font_description_free(description);
  pango_layout_set_text(made, text.data(), static_cast<int>(text.size()));
  withoutHyphens(made);
  layouts_.emplace(std::move(key), made);
  return made;
}

PangoLayout* TextPainter::layout(std::string_view text, const ui::Font& font, double width,
                                 int lines, ui::LineBreakMode mode, ui::TextAlignment alignment) {
  std::string key =
      cacheKey('l', text, font, width, lines, static_cast<char>('a' + static_cast<int>(mode)),
               static_cast<char>('a' + static_cast<int>(alignment)));
  if (PangoLayout* hit = cached(key)) return hit;
  PangoLayout* made = newLayout(std::move(key), text, font);

  // A single line without truncation is laid out unbounded and placed by hand, so that it
  // clips instead of wrapping; everything else gets the width and pango's own alignment.
  const bool unbounded = width < 0 || (lines == 1 && ellipsis(mode) == PANGO_ELLIPSIZE_NONE);
  if (!unbounded) {
    pango_layout_set_width(made, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_alignment(made, pangoAlignment(alignment));
    pango_layout_set_wrap(
        made, mode == ui::LineBreakMode::charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(made, lines == 1 ? ellipsis(mode) : PANGO_ELLIPSIZE_END);
    if (lines > 0) pango_layout_set_height(made, -lines);
  }
  return made;
}

PangoLayout* TextPainter::blockLayout(std::string_view text, const ui::Font& font, double width,
                                      int maxLines, ui::TextAlignment alignment) {
  std::string key = cacheKey('b', text, font, width, maxLines, 'w',
                             static_cast<char>('a' + static_cast<int>(alignment)));
  if (PangoLayout* hit = cached(key)) return hit;
  PangoLayout* made = newLayout(std::move(key), text, font);
  const double lineHeight = font.pointSize() * kBlockLineHeight;
  if (const double natural = naturalLineHeight(made); natural > 0) {
    pango_layout_set_line_spacing(made, static_cast<float>(lineHeight / natural));
  }
  if (width >= 0) {
    pango_layout_set_width(made, static_cast<int>(std::ceil(width * PANGO_SCALE)));
    pango_layout_set_wrap(made, PANGO_WRAP_WORD);
    pango_layout_set_alignment(made, pangoAlignment(alignment));
  }
  if (maxLines > 0) {
    // Without a width pango cannot cut a line, so an unbounded block keeps whole lines.
    pango_layout_set_ellipsize(made, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(made, -maxLines);
  }
  if (overflows(made)) {
    // A word wider than the block is never broken inside: the text keeps one line, cut at
    // its end with an ellipsis, so it stays within its frame and reads as cut.
    // (Height 0: pango cuts an overflowing first line, which -1 would leave whole.)
    pango_layout_set_ellipsize(made, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(made, 0);
  }
  return made;
}

double TextPainter::measureWidth(std::string_view text, const ui::Font& asked) {
  const ui::Font font = drawnFont(asked, text);
  PangoLayout* l = layout(text, font, -1, 1, ui::LineBreakMode::clip, ui::TextAlignment::left);
  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

void TextPainter::drawText(cairo_t* cr, std::string_view text, ui::Rect rect,
                           const ui::TextStyle& asked) {
  if (text.empty() || rect.width() <= 0) return;
  ui::TextStyle style = asked;
  style.font = drawnFont(asked.font, text);
  PangoLayout* l = layout(text, style.font, rect.width(), style.numberOfLines, style.lineBreakMode,
                          style.alignment);

  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
  const double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
  double x = rect.x();
  if (pango_layout_get_width(l) < 0) {
    x += (rect.width() - textWidth) * alignmentFactor(style.alignment);
  }
  const double y = rect.y() + (rect.height() - textHeight) / 2;

  cairo_save(cr);
  if (pango_layout_get_width(l) < 0 && textWidth > rect.width()) {
    cairo_rectangle(cr, rect.x(), rect.y() - textHeight, rect.width(),
                    rect.height() + 2 * textHeight);
    cairo_clip(cr);
  }
  ui::Rect ink = showOnPixelGrid(cr, l, x, y, style.color, glyphPixel(cr, style.font, text));
  cairo_restore(cr);
  if (DrawingLog::active()) {
    // What the clip above leaves of the ink.
    if (pango_layout_get_width(l) < 0 && textWidth > rect.width()) {
      const double x0 = std::max(ink.minX(), rect.minX());
      const double x1 = std::min(ink.maxX(), rect.maxX());
      ink = ui::Rect::make(x0, ink.y(), std::max(0.0, x1 - x0), ink.height());
    }
    logText(cr, text, rect, ink, pango_layout_is_ellipsized(l), style.font, l);
  }
}

std::string TextPainter::faceFor(std::string_view text, const ui::Font& font) {
  PangoLayout* l =
      layout(text, drawnFont(font, text), -1, 1, ui::LineBreakMode::clip, ui::TextAlignment::left);
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  std::string family;
  if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
    PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
    if (const char* name = pango_font_description_get_family(description)) family = name;
    pango_font_description_free(description);
  }
  pango_layout_iter_free(iter);
  return family;
}

double TextPainter::naturalLineHeight(PangoLayout* layout) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line) return 0;
  PangoRectangle logical{};
  pango_layout_line_get_extents(line, nullptr, &logical);
  return static_cast<double>(logical.height) / PANGO_SCALE;
}

double TextPainter::blockInset(PangoLayout* layout, const ui::Font& font) {
  // The band from the top of a capital to the bottom of a descender, widened by whatever the
  // text's own first line reaches beyond it (an ideograph fills its whole em), is centred in
  // the line: every face then keeps the same air above and below its glyphs, and texts of one
  // face share a baseline.
  PangoLayout* reference = blockReference(font);
  PangoRectangle ink{}, referenceInk{};
  pango_layout_line_get_extents(pango_layout_get_line_readonly(reference, 0), &referenceInk,
                                nullptr);
  double top = referenceInk.y, bottom = referenceInk.y + referenceInk.height;
  if (PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0)) {
    pango_layout_line_get_extents(first, &ink, nullptr);
    if (ink.height > 0) {
      top = std::min(top, static_cast<double>(ink.y));
      bottom = std::max(bottom, static_cast<double>(ink.y + ink.height));
    }
  }
  top /= PANGO_SCALE;
  bottom /= PANGO_SCALE;
  const double baseline = (font.pointSize() * kBlockLineHeight - (bottom - top)) / 2 - top;
  return baseline - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
}

PangoLayout* TextPainter::blockReference(const ui::Font& font) {
  // Kept apart from the layout cache, which may start again while a layout is in use; there
  // is one per font and size the process draws.
  std::string key = cacheKey('r', {}, font, -1, 0, 'w', 'a');
  if (auto it = references_.find(key); it != references_.end()) return it->second;
  PangoLayout* made = newLayout(key, "Hy", font);
  layouts_.erase(key);
  references_.emplace(std::move(key), made);
  return made;
}

TextPainter::BlockMetrics TextPainter::measureBlock(std::string_view text, const ui::Font& asked,
                                                    double width, int maxLines) {
  const ui::Font font = drawnFont(asked, text);
  PangoLayout* l = blockLayout(text, font, width, maxLines, ui::TextAlignment::left);
  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  BlockMetrics metrics;
  metrics.lineCount = pango_layout_get_line_count(l);
  metrics.size = {static_cast<double>(logical.width) / PANGO_SCALE,
                  metrics.lineCount * font.pointSize() * kBlockLineHeight};
  return metrics;
}

void TextPainter::drawBlock(cairo_t* cr, std::string_view text, const ui::Font& asked,
                            ui::Rect rect, int maxLines, ui::TextAlignment alignment,
                            ui::Color color) {
  if (text.empty() || rect.width() <= 0) return;
  const ui::Font font = drawnFont(asked, text);
  blockReference(font);  // first: making it may start the layout cache again
  // A little slack, so a block measured at its own width is never wrapped again by rounding.
  PangoLayout* l = blockLayout(text, font, rect.width() + kWrapSlack, maxLines, alignment);
  cairo_save(cr);
  const ui::Rect ink =
      showOnPixelGrid(cr, l, rect.x() - kWrapSlack * alignmentFactor(alignment),
                      rect.y() + blockInset(l, font), color, glyphPixel(cr, font, text));
  cairo_restore(cr);
  logText(cr, text, rect, ink, pango_layout_is_ellipsized(l), font, l);
}

void TextPainter::installMeasurer() {
  ui::Label::setTextMeasurer([](std::string_view text, const ui::Font& font) {
    return TextPainter::shared().measureWidth(text, font);
  });
  ui::Label::setShrinkSizes([](std::string_view text, const ui::Font& font, double smallest) {
    return FontMap::current().shrinkSizes(font, text, smallest);
  });
}

}  // namespace corvane::render
