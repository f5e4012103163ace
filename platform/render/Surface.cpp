/*
 * Puts a cairo ARGB32 image surface over a byte vector the object owns, with rows exactly `width`
 * words long. Each pixel read, and the PNG writer, flushes the cairo surface first so that drawing
 * still pending lands in the bytes. Moving hands over the vector and the handle and leaves the
 * source without a handle, which the destructor and move assignment check for. takeStraightRgba
 * ends the surface's use: it destroys the handle, then turns the premultiplied words into straight
 * RGBA bytes in place; afterwards pixel reads give 0 and writePng gives an Io error.
 */
#include "platform/render/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

namespace corvane::render {

namespace {

// ARGB32 rows are whole 32-bit words, so a row of `width` pixels needs no padding.
constexpr int kBytesPerPixel = 4;
static_assert(sizeof(std::uint32_t) == kBytesPerPixel);

}  // namespace

// width_ and height_ are declared before pixels_ and surface_, so the buffer and the stride use
// the raised sizes: Surface(0, 3) gets a 1×3 surface over 12 bytes.
Surface::Surface(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
              kBytesPerPixel),
      surface_(cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, width_,
                                                   height_, width_ * kBytesPerPixel)) {}

// The handle is null after a move or after takeStraightRgba.
Surface::~Surface() {
  if (surface_) cairo_surface_destroy(surface_);
}

// A moved vector keeps its buffer, so the moved surface still draws into its own pixels.
Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      pixels_(std::move(other.pixels_)),
      surface_(std::exchange(other.surface_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
  // Without this test a self-move would destroy the handle it then keeps.
  if (this != &other) {
    if (surface_) cairo_surface_destroy(surface_);
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

std::vector<std::uint8_t> Surface::takeStraightRgba() && {
  if (!surface_) return {};
  cairo_surface_flush(surface_);
  // Destroyed before the bytes are rewritten, so cairo stops drawing into a buffer whose format
  // then changes.
  cairo_surface_destroy(std::exchange(surface_, nullptr));
  // Each native-endian premultiplied ARGB word becomes R, G, B, A bytes with straight alpha.
  for (std::size_t at = 0; at < pixels_.size(); at += kBytesPerPixel) {
    std::uint32_t word = 0;
    std::copy_n(pixels_.data() + at, kBytesPerPixel, reinterpret_cast<std::uint8_t*>(&word));
    const std::uint32_t a = word >> 24;
    // A clear pixel becomes four zero bytes, which also keeps the division below from dividing by
    // zero.
    if (a == 0) {
      std::fill_n(pixels_.data() + at, kBytesPerPixel, 0);  // clear
      continue;
    }
    auto straight = [a](std::uint32_t c) {
      // Rounded division, capped at 255: channel 64 under alpha 128 gives (64·255 + 64) / 128 =
      // 128.
      return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    pixels_[at] = straight((word >> 16) & 0xFF);
    pixels_[at + 1] = straight((word >> 8) & 0xFF);
    pixels_[at + 2] = straight(word & 0xFF);
    pixels_[at + 3] = static_cast<std::uint8_t>(a);
  }
  return std::move(pixels_);
}

std::uint32_t Surface::pixelRgba8(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // ARGB32 is a native-endian 32-bit word with premultiplied alpha.
  std::uint32_t word = 0;
  std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&word));
  const std::uint32_t a = word >> 24;
  if (a == 0) return 0;
  auto unpremultiply = [a](std::uint32_t c) {
    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
  };
  const std::uint32_t r = unpremultiply((word >> 16) & 0xFF);
  const std::uint32_t g = unpremultiply((word >> 8) & 0xFF);
  const std::uint32_t b = unpremultiply(word & 0xFF);
  // Packed 0xRRGGBBAA; pixel(x, y) unpacks the channels in the same order.
  return (r << 24) | (g << 16) | (b << 8) | a;
}

ui::Color Surface::pixel(int x, int y) const {
  const std::uint32_t p = pixelRgba8(x, y);
  return ui::Color::rgba8(static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
                          static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

foundation::Status Surface::writePng(const std::filesystem::path& file) const {
  if (!surface_) return foundation::makeError(foundation::ErrorKind::Io, "no surface to write");
  cairo_surface_flush(surface_);
  const cairo_status_t status = cairo_surface_write_to_png(surface_, file.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    return foundation::makeError(foundation::ErrorKind::Io, std::string("cannot write PNG: ") +
                                                                cairo_status_to_string(status));
  }
  return foundation::ok();
}

}  // namespace corvane::render
