#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace corvane::ui {

// Pixels of a decoded image: rows of `bytesPerRow` bytes, `bytesPerPixel` bytes a pixel.
// Decoded PNGs are always RGBA8 (4 bytes a pixel, straight alpha).
struct Bitmap {
  // How 4 bytes hold a pixel: R, G, B and A with straight alpha, or one native-endian 32-bit
  // word 0xAARRGGBB with the colours premultiplied by alpha. The second is what the renderer
  // draws from: a large picture made only to be shown (a widget's, at 3 pixels a point) is
  // then drawn from its own pixels, not from a converted copy of them.
  enum class Layout { rgba, premultipliedArgb };

  int width = 0;
  int height = 0;
  int bytesPerPixel = 4;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> data;
  Layout layout = Layout::rgba;

  static Bitmap rgba(int width, int height);  // transparent black
  // These pixels in the premultiplied layout, turned so in place. A bitmap in another layout,
  // or of another pixel size, is returned as it is.
  Bitmap premultiplied() &&;
};

// An immutable picture: its name, its size in points and scale, and its pixels when it was
// read from a file or drawn in an ImageContext. Shared by the views that show it.
class Image {
 public:
  // resources/images/<name>.png of the bundle's resource directory, decoded; a name with a
  // ".png" suffix is accepted too. nullptr when the file is missing, unreadable or the name
  // leaves the images directory. Results are cached by name.
  static std::shared_ptr<const Image> named(std::string_view name);
  // Decodes a PNG file; nullptr when it cannot be read.
  static std::shared_ptr<const Image> fromFile(const std::filesystem::path& file,
                                               std::string name = {});
  // An image made from pixels; size in points = pixels / scale.
  static std::shared_ptr<const Image> fromBitmap(Bitmap bitmap, double scale = 1.0,
                                                 std::string name = {});
  // An image with a size but no pixels (tests, placeholders).
  static std::shared_ptr<const Image> placeholder(std::string name, Size sizeInPoints);
  // Tests: forget the cache of named images.
  static void clearCache();

  const std::string& name() const { return name_; }
  Size size() const { return size_; }
  double scale() const { return scale_; }
  // Pixels, or nullptr for a placeholder.
  const Bitmap* bitmap() const { return bitmap_ ? &*bitmap_ : nullptr; }

  // The colour of pixel (x, y) with straight alpha. nullopt when the point lies outside the
  // picture or the 4 bytes would reach past the data (other pixel sizes or short buffers).
  std::optional<Color> pixelColor(int x, int y) const;

 private:
  Image(std::string name, Size size, double scale, std::optional<Bitmap> bitmap)
      : name_(std::move(name)), size_(size), scale_(scale), bitmap_(std::move(bitmap)) {}
  std::string name_;
  Size size_;
  double scale_;
  std::optional<Bitmap> bitmap_;
};

// An offscreen drawing surface for making images: begin with a size in points, an opaque flag
// and a scale (0 means 1), clip, draw images, then take the picture. Pixels are RGBA8.
class ImageContext {
 public:
  ImageContext(Size size, bool opaque, double scale);

  // Restricts later drawing to the ellipse inscribed in `rect` (points; non-zero fill rule).
  void clipToOval(Rect rect);
  void resetClip();
  // Draws `image` at its own size with its top-left corner at `origin` (points), blending by
  // alpha (source over). Images without pixels draw nothing.
  void draw(const Image& image, Point origin);
  void fill(Rect rect, Color color);
  // A snapshot of what was drawn so far.
  std::shared_ptr<const Image> image() const;

 private:
  bool insideClip(int px, int py) const;
  double scale_;
  Bitmap bitmap_;
  std::optional<Rect> oval_;  // pixels
};

}  // namespace corvane::ui
