#include "platform/render/MapSnapshot.h"

#include <cairo.h>

#include <cmath>

#include "platform/render/ViewRenderer.h"

namespace corvane::render {

Surface renderMapView(location::MapView& map, double scale) {
  map.layoutIfNeeded();
  const ui::Size size = map.bounds().size;
  Surface picture(static_cast<int>(std::ceil(size.width * scale)),
                  static_cast<int>(std::ceil(size.height * scale)));
  cairo_t* cr = cairo_create(picture.handle());
  const ui::Color sky = location::MapPalette::night().sky;
  cairo_set_source_rgb(cr, sky.r, sky.g, sky.b);
  cairo_paint(cr);
  if (const auto image = map.mapPicture()) {
    const ui::Bitmap& bitmap = *image->bitmap();
    // RGBA bytes to cairo's native-endian ARGB words; the map is opaque, so no premultiplying.
    cairo_surface_t* pixels =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
    auto* out = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    for (int y = 0; y < bitmap.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * stride);
      const std::uint8_t* in =
          bitmap.data.data() + static_cast<std::ptrdiff_t>(y) * bitmap.bytesPerRow;
      for (int x = 0; x < bitmap.width; ++x, in += 4) {
        row[x] = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
      }
    }
    cairo_surface_mark_dirty(pixels);
    cairo_save(cr);
    cairo_scale(cr, scale / image->scale(), scale / image->scale());
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pixels);
  }
  ViewRenderer renderer(RenderOptions{scale, std::nullopt});
  Surface overlay = renderer.render(map);
  cairo_set_source_surface(cr, overlay.handle(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return picture;
}

}  // namespace corvane::render
