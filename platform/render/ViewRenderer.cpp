#include "platform/render/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/MainLoop.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"

namespace corvane::render {

struct ViewRenderer::CachedImage {
  std::weak_ptr<const ui::Image> owner;
  cairo_surface_t* surface = nullptr;
  ~CachedImage() {
    if (surface) cairo_surface_destroy(surface);
  }
};

namespace {

// What the running layer animations change at a moment.
struct AnimatedState {
  double rotation = 0;
  double scale = 1;
  std::optional<double> opacity;
};

AnimatedState animatedState(const ui::Layer& layer, double now) {
  AnimatedState state;
  for (const auto& key : layer.animationKeys()) {
    auto basic = std::dynamic_pointer_cast<ui::BasicAnimation>(layer.animation(key));
    if (!basic) continue;
    const double value = basic->valueAt(now);
    if (basic->keyPath == "transform.rotation.z" || basic->keyPath == "transform.rotation") {
      state.rotation += value;
    } else if (basic->keyPath == "transform.scale") {
      state.scale *= value;
    } else if (basic->keyPath == "opacity") {
      state.opacity = value;
    }
  }
  return state;
}

void setColor(cairo_t* cr, const ui::Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, ui::Rect r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void strokeBorder(cairo_t* cr, const ui::Layer& layer, ui::Rect r) {
  if (layer.borderWidth <= 0 || layer.borderColor.a <= 0) return;
  const double half = layer.borderWidth / 2;
  roundedRect(cr,
              ui::Rect::make(r.x() + half, r.y() + half, r.width() - layer.borderWidth,
                             r.height() - layer.borderWidth),
              std::max(layer.cornerRadius - half, 0.0));
  setColor(cr, layer.borderColor);
  cairo_set_line_width(cr, layer.borderWidth);
  cairo_stroke(cr);
}

// A sublayer (e.g. a gradient added to a view) in its superlayer's coordinates.
void drawLayer(cairo_t* cr, const ui::Layer& layer) {
  if (layer.hidden || layer.opacity <= 0) return;
  const ui::Rect f = layer.frame;
  cairo_save(cr);
  if (layer.opacity < 1) cairo_push_group(cr);
  if (const auto* gradient = dynamic_cast<const ui::GradientLayer*>(&layer);
      gradient && !gradient->colors.empty()) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(
        f.x() + gradient->startPoint.x * f.width(), f.y() + gradient->startPoint.y * f.height(),
        f.x() + gradient->endPoint.x * f.width(), f.y() + gradient->endPoint.y * f.height());
    const std::size_t n = gradient->colors.size();
    for (std::size_t i = 0; i < n; ++i) {
      const double offset = i < gradient->locations.size() ? gradient->locations[i]
                            : n == 1                       ? 0.0
                                                           : static_cast<double>(i) / (n - 1);
      const ui::Color& c = gradient->colors[i];
      cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
    }
    roundedRect(cr, f, layer.cornerRadius);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
  } else if (layer.backgroundColor) {
    roundedRect(cr, f, layer.cornerRadius);
    setColor(cr, *layer.backgroundColor);
    cairo_fill(cr);
  }
  cairo_save(cr);
  cairo_translate(cr, f.x(), f.y());
  if (layer.masksToBounds) {
    roundedRect(cr, ui::Rect::make(0, 0, f.width(), f.height()), layer.cornerRadius);
    cairo_clip(cr);
  }
  for (const auto& sub : layer.sublayers()) drawLayer(cr, *sub);
  cairo_restore(cr);
  strokeBorder(cr, layer, f);
  if (layer.opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, layer.opacity);
  }
  cairo_restore(cr);
}

// Eight pixel squares round a circle; the bright one moves on twelve times a second.
void drawSpinner(cairo_t* cr, const ui::ActivityIndicatorView& spinner, ui::Rect r, double now) {
  const ui::Color color = spinner.color().value_or(ui::Color::gray());
  const double radius = std::min(r.width(), r.height()) / 2;
  const double dot = std::max(std::round(radius * 0.32), 1.0);
  const int lead =
      spinner.isAnimating() ? static_cast<int>(std::fmod(std::floor(now * 12), 8.0)) : 0;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4;
    const double x = r.midX() + std::cos(angle) * (radius - dot / 2) - dot / 2;
    const double y = r.midY() + std::sin(angle) * (radius - dot / 2) - dot / 2;
    const int age = ((lead - i) % 8 + 8) % 8;
    setColor(cr, color.withAlpha(color.a * (1.0 - age / 9.0)));
    cairo_rectangle(cr, std::round(x), std::round(y), dot, dot);
    cairo_fill(cr);
  }
}

