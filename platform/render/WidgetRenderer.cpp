#include "platform/render/WidgetRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/CairoPainter.h"
#include "platform/render/FontMap.h"
#include "platform/render/RenderingModeFilter.h"
#include "platform/render/TextPainter.h"
#include "platform/render/WidgetPainter.h"
#include "platform/widgets/HostingContent.h"
#include "platform/widgets/LayoutEngine.h"

namespace corvane::render {

namespace {

using widgets::ActivityMetrics;
using widgets::Environment;
using widgets::View;
using widgets::ViewTree;
using widgets::WidgetFamily;

// Home-screen widgets are plates with rounded corners; an accessory rectangle barely rounds.
constexpr double kWidgetCornerRadius = 22;
constexpr double kAccessoryCornerRadius = 8;
// How far the rectangular accessory's content keeps from its left and right edges: a glyph
// whose top is a point below the widget's top is still inside the corner's curve.
constexpr double kAccessoryCornerInset = 5;
// What the accented rendering tints the marked content with (the palette's accent).
const ui::Color kAccentTint = ui::Color::rgba8(0xff, 0xd8, 0x66);
// Behind an accented home-screen widget, in place of its own background.
const ui::Color kTintedPlate = ui::Color::rgba8(0x0e, 0x12, 0x30, 150);
// The live activity card's backdrop when its content paints none.
const ui::Color kCardBackdrop = ui::Color::rgba8(0x0e, 0x12, 0x30, 215);
const ui::Color kIsland = ui::Color::black();

// Widget text measured and drawn by the one pango painter of the process.
class PangoTextMeasurer : public widgets::TextMeasurer {
 public:
  widgets::TextMetrics measure(std::string_view text, const widgets::Font& font,
                               std::optional<double> width, int maxLines) override {
    const auto block =
        TextPainter::shared().measureBlock(text, uiFont(font), width ? *width : -1.0, maxLines);
    return {block.size, block.lineCount};
  }
  std::optional<std::vector<double>> shrinkSizes(std::string_view text, const widgets::Font& font,
                                                 double smallest) override {
    return FontMap::current().shrinkSizes(uiFont(font), text, smallest);
  }
};

void ensureFonts() {
  static const bool installed = [] {
    if (FontMap::current().entries().empty()) (void)installBundleFonts();
    return true;
  }();
  (void)installed;
}

void addWidgetShape(cairo_t* cr, WidgetFamily family, ui::Rect rect) {
  switch (family) {
    case WidgetFamily::accessoryCircular:
      cairo_arc(cr, rect.midX(), rect.midY(), std::min(rect.width(), rect.height()) / 2, 0,
                2 * std::numbers::pi);
      return;
    case WidgetFamily::accessoryRectangular:
      addRoundedRect(cr, rect, kAccessoryCornerRadius);
      return;
    case WidgetFamily::accessoryInline:
      cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
      return;
    default:
      addRoundedRect(cr, rect, kWidgetCornerRadius);
      return;
  }
}

// Where a widget's content is laid out within `rect`: inside the content margins of the system
// version and, on the rounded rectangular accessory, clear of its corners on the left and
// right, so a text in the first or last row is not clipped by a corner.
ui::Rect contentRect(const Environment& environment, ui::Rect rect) {
  const double margin = widgets::contentMargin(environment.widgetFamily, environment.osVersion);
  const double side =
      environment.widgetFamily == WidgetFamily::accessoryRectangular ? kAccessoryCornerInset : 0;
  return ui::Rect::make(rect.x() + margin + side, rect.y() + margin,
                        rect.width() - 2 * (margin + side), rect.height() - 2 * margin);
}

void fill(cairo_t* cr, ui::Color color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_fill(cr);
}

// The device pixels per user unit of `cr` (the scale a hosting screen draws at).
double deviceScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double scale = std::hypot(m.xx, m.yx);
  return scale > 0 ? scale : 1.0;
}

// Paints one pass of `tree` into an offscreen picture of `rect`, turns it monochrome in
// `tint` and lays it over `cr`.
void paintMonochrome(cairo_t* cr, const ViewTree& tree, ui::Rect rect, WidgetPainter::Pass pass,
                     ui::Color tint) {
  const double scale = deviceScale(cr);
  const int width = std::max(1, static_cast<int>(std::ceil(rect.width() * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(rect.height() * scale)));
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* lc = cairo_create(layer);
  cairo_set_antialias(lc, CAIRO_ANTIALIAS_NONE);
  cairo_scale(lc, scale, scale);
  cairo_translate(lc, -rect.x(), -rect.y());
  WidgetPainter(lc).paint(tree.root(), pass);
  cairo_destroy(lc);
  applyMonochrome(layer, tint, static_cast<int>(std::max(1.0, std::round(scale))));

  cairo_save(cr);
  cairo_translate(cr, rect.x(), rect.y());
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, layer, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(layer);
}

// A surface of `size` × scale and a context on it drawing in points, with hard edges.
struct Canvas {
  Surface surface;
  cairo_t* cr;
  Canvas(ui::Size size, double scale)
      : surface(static_cast<int>(std::ceil(size.width * scale)),
                static_cast<int>(std::ceil(size.height * scale))),
        cr(cairo_create(surface.handle())) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_scale(cr, scale, scale);
  }
  ~Canvas() { cairo_destroy(cr); }
  Surface finish() {
    cairo_surface_flush(surface.handle());
    return std::move(surface);
  }
};

ViewTree laidOut(const View& view, const Environment& environment, ui::Rect bounds) {
  ViewTree tree = ViewTree::resolve(view, environment);
  tree.layout(WidgetRenderer::textMeasurer(), bounds);
  return tree;
}

}  // namespace

