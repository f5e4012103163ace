/*
 * Decodes PNG files into RGBA bitmaps, caches images looked up by name and draws images offscreen
 * in software. Image::named checks the cache under its mutex, finds the file in the main bundle,
 * then goes through fromFile, decodePng and fromBitmap, and stores the result. premultiplied
 * stores pixels as native-endian 0xAARRGGBB words, and straightPixel turns either layout back into
 * straight RGBA, so pixelColor and ImageContext::draw read both layouts. ImageContext keeps a
 * straight RGBA bitmap sized in pixels and an optional oval clip in pixels. draw and fill blend
 * into it source-over, and image() copies it.
 */
#include "platform/ui/Image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::ui {
namespace {

struct Cache {
  std::mutex mutex;
  // The transparent comparator std::less<> lets find take a string_view without building a
  // std::string.
  std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::optional<Bitmap> decodePng(const std::filesystem::path& file) {
  // Read by us, not by the decoder: within a bound, and never waiting on a FIFO.
  const auto bytes = foundation::DeviceDirectory::readFile(file);
  if (!bytes) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This parses only the header. It fills in width and height, which size the bitmap below.
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return std::nullopt;
  // libpng converts any PNG colour type to 4 bytes per pixel, which matches Bitmap::rgba.
  image.format = PNG_FORMAT_RGBA;
  Bitmap bitmap = Bitmap::rgba(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, bitmap.data.data(), bitmap.bytesPerRow, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return bitmap;
}

std::uint8_t toByte(double v) {
  // Clamps to [0, 1] and rounds to the nearest byte; for example, 0.5 gives 127.5 and then 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// The 4 bytes at `offset` of `bitmap` as R, G, B, A with straight alpha.
std::array<std::uint8_t, 4> straightPixel(const Bitmap& bitmap, std::size_t offset) {
  const std::uint8_t* p = bitmap.data.data() + offset;
  if (bitmap.layout == Bitmap::Layout::rgba) return {p[0], p[1], p[2], p[3]};
  std::uint32_t word = 0;
  // Reads the word the same native-endian way premultiplied stores it, with alpha in the top byte.
  std::memcpy(&word, p, sizeof word);
  const std::uint32_t a = word >> 24;
  // Fully transparent pixels have no colour left to recover, and this also avoids dividing by
  // zero.
  if (a == 0) return {0, 0, 0, 0};
  auto straight = [a](std::uint32_t c) {
    // Rounds the division; for example, a = 128 and c = 64 give (16320 + 64) / 128 = 128. The min
    // caps it at 255 when c exceeds a.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {straight((word >> 16) & 0xFF), straight((word >> 8) & 0xFF), straight(word & 0xFF),
          static_cast<std::uint8_t>(a)};
}

// Source-over with straight alpha.
void blend(std::uint8_t* dst, const std::uint8_t* src) {
  const double sa = src[3] / 255.0;
  const double da = dst[3] / 255.0;
  // Output alpha is sa + da(1 − sa). When both pixels are fully transparent it is 0 and the colour
  // is set to 0.
  const double oa = sa + da * (1 - sa);
  for (int i = 0; i < 3; ++i) {
    const double c = oa > 0 ? (src[i] * sa + dst[i] * da * (1 - sa)) / oa : 0;
    dst[i] = static_cast<std::uint8_t>(std::lround(c));
  }
  dst[3] = toByte(oa);
}

}  // namespace

Bitmap Bitmap::rgba(int width, int height) {
  Bitmap b;
  // Negative sizes become 0, which gives an empty bitmap.
  b.width = std::max(width, 0);
  b.height = std::max(height, 0);
  b.bytesPerPixel = 4;
  b.bytesPerRow = b.width * 4;
  // Zero-filled, so every pixel starts as transparent black.
  b.data.assign(static_cast<std::size_t>(b.bytesPerRow) * static_cast<std::size_t>(b.height), 0);
  return b;
}

Bitmap Bitmap::premultiplied() && {
  // An rvalue-only method, so the pixels are moved, not copied.
  if (layout != Layout::rgba || bytesPerPixel != 4) return std::move(*this);
  for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
    std::uint8_t* p = data.data() + at;
    const std::uint32_t a = p[3];
    // Rounds to nearest; for example, c = 200 and a = 128 give (25600 + 127) / 255 = 100.
    auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    const std::uint32_t word = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    std::memcpy(p, &word, sizeof word);
  }
  layout = Layout::premultipliedArgb;
  return std::move(*this);
}

std::shared_ptr<const Image> Image::named(std::string_view name) {
  // An empty name returns nullptr and is never cached.
  if (name.empty()) return nullptr;
  {
    std::lock_guard lock(cache().mutex);
    auto it = cache().images.find(name);
    if (it != cache().images.end()) return it->second;
  }
  // The cache key is the name as passed, so "x" and "x.png" are separate entries that both load
  // images/x.png.
  std::string stem(name);
  if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
    stem.resize(stem.size() - 4);
  auto path = foundation::Bundle::main().pathForResource("images/" + stem, "png");
  if (!path) return nullptr;
  // Decoded outside the lock, so other lookups are not held up. Named images always have scale 1.
  auto image = fromFile(*path, stem);
  if (image) {
    std::lock_guard lock(cache().mutex);
    // emplace keeps an existing entry. If two callers decode the same name at once, later lookups
    // get whichever was stored first. A failed load is not cached, so it is tried again on the
    // next call.
    cache().images.emplace(std::string(name), image);
  }
  return image;
}

std::shared_ptr<const Image> Image::fromFile(const std::filesystem::path& file, std::string name) {
  auto bitmap = decodePng(file);
  if (!bitmap) return nullptr;
  return fromBitmap(std::move(*bitmap), 1.0, std::move(name));
}

std::shared_ptr<const Image> Image::fromBitmap(Bitmap bitmap, double scale, std::string name) {
  // A scale of 0 or less counts as 1. For example, 60×30 pixels at scale 3 give 20×10 points.
  if (scale <= 0) scale = 1;
  Size size{bitmap.width / scale, bitmap.height / scale};
  return std::shared_ptr<const Image>(new Image(std::move(name), size, scale, std::move(bitmap)));
}

std::shared_ptr<const Image> Image::placeholder(std::string name, Size sizeInPoints) {
  return std::shared_ptr<const Image>(new Image(std::move(name), sizeInPoints, 1.0, std::nullopt));
}

void Image::clearCache() {
  std::lock_guard lock(cache().mutex);
  cache().images.clear();
}

std::optional<Color> Image::pixelColor(int x, int y) const {
  if (!bitmap_ || bitmap_->bytesPerPixel != 4) return std::nullopt;
  if (x < 0 || y < 0 || x >= bitmap_->width || y >= bitmap_->height) return std::nullopt;
  const std::size_t offset =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_->bytesPerRow) +
      static_cast<std::size_t>(x) * 4;
  // Guards against a bitmap whose data is shorter than its width, height and bytesPerRow imply.
  if (offset + 4 > bitmap_->data.size()) return std::nullopt;
  const auto p = straightPixel(*bitmap_, offset);
  return Color::rgba8(p[0], p[1], p[2], p[3]);
}

// Pixel sizes round up; for example, 10.2×5 points at scale 2 give 21×10 pixels.
ImageContext::ImageContext(Size size, bool opaque, double scale) : scale_(scale > 0 ? scale : 1.0) {
  bitmap_ = Bitmap::rgba(static_cast<int>(std::ceil(size.width * scale_)),
                         static_cast<int>(std::ceil(size.height * scale_)));
  if (opaque) {
    // Sets only each alpha byte, so an opaque context starts as opaque black.
    for (std::size_t i = 3; i < bitmap_.data.size(); i += 4) bitmap_.data[i] = 255;
  }
}

void ImageContext::clipToOval(Rect rect) {
  // Stored in pixels, so insideClip can compare pixel indices without rescaling.
  oval_ = Rect::make(rect.x() * scale_, rect.y() * scale_, rect.width() * scale_,
                     rect.height() * scale_);
}

void ImageContext::resetClip() {
  oval_.reset();
}

bool ImageContext::insideClip(int px, int py) const {
  if (!oval_) return true;
  const double rx = oval_->width() / 2;
  const double ry = oval_->height() / 2;
  // An oval with no width or height clips out every pixel.
  if (rx <= 0 || ry <= 0) return false;
  // Tests each pixel's centre against the unit circle. For a 10×10 oval at (0, 0), pixel (0, 0)
  // gives dx = dy = −0.9, and 1.62 > 1 puts it outside.
  const double dx = (px + 0.5 - oval_->midX()) / rx;
  const double dy = (py + 0.5 - oval_->midY()) / ry;
  return dx * dx + dy * dy <= 1.0;
}

void ImageContext::draw(const Image& image, Point origin) {
  const Bitmap* src = image.bitmap();
  if (!src || src->bytesPerPixel != 4 || src->width == 0 || src->height == 0) return;
  const double left = origin.x * scale_;
  const double top = origin.y * scale_;
  const double right = left + image.size().width * scale_;
  const double bottom = top + image.size().height * scale_;
  // The target pixel range is clamped to the bitmap, so any part of the image outside it is
  // skipped.
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min(bitmap_.width, static_cast<int>(std::ceil(right)));
  const int y1 = std::min(bitmap_.height, static_cast<int>(std::ceil(bottom)));
  // Nearest neighbour keeps pixel art crisp.
  const double sx = src->width / (right - left);
  const double sy = src->height / (bottom - top);
  for (int y = y0; y < y1; ++y) {
    const int srcY = static_cast<int>((y + 0.5 - top) * sy);
    if (srcY < 0 || srcY >= src->height) continue;
    for (int x = x0; x < x1; ++x) {
      const int srcX = static_cast<int>((x + 0.5 - left) * sx);
      if (srcX < 0 || srcX >= src->width || !insideClip(x, y)) continue;
      const std::size_t so =
          static_cast<std::size_t>(srcY) * static_cast<std::size_t>(src->bytesPerRow) +
          static_cast<std::size_t>(srcX) * 4;
      if (so + 4 > src->data.size()) continue;
      // straightPixel turns a premultiplied source into straight alpha, which is the form blend
      // expects.
      blend(&bitmap_.data[static_cast<std::size_t>(y * bitmap_.bytesPerRow + x * 4)],
            straightPixel(*src, so).data());
    }
  }
}

void ImageContext::fill(Rect rect, Color color) {
  const std::uint8_t px[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  // floor and ceil include every pixel the rect touches, each blended fully with no partial
  // coverage.
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.minX() * scale_)));
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.minY() * scale_)));
  const int x1 = std::min(bitmap_.width, static_cast<int>(std::ceil(rect.maxX() * scale_)));
  const int y1 = std::min(bitmap_.height, static_cast<int>(std::ceil(rect.maxY() * scale_)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (insideClip(x, y))
        blend(&bitmap_.data[static_cast<std::size_t>(y * bitmap_.bytesPerRow + x * 4)], px);
    }
  }
}

std::shared_ptr<const Image> ImageContext::image() const {
  // bitmap_ is copied, so drawing after this call does not change the returned image.
  return Image::fromBitmap(bitmap_, scale_);
}

}  // namespace corvane::ui
