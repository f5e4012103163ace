/*
 * Implements the drawing primitives that node types call while painting a laid-out widget tree
 * onto a cairo context. paint stores the pass in pass_ and starts at the root through paintChild,
 * which calls the node type's paint; that type then calls back into text, picture, fillRect and
 * the other primitives. Each primitive first asks paints whether the current pass draws the node.
 * Filled shapes are snapped to whole device pixels. Charts are drawn as grid lines, then marks,
 * then ticks, all inside one save/restore with antialiasing off. Pictures are laid on a
 * whole-point grid and scaled nearest-neighbour from surfaces held by a process-wide cache.
 */
#include "platform/render/WidgetPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/render/DrawingLog.h"
#include "platform/render/ImageCache.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/Image.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/ChartLayout.h"
#include "platform/widgets/ChartSpline.h"
#include "platform/widgets/LayoutMetrics.h"

namespace corvane::render {

namespace {

using widgets::ResolvedNode;

constexpr double kPi = std::numbers::pi;
// The accessory backdrop: a light veil that the lock screen's wallpaper shows through.
const ui::Color kAccessoryBackdrop = ui::Color::white(1, 0.22);
constexpr double kRingStart = widgets::kCircularGaugeRingStart;
constexpr double kRingSweep = widgets::kCircularGaugeRingSweep;

// Leading maps to left and trailing to right, whatever the text's direction; any value outside the
// three cases also falls through to left.
ui::TextAlignment textAlignment(widgets::TextAlignment alignment) {
  switch (alignment) {
    case widgets::TextAlignment::center:
      return ui::TextAlignment::center;
    case widgets::TextAlignment::trailing:
      return ui::TextAlignment::right;
    case widgets::TextAlignment::leading:
      break;
  }
  return ui::TextAlignment::left;
}

// The colour's own alpha is multiplied by the opacity: alpha 0.5 at opacity 0.4 draws at 0.2.
void setColor(cairo_t* cr, ui::Color c, double opacity) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity);
}

// The picture's pixels as a cairo surface (owned by the cache); nullptr when it has none.
cairo_surface_t* pictureSurface(const std::shared_ptr<const ui::Image>& picture) {
  // A function-local static, built on the first call and kept for the process; the surfaces it
  // returns stay owned by it, so callers never destroy them.
  static ImageCache cache;
  return cache.surfaceFor(picture);
}

}  // namespace

