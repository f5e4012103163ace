#include "platform/render/MapPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/ViewRenderer.h"

namespace corvane::render {

namespace {

ui::Color hex(unsigned rgb) {
  return ui::Color::rgba8(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                          static_cast<int>(rgb & 0xff));
}

void setColor(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// A colour as a pixel of an RGB24 surface.
std::uint32_t rgb24(const ui::Color& c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// A fixed pseudo-random number for a cell of the sky, so stars stay where they are.
std::uint32_t hashCell(std::int64_t x, std::int64_t y) {
  auto h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// The sky cells are this many map pixels square; each holds one star.
constexpr int kStarCell = 12;

}  // namespace

MapPalette MapPalette::night() {
  return {hex(0x0a0d24), hex(0xa8b2e0), hex(0x121739), hex(0x2c3775), hex(0x3a4690), hex(0x8c9ae8)};
}

MapPainter::MapPainter(std::shared_ptr<const WorldMap> shapes, MapPalette palette)
    : shapes_(std::move(shapes)), palette_(palette) {}

MapPainter::~MapPainter() {
  if (scratch_) cairo_surface_destroy(scratch_);
}

void MapPainter::paint(cairo_t* cr, const location::MapCamera& camera, ui::Size viewSize) {
  // The scratch surface holds one pixel per map pixel.
  const double pixel = kPixelPoints;
  const int width = std::max(1, static_cast<int>(std::ceil(viewSize.width / pixel)));
  const int height = std::max(1, static_cast<int>(std::ceil(viewSize.height / pixel)));
  if (!scratch_ || cairo_image_surface_get_width(scratch_) != width ||
      cairo_image_surface_get_height(scratch_) != height) {
    if (scratch_) cairo_surface_destroy(scratch_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  cairo_t* map = cairo_create(scratch_);
  cairo_set_antialias(map, CAIRO_ANTIALIAS_NONE);

  // Map pixels of the scratch surface for a unit map point, as seen from the camera.
  const double worldPixels = camera.worldWidth / pixel;
  const double originX = width / 2.0 - camera.center.x * worldPixels;
  const double originY = height / 2.0 - camera.center.y * worldPixels;

  // The sky, then the sea where the map is.
  setColor(map, palette_.sky);
  cairo_paint(map);
  const double top = std::max(0.0, std::floor(originY));
  const double bottom = std::min(static_cast<double>(height), std::ceil(originY + worldPixels));
  setColor(map, palette_.sea);
  cairo_rectangle(map, 0, top, width, bottom - top);
  cairo_fill(map);
  setColor(map, palette_.star);
  for (int cy = 0; cy * kStarCell < height; ++cy) {
    for (int cx = 0; cx * kStarCell < width; ++cx) {
      const std::uint32_t h = hashCell(cx, cy);
      const int x = cx * kStarCell + static_cast<int>(h % kStarCell);
      const int y = cy * kStarCell + static_cast<int>((h >> 8) % kStarCell);
      if (y >= top && y < bottom) continue;
      cairo_rectangle(map, x, y, 1, 1);
      if ((h >> 16) % 5 == 0 && y + 1 < top) cairo_rectangle(map, x, y + 1, 1, 1);  // a bright one
    }
  }
  cairo_fill(map);

  // The visible part of the map in unit map points, a shore's width larger, and the copies of
  // the world side by side that it takes in.
  const WorldMap::Level& level = shapes_->levelFor(camera.worldWidth);
  const double margin = 2.0 / worldPixels;
  const double left = -originX / worldPixels - margin;
  const double right = (width - originX) / worldPixels + margin;
  const double upper = -originY / worldPixels - margin;
  const double lower = (height - originY) / worldPixels + margin;
  const auto& points = shapes_->points();

  auto trace = [&](const std::vector<WorldMap::Shape>& shapes, bool closed) {
    for (auto copy = static_cast<long>(std::floor(left));
         copy <= static_cast<long>(std::floor(right)); ++copy) {
      const double shiftX = originX + static_cast<double>(copy) * worldPixels;
      for (const auto& shape : shapes) {
        if (shape.maxX + copy < left || shape.minX + copy > right || shape.maxY < upper ||
            shape.minY > lower) {
          continue;
        }
        for (std::uint32_t r = shape.firstRing; r < shape.firstRing + shape.ringCount; ++r) {
          const std::uint32_t begin = shapes_->ringStart(r);
          const std::uint32_t end = shapes_->ringStart(r + 1);
          // Points that fall in the pixel of the one before add nothing to pixel art.
          long lastX = 0;
          long lastY = 0;
          for (std::uint32_t i = begin; i < end; ++i) {
            const double x = shiftX + points[i].x * worldPixels;
            const double y = originY + points[i].y * worldPixels;
            const long px = std::lround(x * 2);
            const long py = std::lround(y * 2);
            if (i == begin) {
              cairo_move_to(map, x, y);
            } else if (px != lastX || py != lastY || i + 1 == end) {
              cairo_line_to(map, x, y);
            } else {
              continue;
            }
            lastX = px;
            lastY = py;
          }
          if (closed) cairo_close_path(map);
        }
      }
    }
  };

  cairo_set_fill_rule(map, CAIRO_FILL_RULE_EVEN_ODD);
  trace(level.land, true);
  setColor(map, palette_.land);
  cairo_fill(map);
  // The shore: every sea pixel beside land. Found in the pixels, as the land is cut into tiles
  // whose edges a stroke of the shapes would show.
  cairo_surface_flush(scratch_);
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(scratch_));
  const int stride = cairo_image_surface_get_stride(scratch_) / 4;
  const std::uint32_t sea = rgb24(palette_.sea);
  const std::uint32_t land = rgb24(palette_.land);
  const std::uint32_t shore = rgb24(palette_.shore);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      if ((row[x] & 0xFFFFFF) != sea) continue;
      const bool besideLand = (x > 0 && (row[x - 1] & 0xFFFFFF) == land) ||
                              (x + 1 < width && (row[x + 1] & 0xFFFFFF) == land) ||
                              (y > 0 && (row[x - stride] & 0xFFFFFF) == land) ||
                              (y + 1 < height && (row[x + stride] & 0xFFFFFF) == land);
      if (besideLand) row[x] = shore;
    }
  }
  cairo_surface_mark_dirty(scratch_);

  trace(level.borders, false);
  setColor(map, palette_.border);
  cairo_set_line_width(map, 1.0);
  cairo_stroke(map);
  cairo_destroy(map);

  // Enlarged onto the target without smoothing.
  cairo_surface_mark_dirty(scratch_);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, viewSize.width, viewSize.height);
  cairo_clip(cr);
  cairo_scale(cr, pixel, pixel);
  cairo_set_source_surface(cr, scratch_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

Surface renderMapView(location::MapView& map, double scale) {
  map.layoutIfNeeded();
  const ui::Size size = map.bounds().size;
  Surface picture(static_cast<int>(std::ceil(size.width * scale)),
                  static_cast<int>(std::ceil(size.height * scale)));
  cairo_t* cr = cairo_create(picture.handle());
  cairo_scale(cr, scale, scale);
  if (const auto& shapes = WorldMap::shared()) {
    MapPainter(*shapes).paint(cr, map.camera(), size);
  } else {
    setColor(cr, MapPalette::night().sky);
    cairo_paint(cr);
  }
  ViewRenderer renderer(RenderOptions{scale, std::nullopt});
  Surface overlay = renderer.render(map);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, overlay.handle(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return picture;
}

}  // namespace corvane::render