void installWidgetHosting() {
  widgets::HostingContent::installDrawing(
      {&WidgetRenderer::textMeasurer(), [](ui::Painter& painter, const ViewTree& tree) {
         auto* cairo = dynamic_cast<CairoPainter*>(&painter);
         if (!cairo) return;
         cairo_t* cr = cairo->context();
         cairo_save(cr);
         cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
         WidgetPainter(cr).paint(tree.root());
         cairo_restore(cr);
       }});
}

WidgetRenderer::WidgetRenderer(double scale) : scale_(scale > 0 ? scale : 1.0) {
  ensureFonts();
}

bool WidgetRenderer::shapeContains(WidgetFamily family, ui::Point point) {
  const ui::Size size = widgets::familySize(family);
  if (point.x < 0 || point.y < 0 || point.x > size.width || point.y > size.height) return false;
  double radius = kWidgetCornerRadius;
  if (family == WidgetFamily::accessoryCircular) {
    radius = std::min(size.width, size.height) / 2;
  } else if (family == WidgetFamily::accessoryRectangular) {
    radius = kAccessoryCornerRadius;
  } else if (family == WidgetFamily::accessoryInline) {
    return true;
  }
  radius = std::min({radius, size.width / 2, size.height / 2});
  // The nearest point of the rectangle shrunk by the radius must be within the radius.
  const double cx = std::clamp(point.x, radius, size.width - radius);
  const double cy = std::clamp(point.y, radius, size.height - radius);
  return std::hypot(point.x - cx, point.y - cy) <= radius;
}

widgets::TextMeasurer& WidgetRenderer::textMeasurer() {
  ensureFonts();
  static PangoTextMeasurer measurer;
  return measurer;
}

ViewTree WidgetRenderer::layoutWidget(const View& view, const Environment& environment,
                                      double scale) {
  TextPainter::shared().setScale(scale);
  const ui::Size size = widgets::familySize(environment.widgetFamily);
  return laidOut(view, environment,
                 contentRect(environment, ui::Rect::make(0, 0, size.width, size.height)));
}

Surface WidgetRenderer::renderWidget(const View& view, const Environment& environment) {
  const ui::Size size = widgets::familySize(environment.widgetFamily);
  Canvas canvas(size, scale_);
  drawWidget(canvas.cr, view, environment, ui::Rect::make(0, 0, size.width, size.height));
  return canvas.finish();
}