void addRoundedRect(cairo_t* cr, ui::Rect r, double radius) {
  // The radius is kept within half the shorter side so opposite arcs never overlap: a 40×10
  // rectangle asked for radius 8 gets 5, which turns its short ends into semicircles.
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  // cairo_arc draws a line from any current point, so a fresh sub-path keeps the shape from being
  // joined to whatever the path already holds.
  cairo_new_sub_path(cr);
  // Corners go clockwise from the top right in cairo's y-down space, and each arc's joining line
  // forms the straight edge between corners.
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, kPi / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

ui::Font uiFont(const widgets::Font& font) {
  // A non-finite size falls back to 17, and finite sizes are clamped to 1…1000, so 0.5 becomes 1
  // and 5000 becomes 1000.
  const double size = std::isfinite(font.size()) ? std::clamp(font.size(), 1.0, 1000.0) : 17.0;
  return ui::Font::namedOrSystem(font.resolvedFamily(), size);
}

// Each corner is moved to device space, rounded and moved back, so edges land on whole device
// pixels. At scale 2, x 1.3 becomes device 2.6, rounds to 3 and returns as 1.5. The size comes
// from the rounded corners, so it can change by up to a device pixel.
ui::Rect WidgetPainter::snapped(ui::Rect rect) const {
  double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
  cairo_user_to_device(cr_, &x0, &y0);
  cairo_user_to_device(cr_, &x1, &y1);
  x0 = std::round(x0);
  y0 = std::round(y0);
  x1 = std::round(x1);
  y1 = std::round(y1);
  cairo_device_to_user(cr_, &x0, &y0);
  cairo_device_to_user(cr_, &x1, &y1);
  return ui::Rect::make(x0, y0, x1 - x0, y1 - y0);
}

// pass_ stays set after the call, and every primitive reached during this traversal reads it
// through paints.
void WidgetPainter::paint(const ResolvedNode& node, Pass pass) {
  pass_ = pass;
  paintChild(node);
}

void WidgetPainter::paintChild(const ResolvedNode& node) {
  // A node without layout is skipped, and its type's paint is never called for it.
  if (!node.laidOut) return;
  node.type->paint(node, *this);
}

bool WidgetPainter::paints(const ResolvedNode& node) const {
  // The plain and accent passes split the nodes by accentable, so painting both draws each node
  // once.
  switch (pass_) {
    case Pass::all:
      return true;
    case Pass::plain:
      return !node.accentable;
    case Pass::accent:
      return node.accentable;
  }
  return true;
}

void WidgetPainter::text(const ResolvedNode& node) {
  if (!paints(node) || node.opacity <= 0) return;
  const ui::Color c = node.foregroundColor;
  ui::Rect frame = node.frame;
  ui::Font font = uiFont(node.font);
  if (node.shrunkFont) {
    // A number drawn smaller to fit keeps its own line's height: its line sits in the middle.
    font = uiFont(*node.shrunkFont);
    // The text is measured unbounded (width -1) and as one line, giving a single line's height. In
    // a 40-point frame, a 24-point line moves down by 8 and gets a 24-point frame.
    const double height = TextPainter::shared().measureBlock(node.text, font, -1, 1).size.height;
    frame =
        ui::Rect::make(frame.x(), frame.y() + (frame.height() - height) / 2, frame.width(), height);
  }
  TextPainter::shared().drawBlock(cr_, node.text, font, frame, node.drawnLines,
                                  textAlignment(node.textAlignment),
                                  c.withAlpha(c.a * node.opacity));
}

// The frame is checked for emptiness after snapping, so a frame under half a device pixel wide can
// round to zero and be skipped.
std::optional<ui::Rect> WidgetPainter::shapeFrame(const ResolvedNode& node) const {
  if (!paints(node)) return std::nullopt;
  const ui::Rect frame = snapped(node.frame);
  if (frame.isEmpty() || node.opacity <= 0) return std::nullopt;
  return frame;
}

void WidgetPainter::fillRect(const ResolvedNode& node, ui::Color color) {
  const auto frame = shapeFrame(node);
  if (!frame) return;
  setColor(cr_, color, node.opacity);
  cairo_rectangle(cr_, frame->x(), frame->y(), frame->width(), frame->height());
  cairo_fill(cr_);
}

void WidgetPainter::fillRoundedRect(const ResolvedNode& node, ui::Color color, double radius) {
  const auto frame = shapeFrame(node);
  if (!frame) return;
  setColor(cr_, color, node.opacity);
  addRoundedRect(cr_, *frame, radius);
  cairo_fill(cr_);
}

void WidgetPainter::accessoryBackdrop(const ResolvedNode& node) {
  const auto frame = shapeFrame(node);
  if (!frame) return;
  setColor(cr_, kAccessoryBackdrop, node.opacity);
  // For the rounded form, the corners are a quarter of the shorter side: 160×72 gives a radius of
  // 18.
  const double side = std::min(frame->width(), frame->height());
  if (node.family == widgets::WidgetFamily::accessoryCircular) {
    cairo_arc(cr_, frame->midX(), frame->midY(), side / 2, 0, 2 * kPi);
  } else {
    addRoundedRect(cr_, *frame, side / 4);
  }
  cairo_fill(cr_);
}

void WidgetPainter::chartPlot(const ResolvedNode& node) {
  if (!node.chart || !paints(node)) return;
  cairo_save(cr_);
  // The background's plates stay bare: each is cut out of the clip on its own, as plates may
  // lie on each other.
  for (const widgets::ResolvedChart::Plate& plate : node.chart->plates) {
    // Each plate is cut out by a path made of the current clip's extents plus the plate's outline.
    // Under the even-odd rule, that path clips to everything outside the plate, intersected with
    // the clip built up so far.
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    addRoundedRect(cr_, snapped(plate.frame), plate.cornerRadius);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
  }
  // Rules and marks are pixel art whatever the surface around them draws with.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  // Grid lines go first so the marks cover them, and ticks go last.
  paintAxisLines(node, true);
  paintMarks(node);
  paintAxisLines(node, false);
  cairo_restore(cr_);
}

// Every rule of one kind is added to a single path and filled once, in the foreground colour at
// the grid or tick opacity. Vertical rules come from x marks and horizontal rules from y marks.
// Ticks hang below the plot's bottom edge or to the right of its right edge. Marks with a
// non-finite position are skipped.
void WidgetPainter::paintAxisLines(const ResolvedNode& node, bool grid) {
  const widgets::ResolvedChart& chart = *node.chart;
  const ui::Rect plot = chart.plotFrame;
  const double opacity =
      node.opacity * (grid ? widgets::kChartGridLineOpacity : widgets::kChartTickOpacity);
  setColor(cr_, node.foregroundColor, opacity);
  const double w = widgets::kChartRuleWidth;
  const double tick = widgets::kChartTickLength;
  for (const widgets::ResolvedAxisMark& mark : chart.xMarks) {
    if (!(grid ? mark.gridLine : mark.tick) || !std::isfinite(mark.position)) continue;
    const ui::Rect r = grid ? ui::Rect::make(mark.position - w / 2, plot.minY(), w, plot.height())
                            : ui::Rect::make(mark.position - w / 2, plot.maxY(), w, tick);
    const ui::Rect s = snapped(r);
    // The thin side is kept at least one rule width, so a rule whose snapped width rounds to zero
    // still shows.
    cairo_rectangle(cr_, s.x(), s.y(), std::max(s.width(), w), s.height());
  }
  for (const widgets::ResolvedAxisMark& mark : chart.yMarks) {
    if (!(grid ? mark.gridLine : mark.tick) || !std::isfinite(mark.position)) continue;
    const ui::Rect r = grid ? ui::Rect::make(plot.minX(), mark.position - w / 2, plot.width(), w)
                            : ui::Rect::make(plot.maxX(), mark.position - w / 2, tick, w);
    const ui::Rect s = snapped(r);
    cairo_rectangle(cr_, s.x(), s.y(), s.width(), std::max(s.height(), w));
  }
  cairo_fill(cr_);
}

void WidgetPainter::paintMarks(const ResolvedNode& node) {
  const widgets::ResolvedChart& chart = *node.chart;
  // Nothing is drawn without a plan and both domains.
  if (!chart.plan || !chart.xDomain || !chart.yDomain) return;
  const ui::Rect plot = chart.plotFrame;
  if (plot.isEmpty()) return;
  const widgets::LinearScale x{*chart.xDomain, plot.minX(), plot.maxX()};
  // The y range runs from the bottom of the plot to its top, so larger values are drawn higher.
  const widgets::LinearScale y{*chart.yDomain, plot.maxY(), plot.minY()};

  // One line through every line mark and one area over every area mark, each in the order
  // the marks were written and in the style of its first mark.
  struct Series {
    const widgets::ChartMark* style = nullptr;
    std::vector<ui::Point> upper;
    std::vector<ui::Point> lower;
  };
  Series line, area;
  std::vector<widgets::MarkKind> order;
  // Line marks feed the line series and every other kind feeds the area series. Each mark adds a
  // top point from yEnd and a bottom point from yStart. A mark with any non-finite position is
  // dropped. order records each series when it first takes a mark, so the series draw in that
  // order.
  for (const auto& point : chart.plan->points) {
    for (const widgets::ChartMark& mark : point.marks) {
      Series& series = mark.kind() == widgets::MarkKind::line ? line : area;
      const double px = x.position(mark.x().number);
      const double top = y.position(mark.yEnd().number);
      const double bottom = y.position(mark.yStart().number);
      if (!std::isfinite(px) || !std::isfinite(top) || !std::isfinite(bottom)) continue;
      if (!series.style) {
        series.style = &mark;
        order.push_back(mark.kind());
      }
      series.upper.push_back({px, top});
      series.lower.push_back({px, bottom});
    }
  }

  cairo_save(cr_);
  // The clip keeps spline curves that overshoot their points inside the plot.
  cairo_rectangle(cr_, plot.x(), plot.y(), plot.width(), plot.height());
  cairo_clip(cr_);
  // points must not be empty. moveFirst starts a new sub-path; otherwise the curve is joined by a
  // straight line from the current point.
  auto addCurve = [&](const std::vector<ui::Point>& points, widgets::InterpolationMethod method,
                      bool moveFirst) {
    if (moveFirst) {
      cairo_move_to(cr_, points.front().x, points.front().y);
    } else {
      cairo_line_to(cr_, points.front().x, points.front().y);
    }
    for (const widgets::BezierSegment& s : widgets::splineSegments(points, method)) {
      cairo_curve_to(cr_, s.control1.x, s.control1.y, s.control2.x, s.control2.y, s.end.x, s.end.y);
    }
  };
  for (widgets::MarkKind kind : order) {
    const Series& series = kind == widgets::MarkKind::line ? line : area;
    const widgets::ChartMark& style = *series.style;
    setColor(cr_, style.color().value_or(node.foregroundColor), node.opacity * style.opacity());
    if (kind == widgets::MarkKind::line) {
      // Fewer than two points draws nothing for the series.
      if (series.upper.size() < 2) continue;
      addCurve(series.upper, style.interpolation(), true);
      cairo_set_line_width(cr_, widgets::kChartLineWidth);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr_);
    } else {
      if (series.upper.size() < 2) continue;
      addCurve(series.upper, style.interpolation(), true);
      // The bottom edge is reversed so the outline runs right along the top, comes back left along
      // the bottom and is then closed, enclosing the area.
      std::vector<ui::Point> back(series.lower.rbegin(), series.lower.rend());
      addCurve(back, style.interpolation(), false);
      cairo_close_path(cr_);
      cairo_fill(cr_);
    }
  }
  cairo_restore(cr_);
}

