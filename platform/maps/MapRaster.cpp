#include "platform/maps/MapRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::maps {

namespace {

// A colour as the four bytes R, G, B, A of a pixel, read as one little-endian word.
std::uint32_t packed(const ui::Color& c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return channel(c.r) | channel(c.g) << 8 | channel(c.b) << 16 | channel(c.a) << 24;
}

ui::Color hex(unsigned rgb) {
  return ui::Color::rgba8(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                          static_cast<int>(rgb & 0xff));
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

// One picture in the making: its pixels and where the map lies on them.
struct MapRaster::Frame {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
  // Pixels of the picture for a unit map point, and where the map's origin falls.
  double worldPixels;
  double originX;
  double originY;
  // The visible part of the map in unit map points, a pixel larger all round.
  double left, right, upper, lower;

  bool visible(const WorldMap::Shape& shape, long copy) const {
    return shape.maxX + copy >= left && shape.minX + copy <= right && shape.maxY >= upper &&
           shape.minY <= lower;
  }
  // Calls `visit(x, y)` with the picture coordinates of each point of ring r, on copy `copy`
  // of the world.
  template <class Visit>
  void trace(const WorldMap& shapes, std::uint32_t ring, long copy, Visit visit) const {
    const auto& points = shapes.points();
    const double shiftX = originX + static_cast<double>(copy) * worldPixels;
    for (auto i = shapes.ringStart(ring); i < shapes.ringStart(ring + 1); ++i) {
      visit(shiftX + points[i].x * worldPixels, originY + points[i].y * worldPixels);
    }
  }
  long firstCopy() const { return static_cast<long>(std::floor(left)); }
  long lastCopy() const { return static_cast<long>(std::floor(right)); }
};

MapRaster::MapRaster(std::shared_ptr<const WorldMap> shapes, MapPalette palette)
    : shapes_(std::move(shapes)), palette_(palette) {}

std::shared_ptr<const ui::Image> MapRaster::draw(const MapCamera& camera, ui::Size viewSize) {
  Frame frame;
  frame.width = std::max(1, static_cast<int>(std::ceil(viewSize.width / kPixelPoints)));
  frame.height = std::max(1, static_cast<int>(std::ceil(viewSize.height / kPixelPoints)));
  frame.worldPixels = camera.worldWidth / kPixelPoints;
  frame.originX = frame.width / 2.0 - camera.center.x * frame.worldPixels;
  frame.originY = frame.height / 2.0 - camera.center.y * frame.worldPixels;
  const double margin = 1.0 / frame.worldPixels;
  frame.left = -frame.originX / frame.worldPixels - margin;
  frame.right = (frame.width - frame.originX) / frame.worldPixels + margin;
  frame.upper = -frame.originY / frame.worldPixels - margin;
  frame.lower = (frame.height - frame.originY) / frame.worldPixels + margin;

  // The sky with its stars, and the sea where the map is.
  const std::uint32_t sky = packed(palette_.sky);
  const std::uint32_t sea = packed(palette_.sea);
  const std::uint32_t star = packed(palette_.star);
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * frame.height, sky);
  const int top = std::clamp(static_cast<int>(std::lround(frame.originY)), 0, frame.height);
  const int bottom = std::clamp(static_cast<int>(std::lround(frame.originY + frame.worldPixels)),
                                top, frame.height);
  std::fill(frame.pixels.begin() + static_cast<std::ptrdiff_t>(top) * frame.width,
            frame.pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * frame.width, sea);
  for (int cy = 0; cy * kStarCell < frame.height; ++cy) {
    for (int cx = 0; cx * kStarCell < frame.width; ++cx) {
      const std::uint32_t h = hashCell(cx, cy);
      const int x = cx * kStarCell + static_cast<int>(h % kStarCell);
      const int y = cy * kStarCell + static_cast<int>((h >> 8) % kStarCell);
      if (x >= frame.width || y >= frame.height || (y >= top && y < bottom)) continue;
      frame.pixels[static_cast<std::size_t>(y) * frame.width + x] = star;
    }
  }

  const WorldMap::Level& level = shapes_->levelFor(camera.worldWidth);
  fillLand(frame, level);
  drawBorders(frame, level);

  ui::Bitmap bitmap = ui::Bitmap::rgba(frame.width, frame.height);
  std::memcpy(bitmap.data.data(), frame.pixels.data(), bitmap.data.size());
  return ui::Image::fromBitmap(std::move(bitmap), 1.0 / kPixelPoints, "map");
}

void MapRaster::fillLand(Frame& frame, const WorldMap::Level& level) {
  // Where each edge of every visible ring crosses the centre line of each row; between the
  // first and second crossing of a row is land, between the second and third sea, and so on
  // (so holes, and the seams of the tiles, come out right).
  crossings_.resize(static_cast<std::size_t>(frame.height));
  for (auto& row : crossings_) row.clear();
  auto edge = [&](double x0, double y0, double x1, double y1) {
    if (y0 == y1) return;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int first = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
    const int last = std::min(frame.height - 1, static_cast<int>(std::ceil(y1 - 0.5)) - 1);
    const double slope = (x1 - x0) / (y1 - y0);
    for (int row = first; row <= last; ++row) {
      crossings_[static_cast<std::size_t>(row)].push_back(
          static_cast<float>(x0 + (row + 0.5 - y0) * slope));
    }
  };
  for (long copy = frame.firstCopy(); copy <= frame.lastCopy(); ++copy) {
    for (const auto& shape : level.land) {
      if (!frame.visible(shape, copy)) continue;
      for (auto ring = shape.firstRing; ring < shape.firstRing + shape.ringCount; ++ring) {
        double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
        bool started = false;
        frame.trace(*shapes_, ring, copy, [&](double x, double y) {
          if (started) {
            edge(lastX, lastY, x, y);
          } else {
            firstX = x;
            firstY = y;
            started = true;
          }
          lastX = x;
          lastY = y;
        });
        if (started) edge(lastX, lastY, firstX, firstY);
      }
    }
  }

  const std::uint32_t land = packed(palette_.land);
  for (int y = 0; y < frame.height; ++y) {
    auto& row = crossings_[static_cast<std::size_t>(y)];
    std::sort(row.begin(), row.end());
    std::uint32_t* pixels = frame.pixels.data() + static_cast<std::size_t>(y) * frame.width;
    for (std::size_t k = 0; k + 1 < row.size(); k += 2) {
      // Pixels whose centres lie between the two crossings.
      const int from = std::max(0, static_cast<int>(std::ceil(row[k] - 0.5f)));
      const int to = std::min(frame.width, static_cast<int>(std::ceil(row[k + 1] - 0.5f)));
      if (from < to) std::fill(pixels + from, pixels + to, land);
    }
  }

  // The shore: every sea pixel beside land.
  const std::uint32_t sea = packed(palette_.sea);
  const std::uint32_t shore = packed(palette_.shore);
  const int w = frame.width;
  std::uint32_t* p = frame.pixels.data();
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (p[i] != sea) continue;
      if ((x > 0 && p[i - 1] == land) || (x + 1 < w && p[i + 1] == land) ||
          (y > 0 && p[i - w] == land) || (y + 1 < frame.height && p[i + w] == land)) {
        p[i] = shore;
      }
    }
  }
}

