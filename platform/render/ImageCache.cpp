#include "platform/render/ImageCache.h"

#include <cairo.h>

#include <cstdint>

namespace corvane::render {

struct ImageCache::Entry {
  std::weak_ptr<const ui::Image> owner;
  cairo_surface_t* surface = nullptr;
  ~Entry() {
    if (surface) cairo_surface_destroy(surface);
  }
};

namespace {

cairo_surface_t* surfaceFromBitmap(const ui::Bitmap& bitmap) {
  if (bitmap.bytesPerPixel != 4 || bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.bytesPerRow < bitmap.width * 4 ||
      bitmap.data.size() < static_cast<std::size_t>(bitmap.bytesPerRow) * bitmap.height) {
    return nullptr;
  }
  if (bitmap.layout == ui::Bitmap::Layout::premultipliedArgb) {
    if (bitmap.bytesPerRow % 4 != 0) return nullptr;
    // Cairo's own layout: drawn from where the pixels are. Cairo only reads a surface it
    // paints from, and the image, which cannot change, outlives every use of its surface (one
    // whose image went away is never handed out again).
    return cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(bitmap.data.data()),
                                               CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                               bitmap.bytesPerRow);
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
  unsigned char* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    const std::uint8_t* row = bitmap.data.data() + static_cast<std::size_t>(y) * bitmap.bytesPerRow;
    auto* dest = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t a = row[x * 4 + 3];
      auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      dest[x] =
          (a << 24) | (pre(row[x * 4]) << 16) | (pre(row[x * 4 + 1]) << 8) | pre(row[x * 4 + 2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

ImageCache::ImageCache() = default;
ImageCache::~ImageCache() = default;

cairo_surface_t* ImageCache::surfaceFor(const std::shared_ptr<const ui::Image>& image) {
  if (!image || !image->bitmap()) return nullptr;
  if (auto found = entries_.find(image.get());
      found != entries_.end() && found->second->owner.lock() == image) {
    return found->second->surface;
  }
  // A miss: first drop the pixels of images that went away (one of them may have had this
  // image's address).
  prune();
  auto entry = std::make_unique<Entry>();
  entry->owner = image;
  entry->surface = surfaceFromBitmap(*image->bitmap());
  cairo_surface_t* surface = entry->surface;
  entries_[image.get()] = std::move(entry);
  return surface;
}

void ImageCache::prune() {
  std::erase_if(entries_, [](const auto& entry) { return entry.second->owner.expired(); });
}

}  // namespace corvane::render