void drawPageDots(cairo_t* cr, const ui::PageControl& control, ui::Rect r) {
  const int pages = control.numberOfPages();
  if (pages <= 0) return;
  const double dot = 6;
  const double gap = 8;
  const double total = pages * dot + (pages - 1) * gap;
  double x = std::round(r.midX() - total / 2);
  const double y = std::round(r.midY() - dot / 2);
  for (int i = 0; i < pages; ++i, x += dot + gap) {
    setColor(cr, i == control.currentPage()
                     ? control.currentPageIndicatorTintColor.value_or(ui::Color::white())
                     : control.pageIndicatorTintColor.value_or(ui::Color::white(1, 0.35)));
    cairo_rectangle(cr, x, y, dot, dot);
    cairo_fill(cr);
  }
}

void drawSlider(cairo_t* cr, const ui::Slider& slider, ui::Rect r) {
  const double span = slider.maximumValue() - slider.minimumValue();
  const double fraction = span > 0 ? (slider.value() - slider.minimumValue()) / span : 0;
  const double thumb = std::min(r.height(), 16.0);
  const double trackY = std::round(r.midY() - 1.5);
  const double split = r.x() + thumb / 2 + (r.width() - thumb) * fraction;
  setColor(cr, slider.minimumTrackTintColor.value_or(ui::Color::white()));
  cairo_rectangle(cr, r.x(), trackY, split - r.x(), 3);
  cairo_fill(cr);
  setColor(cr, slider.maximumTrackTintColor.value_or(ui::Color::white(1, 0.3)));
  cairo_rectangle(cr, split, trackY, r.maxX() - split, 3);
  cairo_fill(cr);
  setColor(cr, ui::Color::white());
  cairo_rectangle(cr, std::round(split - thumb / 2), std::round(r.midY() - thumb / 2), thumb,
                  thumb);
  cairo_fill(cr);
}

void drawSwitch(cairo_t* cr, const ui::Switch& control, ui::Rect r) {
  setColor(cr, control.isOn() ? control.onTintColor.value_or(ui::Color::rgba8(76, 217, 100))
                              : ui::Color::white(1, 0.3));
  roundedRect(cr, r, r.height() / 2);
  cairo_fill(cr);
  const double knob = r.height() - 4;
  setColor(cr, ui::Color::white());
  cairo_rectangle(cr, control.isOn() ? r.maxX() - knob - 2 : r.x() + 2, r.y() + 2, knob, knob);
  cairo_fill(cr);
}

ui::Rect imageRect(ui::Size image, ui::Rect box, ui::ContentMode mode) {
  if (image.width <= 0 || image.height <= 0) return box;
  const double sx = box.width() / image.width;
  const double sy = box.height() / image.height;
  auto centred = [&](double w, double h) {
    return ui::Rect::make(box.midX() - w / 2, box.midY() - h / 2, w, h);
  };
  switch (mode) {
    case ui::ContentMode::scaleToFill:
      return box;
    case ui::ContentMode::scaleAspectFit:
      return centred(image.width * std::min(sx, sy), image.height * std::min(sx, sy));
    case ui::ContentMode::scaleAspectFill:
      return centred(image.width * std::max(sx, sy), image.height * std::max(sx, sy));
    case ui::ContentMode::center:
      return centred(image.width, image.height);
    case ui::ContentMode::top:
      return ui::Rect::make(box.midX() - image.width / 2, box.y(), image.width, image.height);
    case ui::ContentMode::bottom:
      return ui::Rect::make(box.midX() - image.width / 2, box.maxY() - image.height, image.width,
                            image.height);
    case ui::ContentMode::left:
      return ui::Rect::make(box.x(), box.midY() - image.height / 2, image.width, image.height);
    case ui::ContentMode::right:
      return ui::Rect::make(box.maxX() - image.width, box.midY() - image.height / 2, image.width,
                            image.height);
  }
  return box;
}

cairo_surface_t* surfaceFromBitmap(const ui::Bitmap& bitmap) {
  if (bitmap.bytesPerPixel != 4 || bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.data.size() < static_cast<std::size_t>(bitmap.bytesPerRow) * bitmap.height) {
    return nullptr;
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

void clearDisplayFlags(ui::View& view) {
  view.clearNeedsDisplay();
  for (const auto& sub : view.subviews()) clearDisplayFlags(*sub);
}

}  // namespace

ViewRenderer::ViewRenderer(RenderOptions options) : options_(options) {
  TextPainter::installMeasurer();
}

ViewRenderer::~ViewRenderer() = default;

Surface ViewRenderer::render(ui::View& view) {
  const ui::Rect b = view.bounds();
  Surface surface(static_cast<int>(std::ceil(b.width() * options_.scale)),
                  static_cast<int>(std::ceil(b.height() * options_.scale)));
  renderInto(surface, view);
  return surface;
}

void ViewRenderer::renderInto(Surface& surface, ui::View& view) {
  view.layoutIfNeeded();
  const double now = options_.time.value_or(foundation::MainLoop::main().now());

  // Images that went away take their pixels with them.
  std::erase_if(images_, [](const auto& entry) { return entry.second->owner.expired(); });

  cairo_t* cr = cairo_create(surface.handle());
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Hard edges everywhere: the app is pixel art.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, options_.scale, options_.scale);
  // The root is drawn at the surface's origin, whatever its frame says.
  cairo_translate(cr, -view.frame().x(), -view.frame().y());
  drawView(cr, view, now);
  cairo_destroy(cr);
  cairo_surface_flush(surface.handle());
  clearDisplayFlags(view);
}