void WidgetRenderer::drawWidget(cairo_t* cr, const View& view, const Environment& environment,
                                ui::Rect rect) {
  const WidgetFamily family = environment.widgetFamily;
  // Pixel faces snap to their grid at the scale of the picture hosting the widget.
  TextPainter::shared().setScale(deviceScale(cr));
  const ViewTree tree = laidOut(view, environment, contentRect(environment, rect));
  std::optional<ui::Color> background;
  if (environment.showsWidgetContainerBackground) background = tree.containerBackground();

  cairo_save(cr);
  // Hard edges whatever the hosting picture uses: widgets are pixel art.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  addWidgetShape(cr, family, rect);
  cairo_clip(cr);
  switch (environment.widgetRenderingMode) {
    case widgets::WidgetRenderingMode::fullColor:
      if (background) {
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        fill(cr, *background);
      }
      WidgetPainter(cr).paint(tree.root());
      break;
    case widgets::WidgetRenderingMode::accented:
      if (background && !widgets::isAccessory(family)) {
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        fill(cr, kTintedPlate);
      }
      paintMonochrome(cr, tree, rect, WidgetPainter::Pass::plain, ui::Color::white());
      paintMonochrome(cr, tree, rect, WidgetPainter::Pass::accent, kAccentTint);
      break;
    case widgets::WidgetRenderingMode::vibrant:
      // The lock screen removes the container background and shows the wallpaper.
      paintMonochrome(cr, tree, rect, WidgetPainter::Pass::all, ui::Color::white());
      break;
  }
  cairo_restore(cr);
}

Surface WidgetRenderer::renderView(const View& view, const Environment& environment,
                                   ui::Size size) {
  TextPainter::shared().setScale(scale_);
  Canvas canvas(size, scale_);
  const ViewTree tree = laidOut(view, environment, ui::Rect::make(0, 0, size.width, size.height));
  WidgetPainter(canvas.cr).paint(tree.root());
  return canvas.finish();
}

Surface WidgetRenderer::renderActivityCard(const View& content, const Environment& environment) {
  TextPainter::shared().setScale(scale_);
  // As tall as the content wants at the card's width, up to the card's maximum.
  ViewTree probe = ViewTree::resolve(content, environment);
  widgets::LayoutEngine engine(textMeasurer());
  const ui::Size wanted =
      engine.sizeThatFits(probe.root(), {ActivityMetrics::kCardWidth, std::nullopt});
  const ui::Size size{ActivityMetrics::kCardWidth,
                      std::clamp(std::ceil(wanted.height), 1.0, ActivityMetrics::kCardMaxHeight)};
  Canvas canvas(size, scale_);
  const ui::Rect rect = ui::Rect::make(0, 0, size.width, size.height);
  addRoundedRect(canvas.cr, rect, ActivityMetrics::kCardCornerRadius);
  cairo_clip_preserve(canvas.cr);
  fill(canvas.cr, kCardBackdrop);
  const ViewTree tree = laidOut(content, environment, rect);
  WidgetPainter(canvas.cr).paint(tree.root());
  return canvas.finish();
}