// An empty frame or a non-positive pixel count returns the frame unchanged.
ui::Rect WidgetPainter::onPointGrid(ui::Rect frame, int pixelWidth, int pixelHeight) const {
  if (frame.isEmpty() || pixelWidth <= 0 || pixelHeight <= 0) return frame;
  // Every art pixel a whole number of points, as the glyph pixels of the text beside it are:
  // the whole multiple of the art that comes nearest the frame, by its tighter side.
  const double multiple = std::min(widgets::pictureSide(frame.width(), pixelWidth) / pixelWidth,
                                   widgets::pictureSide(frame.height(), pixelHeight) / pixelHeight);
  // Centred in the frame, its corner on a whole device pixel.
  double left = frame.midX() - multiple * pixelWidth / 2;
  double top = frame.midY() - multiple * pixelHeight / 2;
  cairo_user_to_device(cr_, &left, &top);
  // The size is converted as a distance and rounded on its own. The whole multiple therefore holds
  // wherever the corner rounds: at device scale 2, a multiple of 3 on 16 pixels gives 48 points
  // and exactly 96 device pixels.
  double right = multiple * pixelWidth, bottom = multiple * pixelHeight;
  cairo_user_to_device_distance(cr_, &right, &bottom);
  left = std::round(left);
  top = std::round(top);
  right = left + std::round(right);
  bottom = top + std::round(bottom);
  cairo_device_to_user(cr_, &left, &top);
  cairo_device_to_user(cr_, &right, &bottom);
  return ui::Rect::make(left, top, right - left, bottom - top);
}

