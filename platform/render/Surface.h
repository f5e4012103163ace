#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

// An RGBA picture in memory that the renderer draws into: a cairo image surface of
// `width` × `height` pixels, over rows of exactly `width` words, so that the pixels can be
// handed on where they are. Owns its pixels; movable, not copyable. Main thread only.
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

  // The pixels as straight (not premultiplied) RGBA bytes, rows top to bottom, turned so in
  // place: a picture's pixels exist once. The surface is left without pixels (no handle).
  std::vector<std::uint8_t> takeStraightRgba() &&;

  cairo_surface_t* handle() const { return surface_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;  // what surface_ draws into
  cairo_surface_t* surface_;
};

}  // namespace corvane::render