void MapRaster::drawBorders(Frame& frame, const WorldMap::Level& level) {
  const std::uint32_t border = packed(palette_.border);
  auto plot = [&](double x, double y) {
    const long px = std::lround(std::floor(x));
    const long py = std::lround(std::floor(y));
    if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return;
    frame.pixels[static_cast<std::size_t>(py) * frame.width + static_cast<std::size_t>(px)] =
        border;
  };
  // The segment cut to the picture (Liang-Barsky), then one pixel per step along its longer
  // axis.
  auto line = [&](double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double enter = 0;
    double leave = 1;
    const double edges[4][2] = {
        {-dx, x0 + 1}, {dx, frame.width + 1 - x0}, {-dy, y0 + 1}, {dy, frame.height + 1 - y0}};
    for (const auto& [p, q] : edges) {
      if (p == 0) {
        if (q < 0) return;
      } else if (p < 0) {
        enter = std::max(enter, q / p);
      } else {
        leave = std::min(leave, q / p);
      }
    }
    if (enter > leave) return;
    const double ax = x0 + dx * enter, ay = y0 + dy * enter;
    const double bx = x0 + dx * leave, by = y0 + dy * leave;
    const double steps = std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay)));
    for (double s = 0; s <= steps; ++s) {
      const double t = steps > 0 ? s / steps : 0;
      plot(ax + (bx - ax) * t, ay + (by - ay) * t);
    }
  };
  for (long copy = frame.firstCopy(); copy <= frame.lastCopy(); ++copy) {
    for (const auto& shape : level.borders) {
      if (!frame.visible(shape, copy)) continue;
      double lastX = 0, lastY = 0;
      bool started = false;
      frame.trace(*shapes_, shape.firstRing, copy, [&](double x, double y) {
        if (started) line(lastX, lastY, x, y);
        started = true;
        lastX = x;
        lastY = y;
      });
    }
  }
}

}  // namespace corvane::maps
