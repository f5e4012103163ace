#include "platform/render/TextPainter.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "platform/render/FontMap.h"

namespace corvane::render {
namespace {

// Beyond this many cached layouts the cache starts again; a screen needs a few hundred.
constexpr std::size_t kLayoutCacheLimit = 4096;
constexpr std::string_view kSystemFaces = "DejaVu Sans, Unifont";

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

PangoLayout* TextPainter::layout(std::string_view text, const ui::Font& font, double width,
                                 int lines, ui::LineBreakMode mode, ui::TextAlignment alignment) {
  std::string key;
  key.reserve(text.size() + font.familyName().size() + 48);
  key.append(font.familyName()).push_back('\x1f');
  key.append(std::to_string(font.pointSize())).push_back(font.isBold() ? 'b' : 'r');
  key.append(std::to_string(width)).push_back('\x1f');
  key.append(std::to_string(lines)).push_back(static_cast<char>('a' + static_cast<int>(mode)));
  key.push_back(static_cast<char>('a' + static_cast<int>(alignment)));
  key.append(text);
  if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;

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
  layouts_.emplace(std::move(key), made);
  return made;
}

double TextPainter::measureWidth(std::string_view text, const ui::Font& font) {
  PangoLayout* l = layout(text, font, -1, 1, ui::LineBreakMode::clip, ui::TextAlignment::left);
  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

void TextPainter::drawLabel(cairo_t* cr, const ui::Label& label, ui::Rect rect, double pointSize) {
  const auto& text = label.text();
  if (!text || text->empty() || rect.width() <= 0) return;
  const ui::Font font = label.font().withSize(pointSize);
  const int lines = label.numberOfLines();
  PangoLayout* l =
      layout(*text, font, rect.width(), lines, label.lineBreakMode(), label.textAlignment());

  PangoRectangle logical{};
  pango_layout_get_extents(l, nullptr, &logical);
  const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
  const double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
  double x = rect.x();
  if (pango_layout_get_width(l) < 0) {
    x += (rect.width() - textWidth) * alignmentFactor(label.textAlignment());
  }
  const double y = rect.y() + (rect.height() - textHeight) / 2;

  cairo_save(cr);
  if (pango_layout_get_width(l) < 0 && textWidth > rect.width()) {
    cairo_rectangle(cr, rect.x(), rect.y() - textHeight, rect.width(),
                    rect.height() + 2 * textHeight);
    cairo_clip(cr);
  }
  const ui::Color color = label.textColor();
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  // Whole-pixel origins keep pixel glyphs on the pixel grid.
  double dx = x;
  double dy = y;
  cairo_user_to_device(cr, &dx, &dy);
  dx = std::round(dx);
  dy = std::round(dy);
  cairo_device_to_user(cr, &dx, &dy);
  cairo_move_to(cr, dx, dy);
  pango_cairo_show_layout(cr, l);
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

void TextPainter::installMeasurer() {
  ui::Label::setTextMeasurer([](std::string_view text, const ui::Font& font) {
    return TextPainter::shared().measureWidth(text, font);
  });
}

}  // namespace corvane::render