void WidgetPainter::picture(const ResolvedNode& node,
                            const std::shared_ptr<const ui::Image>& picture, bool templated) {
  if (!paints(node) || !picture || node.opacity <= 0) return;
  cairo_surface_t* source = pictureSurface(picture);
  const ui::Bitmap& bitmap = *picture->bitmap();
  const ui::Rect dest = onPointGrid(node.frame, bitmap.width, bitmap.height);
  if (!source || dest.isEmpty()) return;
  // The log entry is written before anything is drawn.
  DrawingLog::picture(cr_, node.data.string, bitmap, dest);

  cairo_save(cr_);
  cairo_translate(cr_, dest.x(), dest.y());
  // After the translate and scale, one bitmap pixel covers dest.width() / bitmap.width user units.
  cairo_scale(cr_, dest.width() / bitmap.width, dest.height() / bitmap.height);
  // Nearest neighbour: pixel art keeps its hard edges at any size.
  if (templated) {
    const ui::Color ink = node.foregroundColor;
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
    cairo_set_source_rgba(cr_, ink.r, ink.g, ink.b, ink.a * node.opacity);
    cairo_mask(cr_, mask);
    cairo_pattern_destroy(mask);
  } else {
    // The filter is set after cairo_set_source_surface because that call makes the new source
    // pattern.
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr_, node.opacity);
  }
  cairo_restore(cr_);
}