void ViewRenderer::drawView(cairo_t* cr, ui::View& view, double now) {
  if (view.isHidden() || view.layer().hidden) return;
  const AnimatedState animated = animatedState(view.layer(), now);
  // The layer's opacity is the view's alpha.
  const double alpha = animated.opacity.value_or(view.layer().opacity);
  if (alpha <= 0.001) return;
  const ui::Rect f = view.frame();
  const ui::Rect b = view.bounds();

  cairo_save(cr);
  cairo_translate(cr, f.x(), f.y());
  ui::AffineTransform t = view.transform();
  if (animated.scale != 1)
    t = ui::AffineTransform::scale(animated.scale, animated.scale).concatenating(t);
  if (animated.rotation != 0) t = ui::AffineTransform::rotation(animated.rotation).concatenating(t);
  if (!t.isIdentity()) {
    // About the centre, as views transform.
    cairo_translate(cr, b.width() / 2, b.height() / 2);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
    cairo_translate(cr, -b.width() / 2, -b.height() / 2);
  }
  if (alpha < 1) cairo_push_group(cr);
  // From here on the view's own coordinates: the bounds origin is the scroll offset.
  cairo_translate(cr, -b.x(), -b.y());
  const ui::Layer& layer = view.layer();
  if (const auto background = view.backgroundColor(); background && background->a > 0) {
    roundedRect(cr, b, layer.cornerRadius);
    setColor(cr, *background);
    cairo_fill(cr);
  }
  cairo_save(cr);
  if (layer.masksToBounds) {
    roundedRect(cr, b, layer.cornerRadius);
    cairo_clip(cr);
  }
  for (const auto& sub : layer.sublayers()) drawLayer(cr, *sub);
  drawContent(cr, view, now);
  for (const auto& sub : view.subviews()) drawView(cr, *sub, now);
  cairo_restore(cr);
  strokeBorder(cr, layer, b);
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void ViewRenderer::drawContent(cairo_t* cr, ui::View& view, double now) {
  const ui::Rect b = view.bounds();
  if (auto* label = dynamic_cast<ui::Label*>(&view)) {
    const double size = label->effectivePointSize();
    label->drawText(b);
    TextPainter::shared().drawLabel(cr, *label, label->drawnTextRect(), size);
  } else if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) {
    drawImage(cr, imageView->image(), b, view.contentMode());
  } else if (auto* button = dynamic_cast<ui::Button*>(&view)) {
    drawImage(cr, button->backgroundImage(button->state()), b, ui::ContentMode::scaleToFill);
  } else if (auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(&view)) {
    drawSpinner(cr, *spinner, b, now);
  } else if (auto* pages = dynamic_cast<ui::PageControl*>(&view)) {
    drawPageDots(cr, *pages, b);
  } else if (auto* slider = dynamic_cast<ui::Slider*>(&view)) {
    drawSlider(cr, *slider, b);
  } else if (auto* toggle = dynamic_cast<ui::Switch*>(&view)) {
    drawSwitch(cr, *toggle, b);
  }
}

void ViewRenderer::drawImage(cairo_t* cr, const std::shared_ptr<const ui::Image>& image,
                             ui::Rect rect, ui::ContentMode mode) {
  if (!image || !image->bitmap()) return;
  auto& cached = images_[image.get()];
  if (!cached || cached->owner.lock() != image) {
    cached = std::make_unique<CachedImage>();
    cached->owner = image;
    cached->surface = surfaceFromBitmap(*image->bitmap());
  }
  if (!cached->surface) return;
  const ui::Rect dest = imageRect(image->size(), rect, mode);
  const int pw = image->bitmap()->width;
  const int ph = image->bitmap()->height;
  if (dest.isEmpty()) return;
  cairo_save(cr);
  cairo_translate(cr, dest.x(), dest.y());
  cairo_scale(cr, dest.width() / pw, dest.height() / ph);
  cairo_set_source_surface(cr, cached->surface, 0, 0);
  // Nearest neighbour: pixel art keeps its hard edges at any size.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool ViewRenderer::needsDisplay(const ui::View& view) {
  if (view.needsDisplay()) return true;
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [](const auto& sub) { return needsDisplay(*sub); });
}

bool ViewRenderer::isAnimating(const ui::View& view, double now) {
  if (view.isHidden()) return false;
  if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view);
      spinner && spinner->isAnimating()) {
    return true;
  }
  for (const auto& key : view.layer().animationKeys()) {
    if (auto a = view.layer().animation(key); a && !a->isFinished(now)) return true;
  }
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [now](const auto& sub) { return isAnimating(*sub, now); });
}

foundation::Status renderToPng(ui::View& view, const std::filesystem::path& file, double scale) {
  ViewRenderer renderer(RenderOptions{scale, std::nullopt});
  return renderer.render(view).writePng(file);
}

}  // namespace corvane::render
