/*
 * Carries out each Painter call on the borrowed cairo context: a shape becomes a cairo path,
 * through addRoundedRect or addPath, and is then filled or stroked in a solid colour. Opaque fills
 * and every image report what they cover to DrawingLog. Images come from the ImageCache as
 * surfaces. Gradients are first painted into a small image, and both are enlarged with
 * nearest-neighbour filtering.
 */
#include "platform/render/CairoPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/DrawingLog.h"
#include "platform/render/TextPainter.h"

namespace corvane::render {
namespace {

void setColor(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Take a 10×20 image in a 100×100 box: aspect fit scales by min(10, 5) = 5 to 50×100 at x 25, and
// aspect fill scales by max = 10 to 100×200 at y −50, spilling past the box. An image with no size
// fills the box.
ui::Rect imageRect(ui::Size image, ui::Rect box, ui::ContentMode mode) {
  if (image.width <= 0 || image.height <= 0) return box;
  const double sx = box.width() / image.width;
  const double sy = box.height() / image.height;
  auto centred = [&](double w, double h) {
    return ui::Rect::make(box.midX() - w / 2, box.midY() - h / 2, w, h);
  };
  switch (mode) {
    case ui::ContentMode::scaleToFill:
      return box;
    case ui::ContentMode::scaleAspectFit:
      return centred(image.width * std::min(sx, sy), image.height * std::min(sx, sy));
    case ui::ContentMode::scaleAspectFill:
      return centred(image.width * std::max(sx, sy), image.height * std::max(sx, sy));
    case ui::ContentMode::center:
      return centred(image.width, image.height);
    case ui::ContentMode::top:
      return ui::Rect::make(box.midX() - image.width / 2, box.y(), image.width, image.height);
    case ui::ContentMode::bottom:
      return ui::Rect::make(box.midX() - image.width / 2, box.maxY() - image.height, image.width,
                            image.height);
    case ui::ContentMode::left:
      return ui::Rect::make(box.x(), box.midY() - image.height / 2, image.width, image.height);
    case ui::ContentMode::right:
      return ui::Rect::make(box.maxX() - image.width, box.midY() - image.height / 2, image.width,
                            image.height);
  }
  return box;
}

// With no current point the first line_to acts as a move_to, so the points join in order.
void addPath(cairo_t* cr, const std::vector<ui::Point>& points) {
  cairo_new_path(cr);
  for (const auto& p : points) cairo_line_to(cr, p.x, p.y);
}

}  // namespace

// The radius is clamped: a 40×10 rect with radius 8 uses 5, making the short ends half circles,
// and a radius of 0 or less gives a plain rectangle. The arcs run clockwise (y down) from the
// top-right corner, each joined to the last by a line.
void CairoPainter::addRoundedRect(cairo_t* cr, ui::Rect r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void CairoPainter::fillRect(ui::Rect rect, ui::Color color, double cornerRadius) {
  addRoundedRect(cr_, rect, cornerRadius);
  setColor(cr_, color);
  cairo_fill(cr_);
  // Only a fully opaque fill reports cover, and the rect is inset by the radius on two opposite
  // sides so the rounded corners are left out.
  if (color.a >= 1) DrawingLog::cover(cr_, rect.inset({cornerRadius, 0, cornerRadius, 0}));
}

void CairoPainter::strokeRect(ui::Rect rect, ui::Color color, double width, double cornerRadius) {
  if (width <= 0 || color.a <= 0) return;
  // The line's middle runs half its width inside the edge, so the whole line lies inside.
  const double half = width / 2;
  // With width 2 on a 10×10 rect at 0,0 the path is 8×8 at 1,1 and the stroke spans 0 to 10; the
  // radius shrinks by half the width to keep the outer curve on the corner.
  addRoundedRect(
      cr_,
      ui::Rect::make(rect.x() + half, rect.y() + half, rect.width() - width, rect.height() - width),
      std::max(cornerRadius - half, 0.0));
  setColor(cr_, color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void CairoPainter::fillLinearGradient(ui::Rect f, const std::vector<ui::Color>& colors,
                                      const std::vector<double>& locations, ui::Point start,
                                      ui::Point end, double cornerRadius) {
  if (colors.empty() || f.isEmpty()) return;
  // The gradient is worked out once per point, the pixel the art is drawn in, and enlarged
  // without smoothing: at every scale it runs in hard steps one point wide, as the sky's
  // bands are hard, instead of blending across the screen's finer pixels.
  const int width = std::max(1, static_cast<int>(std::ceil(f.width())));
  const int height = std::max(1, static_cast<int>(std::ceil(f.height())));
  cairo_surface_t* steps = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // start and end are fractions of the rect, laid out in the small image whose origin is the
  // rect's corner.
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x * f.width(), start.y * f.height(),
                                                         end.x * f.width(), end.y * f.height());
  const std::size_t n = colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A colour with no location gets an even share: three colours give 0, 0.5 and 1, and a lone
    // colour sits at 0.
    const double offset = i < locations.size() ? locations[i]
                          : n == 1             ? 0.0
                                               : static_cast<double>(i) / (n - 1);
    const ui::Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
  }
  cairo_t* sc = cairo_create(steps);
  cairo_set_source(sc, pattern);
  cairo_paint(sc);
  cairo_destroy(sc);
  cairo_pattern_destroy(pattern);

  addRoundedRect(cr_, f, cornerRadius);
  cairo_save(cr_);
  cairo_translate(cr_, f.x(), f.y());
  cairo_set_source_surface(cr_, steps, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_fill(cr_);  // the path was made in device space: the move above leaves it in place
  cairo_restore(cr_);
  cairo_surface_destroy(steps);
  // One see-through stop lets what lies under show, so cover is reported only when all stops are
  // opaque.
  if (std::all_of(colors.begin(), colors.end(), [](const ui::Color& c) { return c.a >= 1; })) {
    DrawingLog::cover(cr_, f.inset({cornerRadius, 0, cornerRadius, 0}));
  }
}

void CairoPainter::fillPolygon(const std::vector<ui::Point>& points, ui::Color color) {
  // Fewer than three points enclose nothing; the winding rule fills self-overlapping outlines
  // whole and stays set on the context.
  if (points.size() < 3) return;
  addPath(cr_, points);
  cairo_close_path(cr_);
  setColor(cr_, color);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr_);
}

void CairoPainter::strokePolyline(const std::vector<ui::Point>& points, ui::Color color,
                                  double width) {
  if (points.size() < 2 || width <= 0) return;
  cairo_save(cr_);
  addPath(cr_, points);
  setColor(cr_, color);
  cairo_set_line_width(cr_, width);
  // Square caps carry each open end half the width further; save and restore put width, cap and
  // join back.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoPainter::drawImage(const std::shared_ptr<const ui::Image>& image, ui::Rect rect,
                             ui::ContentMode mode) {
  cairo_surface_t* surface = images_.surfaceFor(image);
  if (!surface) return;
  // The image's size places it, while the bitmap's pixel size sets the scale: a 16×16 bitmap in a
  // 48×32 dest is scaled 3 across and 2 down.
  const ui::Rect dest = imageRect(image->size(), rect, mode);
  const int pw = image->bitmap()->width;
  const int ph = image->bitmap()->height;
  if (dest.isEmpty()) return;
  DrawingLog::picture(cr_, image->name(), *image->bitmap(), dest);
  cairo_save(cr_);
  cairo_translate(cr_, dest.x(), dest.y());
  cairo_scale(cr_, dest.width() / pw, dest.height() / ph);
  cairo_set_source_surface(cr_, surface, 0, 0);
  // Nearest neighbour: pixel art keeps its hard edges at any size.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr_, 0, 0, pw, ph);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoPainter::drawText(std::string_view text, ui::Rect rect, const ui::TextStyle& style) {
  TextPainter::shared().drawText(cr_, text, rect, style);
}

void CairoPainter::save() {
  cairo_save(cr_);
}

void CairoPainter::restore() {
  cairo_restore(cr_);
}

void CairoPainter::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}

void CairoPainter::clipToRect(ui::Rect rect, double cornerRadius) {
  addRoundedRect(cr_, rect, cornerRadius);
  // The clip narrows the current one, uses up the path, and lasts until the restore that matches
  // an earlier save.
  cairo_clip(cr_);
}

}  // namespace corvane::render