void WidgetPainter::gaugeTrack(const ResolvedNode& node) {
  if (!paints(node)) return;
  const widgets::GaugeValue& g = node.gaugeValue;
  const ui::Color ink = node.foregroundColor;
  const double opacity = node.opacity;
  if (node.gaugeStyle == widgets::GaugeStyle::accessoryCircular) {
    const double side = std::min(node.frame.width(), node.frame.height());
    if (side <= 0) return;
    // The ring is at least 2 points thick. The radius puts the stroke's outer edge on the frame: a
    // side of 60 with a ring of 6 gives a radius of 27, with the outer edge at 30.
    const double ring = std::max(2.0, std::round(side * widgets::kCircularGaugeRingShare));
    const double cx = node.frame.midX(), cy = node.frame.midY();
    const double radius = side / 2 - ring / 2;
    cairo_save(cr_);
    cairo_set_line_width(cr_, ring);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    // The whole track is drawn at 35% opacity under the marker.
    setColor(cr_, ink, opacity * 0.35);
    cairo_arc(cr_, cx, cy, radius, kRingStart, kRingStart + kRingSweep);
    cairo_stroke(cr_);
    // The marker: a dot on the ring at the value, ringed in the dark of the sky.
    const double angle = kRingStart + kRingSweep * g.fraction;
    const double mx = cx + radius * std::cos(angle), my = cy + radius * std::sin(angle);
    // The dark disc is wider than the ring by the overhang. The ink dot of radius ring/2 + 0.5
    // drawn on it afterwards leaves a dark rim around the marker.
    setColor(cr_, ui::Color::rgba8(0x0e, 0x12, 0x30), opacity);
    const double markRadius = ring * 0.5 + widgets::kCircularGaugeMarkerOverhang;
    cairo_arc(cr_, mx, my, markRadius, 0, 2 * kPi);
    cairo_fill(cr_);
    DrawingLog::mark(
        cr_, ui::Rect::make(mx - markRadius, my - markRadius, 2 * markRadius, 2 * markRadius));
    setColor(cr_, ink, opacity);
    cairo_arc(cr_, mx, my, ring * 0.5 + 0.5, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  // A bar between the end labels, filled to the value.
  const ResolvedNode& low = *node.children[2];
  const ResolvedNode& high = *node.children[3];
  // The bar starts one spacing after the low label when that label is laid out with a width;
  // otherwise it starts at the node's left edge.
  const double left = low.laidOut && low.frame.width() > 0
                          ? low.frame.maxX() + widgets::kLabelSpacing
                          : node.frame.minX();
  const double right = high.laidOut && high.frame.width() > 0
                           ? high.frame.minX() - widgets::kLabelSpacing
                           : node.frame.maxX();
  // No room between the labels means no bar.
  if (right <= left) return;
  const double bar = widgets::kLinearGaugeBarHeight;
  // The bar is centred in a bottom band as tall as the tallest of the bar and both labels. With
  // maxY 100, labels 14 tall and a bar of 4, y is 100 − 7 − 2 = 91, centring the bar on the
  // labels' middle at 93.
  const double y =
      node.frame.maxY() - std::max({bar, low.frame.height(), high.frame.height()}) / 2 - bar / 2;
  setColor(cr_, ink, opacity * 0.35);
  cairo_rectangle(cr_, left, y, right - left, bar);
  cairo_fill(cr_);
  setColor(cr_, ink, opacity);
  // The filled part is proportional to the fraction: a 100-point track at 0.25 fills 25 points.
  cairo_rectangle(cr_, left, y, (right - left) * g.fraction, bar);
  cairo_fill(cr_);
}

}  // namespace corvane::render
