#pragma once

#include <memory>
#include <unordered_map>

#include "platform/ui/Image.h"

typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

// The cairo surfaces made from the pixels of images that were drawn, so that an image is
// converted once and not on every frame; an image whose pixels are in the premultiplied layout
// is drawn from them as they are, without a copy. Holds images weakly: the pixels of an image that
// went away are dropped at the next prune() or the next image converted. Main thread only.
class ImageCache {
 public:
  ImageCache();
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The surface for `image`'s pixels (premultiplied ARGB32); nullptr when it has none, or
  // pixels in a layout other than RGBA8. Owned by the cache.
  cairo_surface_t* surfaceFor(const std::shared_ptr<const ui::Image>& image);
  // Drops the surfaces of images that no longer exist.
  void prune();

 private:
  struct Entry;
  std::unordered_map<const ui::Image*, std::unique_ptr<Entry>> entries_;
};

}  // namespace corvane::render
