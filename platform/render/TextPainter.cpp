#include "platform/render/TextPainter.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/render/FontMap.h"
#include "platform/ui/Label.h"

namespace corvane::render {
namespace {

// Beyond this many cached layouts the cache starts again; a screen needs a few hundred.
constexpr std::size_t kLayoutCacheLimit = 4096;
constexpr std::string_view kSystemFaces = "DejaVu Sans, Unifont";
// Points added to a block's wrapping width when it is drawn.
constexpr double kWrapSlack = 0.5;
// A block's lines are at most this many times the font size apart. Some pixel faces carry a
// lot of air above their glyphs; the block trims it evenly from the top and bottom of a line.
constexpr double kBlockLineHeight = 1.15;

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

// Shows `layout` in `color` with its top-left corner at (x, y), moved to the nearest whole
// device pixel: pixel glyphs stay on the pixel grid.
void showOnPixelGrid(cairo_t* cr, PangoLayout* layout, double x, double y, ui::Color color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_user_to_device(cr, &x, &y);
  x = std::round(x);
  y = std::round(y);
  cairo_device_to_user(cr, &x, &y);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

}  // namespace

TextPainter& TextPainter::shared() {
  static TextPainter* painter = new TextPainter();  // lives as long as the process
  return *painter;
}

TextPainter::TextPainter()
    : fontMap_(pango_cairo_font_map_new()),
      pixelContext_(makeContext(fontMap_, true)),
      smoothContext_(makeContext(fontMap_, false)) {}

TextPainter::~TextPainter() {
  for (auto& [key, layout] : layouts_) g_object_unref(layout);
  g_object_unref(pixelContext_);
  g_object_unref(smoothContext_);
  g_object_unref(fontMap_);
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
  std::string faces = entry ? entry->faces : font.familyName();
  if (font.isSystem() && !entry) faces = kSystemFaces;

  PangoLayout* made = pango_layout_new(pixel ? pixelContext_ : smoothContext_);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, faces.c_str());
  pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
  if (font.isBold()) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(made, description);
  pango_font_description_free(description);
  pango_layout_set_text(made, text.data(), static_cast<int>(text.size()));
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
  if (naturalLineHeight(made) > lineHeight) {
    pango_layout_set_line_spacing(made, static_cast<float>(lineHeight / naturalLineHeight(made)));
  }
  if (width >= 0) {
    pango_layout_set_width(made, static_cast<int>(std::ceil(width * PANGO_SCALE)));
    pango_layout_set_wrap(made, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(made, pangoAlignment(alignment));
  }
  if (maxLines > 0) {
    // Without a width pango cannot cut a line, so an unbounded block keeps whole lines.
    pango_layout_set_ellipsize(made, PANGO_ELLIPSIZE_END);
    pango_layout_set_height(made, -maxLines);
  }
  return made;
}

double TextPainter::measureWidth(std::string_view text, const ui::Font& font) {
  PangoLayout* l = layout(text, font, -1, 1, ui::LineBreakMode::clip, ui::TextAlignment::left);
  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

void TextPainter::drawText(cairo_t* cr, std::string_view text, ui::Rect rect,
                           const ui::TextStyle& style) {
  if (text.empty() || rect.width() <= 0) return;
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
  showOnPixelGrid(cr, l, x, y, style.color);
  cairo_restore(cr);
}

std::string TextPainter::faceFor(std::string_view text, const ui::Font& font) {
  PangoLayout* l = layout(text, font, -1, 1, ui::LineBreakMode::clip, ui::TextAlignment::left);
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

double TextPainter::blockTrim(PangoLayout* layout, const ui::Font& font) {
  return std::max(0.0, (naturalLineHeight(layout) - font.pointSize() * kBlockLineHeight) / 2);
}

TextPainter::BlockMetrics TextPainter::measureBlock(std::string_view text, const ui::Font& font,
                                                    double width, int maxLines) {
  PangoLayout* l = blockLayout(text, font, width, maxLines, ui::TextAlignment::left);
  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  BlockMetrics metrics;
  metrics.lineCount = pango_layout_get_line_count(l);
  metrics.size = {static_cast<double>(logical.width) / PANGO_SCALE,
                  static_cast<double>(logical.height) / PANGO_SCALE - 2 * blockTrim(l, font)};
  return metrics;
}

void TextPainter::drawBlock(cairo_t* cr, std::string_view text, const ui::Font& font, ui::Rect rect,
                            int maxLines, ui::TextAlignment alignment, ui::Color color) {
  if (text.empty() || rect.width() <= 0) return;
  // A little slack, so a block measured at its own width is never wrapped again by rounding.
  PangoLayout* l = blockLayout(text, font, rect.width() + kWrapSlack, maxLines, alignment);
  cairo_save(cr);
  showOnPixelGrid(cr, l, rect.x() - kWrapSlack * alignmentFactor(alignment),
                  rect.y() - blockTrim(l, font), color);
  cairo_restore(cr);
}

void TextPainter::installMeasurer() {
  ui::Label::setTextMeasurer([](std::string_view text, const ui::Font& font) {
    return TextPainter::shared().measureWidth(text, font);
  });
}

}  // namespace corvane::render
