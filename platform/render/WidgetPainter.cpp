#include "platform/render/WidgetPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>

#include "platform/render/TextPainter.h"
#include "platform/ui/Image.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/SymbolCatalog.h"

namespace corvane::render {

namespace {

using widgets::NodeKind;
using widgets::ResolvedNode;

constexpr double kPi = std::numbers::pi;
// The accessory backdrop: a light veil that the lock screen's wallpaper shows through.
const ui::Color kAccessoryBackdrop = ui::Color::white(1, 0.22);
// The ring of a circular gauge leaves an opening of a quarter turn at the bottom.
constexpr double kRingStart = 0.75 * kPi;
constexpr double kRingSweep = 1.5 * kPi;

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

void setColor(cairo_t* cr, ui::Color c, double opacity) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity);
}

// Pictures converted for cairo, kept while their image lives.
struct CachedPicture {
  std::weak_ptr<const ui::Image> owner;
  cairo_surface_t* surface = nullptr;
  ~CachedPicture() {
    if (surface) cairo_surface_destroy(surface);
  }
};

cairo_surface_t* convert(const ui::Bitmap& bitmap) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  unsigned char* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    const std::uint8_t* row = bitmap.data.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow;
    auto* target = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t a = row[x * 4 + 3];
      auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      target[x] =
          (a << 24) | (pre(row[x * 4]) << 16) | (pre(row[x * 4 + 1]) << 8) | pre(row[x * 4 + 2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The picture's pixels as a cairo surface (owned by the cache); nullptr when it has none.
cairo_surface_t* pictureSurface(const std::shared_ptr<const ui::Image>& picture) {
  static std::unordered_map<const ui::Image*, std::unique_ptr<CachedPicture>> cache;
  const ui::Bitmap* bitmap = picture->bitmap();
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 || bitmap->bytesPerPixel != 4 ||
      bitmap->data.size() < static_cast<std::size_t>(bitmap->bytesPerRow) * bitmap->height) {
    return nullptr;
  }
  auto& cached = cache[picture.get()];
  if (!cached || cached->owner.lock() != picture) {
    std::erase_if(cache,
                  [](const auto& entry) { return entry.second && entry.second->owner.expired(); });
    auto made = std::make_unique<CachedPicture>();
    made->owner = picture;
    made->surface = convert(*bitmap);
    auto& slot = cache[picture.get()];
    slot = std::move(made);
    return slot->surface;
  }
  return cached->surface;
}

bool paintsLeaf(const ResolvedNode& node, WidgetPainter::Pass pass) {
  switch (pass) {
    case WidgetPainter::Pass::all:
      return true;
    case WidgetPainter::Pass::plain:
      return !node.accentable;
    case WidgetPainter::Pass::accent:
      return node.accentable;
  }
  return true;
}

}  // namespace

