#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/Result.h"
#include "platform/ui/Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

// An RGBA picture in memory that the renderer draws into: a cairo image surface of
// `width` × `height` pixels. Owns its pixels; movable, not copyable. Main thread only.
class Surface {
 public:
  // A transparent surface. Sizes below 1 are raised to 1.
  Surface(int width, int height);
  ~Surface();
  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The colour of pixel (x, y) with straight alpha; clear outside the surface.
  ui::Color pixel(int x, int y) const;
  // The same as 8-bit channels, packed 0xRRGGBBAA (handy for exact comparisons).
  std::uint32_t pixelRgba8(int x, int y) const;

  // Writes the surface as a PNG file; an Io error when the file cannot be written.
  foundation::Status writePng(const std::filesystem::path& file) const;

  cairo_surface_t* handle() const { return surface_; }

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
};

}  // namespace corvane::render