Surface WidgetRenderer::renderDynamicIsland(const widgets::DynamicIsland& island,
                                            widgets::ActivityPresentation presentation,
                                            const Environment& environment) {
  using Position = widgets::DynamicIslandRegionPosition;
  const double h = ActivityMetrics::kIslandHeight;
  TextPainter::shared().setScale(scale_);
  widgets::LayoutEngine engine(textMeasurer());
  // A region's tree and the size it wants for `proposal`.
  struct Region {
    ViewTree tree;
    ui::Size size;
  };
  auto region = [&](const View& view, widgets::Proposal proposal) {
    ViewTree tree = ViewTree::resolve(view, environment);
    const ui::Size size = engine.sizeThatFits(tree.root(), proposal);
    return Region{std::move(tree), size};
  };
  auto place = [&](Region& r, ui::Rect rect) { r.tree.layout(textMeasurer(), rect); };

  std::vector<Region> regions;
  ui::Size size;
  double radius = h / 2;
  switch (presentation) {
    case widgets::ActivityPresentation::compact: {
      const double side = ActivityMetrics::kCompactRegionMaxWidth;
      const double pad = 12;
      Region trailing = region(island.compactTrailing(), {side, h - 8});
      const double tw = std::min(trailing.size.width, side);
      // The leading side (the phrase) may take whatever the pill has left beside the camera
      // and the trailing side: a phrase is cut only once the pill is as wide as the island
      // ever grows.
      const double leadingRoom = std::max(
          side, ActivityMetrics::kExpandedWidth - 2 * pad - ActivityMetrics::kCameraWidth - tw);
      Region leading = region(island.compactLeading(), {leadingRoom, h - 8});
      const double lw = std::min(leading.size.width, leadingRoom);
      size = {pad + lw + ActivityMetrics::kCameraWidth + tw + pad, h};
      place(leading, ui::Rect::make(pad, 4, lw, h - 8));
      place(trailing, ui::Rect::make(size.width - pad - tw, 4, tw, h - 8));
      regions.push_back(std::move(leading));
      regions.push_back(std::move(trailing));
      break;
    }
    case widgets::ActivityPresentation::minimal: {
      Region only = region(island.minimal(), {h - 6, h - 6});
      size = {h, h};
      place(only, ui::Rect::make(3, 3, h - 6, h - 6));
      regions.push_back(std::move(only));
      break;
    }
    default: {
      const double inset = ActivityMetrics::kExpandedInset;
      const double width = ActivityMetrics::kExpandedWidth;
      const double sideWidth = ActivityMetrics::kExpandedSideRegionWidth;
      const View none;
      Region leading = region(island.expandedRegion(Position::leading).value_or(none),
                              {sideWidth, std::nullopt});
      Region trailing = region(island.expandedRegion(Position::trailing).value_or(none),
                               {sideWidth, std::nullopt});
      const double centreWidth =
          std::max(0.0, width - 2 * inset - leading.size.width - trailing.size.width);
      Region centre = region(island.expandedRegion(Position::center).value_or(none),
                             {centreWidth, std::nullopt});
      Region bottom = region(island.expandedRegion(Position::bottom).value_or(none),
                             {width - 2 * inset, std::nullopt});
      const double top = inset;
      const double row =
          std::max({leading.size.height, trailing.size.height, centre.size.height, h - inset});
      const double gap = bottom.size.height > 0 ? 8 : 0;
      size = {width, std::min(ActivityMetrics::kExpandedMaxHeight,
                              std::ceil(top + row + gap + bottom.size.height + inset))};
      radius = ActivityMetrics::kExpandedCornerRadius;
      place(leading, ui::Rect::make(inset, top, leading.size.width, row));
      place(trailing,
            ui::Rect::make(width - inset - trailing.size.width, top, trailing.size.width, row));
      place(centre, ui::Rect::make(inset + leading.size.width, top, centreWidth, row));
      place(bottom, ui::Rect::make(inset, top + row + gap, width - 2 * inset, bottom.size.height));
      regions.push_back(std::move(leading));
      regions.push_back(std::move(trailing));
      regions.push_back(std::move(centre));
      regions.push_back(std::move(bottom));
      break;
    }
  }

  Canvas canvas(size, scale_);
  const ui::Rect rect = ui::Rect::make(0, 0, size.width, size.height);
  addRoundedRect(canvas.cr, rect, radius);
  fill(canvas.cr, kIsland);
  cairo_save(canvas.cr);
  addRoundedRect(canvas.cr, rect, radius);
  cairo_clip(canvas.cr);
  for (const Region& r : regions) WidgetPainter(canvas.cr).paint(r.tree.root());
  cairo_restore(canvas.cr);
  if (auto tint = island.keylineTintColor()) {
    addRoundedRect(canvas.cr, ui::Rect::make(0.5, 0.5, size.width - 1, size.height - 1),
                   radius - 0.5);
    cairo_set_source_rgba(canvas.cr, tint->r, tint->g, tint->b, tint->a);
    cairo_set_line_width(canvas.cr, 1);
    cairo_stroke(canvas.cr);
  }
  return canvas.finish();
}

foundation::Status writeWidgetPng(const View& view, const Environment& environment,
                                  const std::filesystem::path& file, double scale) {
  WidgetRenderer renderer(scale);
  return renderer.renderWidget(view, environment).writePng(file);
}

}  // namespace corvane::render