void addRoundedRect(cairo_t* cr, ui::Rect r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, kPi / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

ui::Font uiFont(const widgets::Font& font) {
  const double size = std::isfinite(font.size()) ? std::clamp(font.size(), 1.0, 1000.0) : 17.0;
  return ui::Font::namedOrSystem(font.resolvedFamily(), size);
}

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

void WidgetPainter::paint(const ResolvedNode& node, Pass pass) {
  if (!node.laidOut) return;
  switch (node.kind()) {
    case NodeKind::text:
      if (paintsLeaf(node, pass) && node.opacity > 0) {
        const ui::Color c = node.foregroundColor;
        TextPainter::shared().drawBlock(cr_, node.text, uiFont(node.font), node.frame,
                                        node.drawnLines, textAlignment(node.textAlignment),
                                        c.withAlpha(c.a * node.opacity));
      }
      return;
    case NodeKind::image:
    case NodeKind::symbol:
      if (paintsLeaf(node, pass)) paintPicture(node);
      return;
    case NodeKind::color:
    case NodeKind::accessoryWidgetBackground:
      if (paintsLeaf(node, pass)) paintShape(node);
      return;
    case NodeKind::gauge:
      if (paintsLeaf(node, pass)) paintGauge(node);
      for (const auto& child : node.children) paint(*child, pass);
      return;
    case NodeKind::background:
      // The background goes behind the content.
      paint(*node.children[1], pass);
      paint(*node.children[0], pass);
      return;
    default:
      for (const auto& child : node.children) paint(*child, pass);
      return;
  }
}

void WidgetPainter::paintShape(const ResolvedNode& node) {
  const ui::Rect frame = snapped(node.frame);
  if (frame.isEmpty() || node.opacity <= 0) return;
  if (node.kind() == NodeKind::color) {
    setColor(cr_, node.data.color, node.opacity);
    cairo_rectangle(cr_, frame.x(), frame.y(), frame.width(), frame.height());
    cairo_fill(cr_);
    return;
  }
  setColor(cr_, kAccessoryBackdrop, node.opacity);
  const double side = std::min(frame.width(), frame.height());
  if (node.family == widgets::WidgetFamily::accessoryCircular) {
    cairo_arc(cr_, frame.midX(), frame.midY(), side / 2, 0, 2 * kPi);
  } else {
    addRoundedRect(cr_, frame, side / 4);
  }
  cairo_fill(cr_);
}

void WidgetPainter::paintPicture(const ResolvedNode& node) {
  std::shared_ptr<const ui::Image> picture;
  if (node.kind() == NodeKind::symbol) {
    picture = widgets::SymbolCatalog::image(node.data.string);
  } else {
    picture = node.data.platformImage ? node.data.image : ui::Image::named(node.data.string);
  }
  if (!picture || node.opacity <= 0) return;
  cairo_surface_t* source = pictureSurface(picture);
  const ui::Rect dest = snapped(node.frame);
  if (!source || dest.isEmpty()) return;
  const ui::Bitmap& bitmap = *picture->bitmap();

  cairo_save(cr_);
  cairo_rectangle(cr_, dest.x(), dest.y(), dest.width(), dest.height());
  cairo_clip(cr_);
  cairo_translate(cr_, dest.x(), dest.y());
  cairo_scale(cr_, dest.width() / bitmap.width, dest.height() / bitmap.height);
  // Nearest neighbour: pixel art keeps its hard edges at any size.
  if (node.data.templateImage) {
    const ui::Color ink = node.foregroundColor;
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(mask, CAIRO_FILTER_NEAREST);
    cairo_set_source_rgba(cr_, ink.r, ink.g, ink.b, ink.a * node.opacity);
    cairo_mask(cr_, mask);
    cairo_pattern_destroy(mask);
  } else {
    cairo_set_source_surface(cr_, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr_, node.opacity);
  }
  cairo_restore(cr_);
}

void WidgetPainter::paintGauge(const ResolvedNode& node) {
  const widgets::GaugeValue& g = node.gaugeValue;
  const ui::Color ink = node.foregroundColor;
  const double opacity = node.opacity;
  if (node.gaugeStyle == widgets::GaugeStyle::accessoryCircular) {
    const double side = std::min(node.frame.width(), node.frame.height());
    if (side <= 0) return;
    const double ring = std::max(2.0, std::round(side * widgets::kCircularGaugeRingShare));
    const double cx = node.frame.midX(), cy = node.frame.midY();
    const double radius = side / 2 - ring / 2;
    cairo_save(cr_);
    cairo_set_line_width(cr_, ring);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    setColor(cr_, ink, opacity * 0.35);
    cairo_arc(cr_, cx, cy, radius, kRingStart, kRingStart + kRingSweep);
    cairo_stroke(cr_);
    // The marker: a dot on the ring at the value, ringed in the dark of the sky.
    const double angle = kRingStart + kRingSweep * g.fraction;
    const double mx = cx + radius * std::cos(angle), my = cy + radius * std::sin(angle);
    setColor(cr_, ui::Color::rgba8(0x0e, 0x12, 0x30), opacity);
    cairo_arc(cr_, mx, my, ring * 0.5 + 1.5, 0, 2 * kPi);
    cairo_fill(cr_);
    setColor(cr_, ink, opacity);
    cairo_arc(cr_, mx, my, ring * 0.5 + 0.5, 0, 2 * kPi);
    cairo_fill(cr_);
    cairo_restore(cr_);
    return;
  }
  // A bar between the end labels, filled to the value.
  const ResolvedNode& low = *node.children[2];
  const ResolvedNode& high = *node.children[3];
  const double left = low.laidOut && low.frame.width() > 0
                          ? low.frame.maxX() + widgets::kLabelSpacing
                          : node.frame.minX();
  const double right = high.laidOut && high.frame.width() > 0
                           ? high.frame.minX() - widgets::kLabelSpacing
                           : node.frame.maxX();
  if (right <= left) return;
  const double bar = widgets::kLinearGaugeBarHeight;
  const double y =
      node.frame.maxY() - std::max({bar, low.frame.height(), high.frame.height()}) / 2 - bar / 2;
  setColor(cr_, ink, opacity * 0.35);
  cairo_rectangle(cr_, left, y, right - left, bar);
  cairo_fill(cr_);
  setColor(cr_, ink, opacity);
  cairo_rectangle(cr_, left, y, (right - left) * g.fraction, bar);
  cairo_fill(cr_);
}

}  // namespace corvane::render
