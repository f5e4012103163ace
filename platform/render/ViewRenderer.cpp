#include "platform/render/ViewRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/MainLoop.h"
#include "platform/render/CairoPainter.h"
#include "platform/render/TextPainter.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"

namespace corvane::render {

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

// A sublayer (e.g. a gradient added to a view) in its superlayer's coordinates.
void drawLayer(cairo_t* cr, CairoPainter& painter, const ui::Layer& layer) {
  if (layer.hidden || layer.opacity <= 0) return;
  const ui::Rect f = layer.frame;
  cairo_save(cr);
  if (layer.opacity < 1) cairo_push_group(cr);
  layer.drawContent(painter);
  cairo_save(cr);
  cairo_translate(cr, f.x(), f.y());
  if (layer.masksToBounds)
    painter.clipToRect(ui::Rect::make(0, 0, f.width(), f.height()), layer.cornerRadius);
  for (const auto& sub : layer.sublayers()) drawLayer(cr, painter, *sub);
  cairo_restore(cr);
  painter.strokeRect(f, layer.borderColor, layer.borderWidth, layer.cornerRadius);
  if (layer.opacity < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, layer.opacity);
  }
  cairo_restore(cr);
}

void clearDisplayFlags(ui::View& view) {
  view.clearNeedsDisplay();
  for (const auto& sub : view.subviews()) clearDisplayFlags(*sub);
}

}  // namespace

ViewRenderer::ViewRenderer(RenderOptions options) : options_(options) {
  TextPainter::installMeasurer();
  TextPainter::shared().setScale(options_.scale);
  installWidgetHosting();
}

ViewRenderer::~ViewRenderer() = default;

void ViewRenderer::setScale(double scale) {
  options_.scale = scale;
  TextPainter::shared().setScale(scale);
}

Surface ViewRenderer::render(ui::View& view) {
  const ui::Rect b = view.bounds();
  Surface surface(static_cast<int>(std::ceil(b.width() * options_.scale)),
                  static_cast<int>(std::ceil(b.height() * options_.scale)));
  renderInto(surface, view);
  return surface;
}

void ViewRenderer::renderInto(Surface& surface, ui::View& view) {
  // Text is measured for the scale it is drawn at: set it before anything is laid out.
  TextPainter::shared().setScale(options_.scale);
  view.layoutIfNeeded();
  const double now = options_.time.value_or(foundation::MainLoop::main().now());

  // Images that went away take their pixels with them.
  images_.prune();

  cairo_t* cr = cairo_create(surface.handle());
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Hard edges everywhere: the app is pixel art.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, options_.scale, options_.scale);
  // The root is drawn at the surface's origin, whatever its frame says.
  cairo_translate(cr, -view.frame().x(), -view.frame().y());
  CairoPainter painter(cr, images_, now);
  drawView(cr, painter, view);
  cairo_destroy(cr);
  cairo_surface_flush(surface.handle());
  clearDisplayFlags(view);
}

void ViewRenderer::drawView(cairo_t* cr, CairoPainter& painter, ui::View& view) {
  if (view.isHidden() || view.layer().hidden) return;
  const AnimatedState animated = animatedState(view.layer(), painter.time());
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
  const ui::Layer& layer = view.layer();
  if (alpha < 1) {
    // A group is as large as the clip. A view that masks to its bounds draws nothing beyond
    // them but the outer half of its border, so its group need not cover the whole window
    // (a translucent bar would otherwise cost a window-sized surface every frame). The margin
    // also takes in the pixel that rounding a fractional edge may add.
    if (layer.masksToBounds) {
      const double margin = layer.borderWidth + 1;
      cairo_rectangle(cr, -margin, -margin, b.width() + 2 * margin, b.height() + 2 * margin);
      cairo_clip(cr);
    }
    cairo_push_group(cr);
  }
  // From here on the view's own coordinates: the bounds origin is the scroll offset.
  cairo_translate(cr, -b.x(), -b.y());
  if (const auto background = view.backgroundColor(); background && background->a > 0) {
    painter.fillRect(b, *background, layer.cornerRadius);
  }
  cairo_save(cr);
  if (layer.masksToBounds) painter.clipToRect(b, layer.cornerRadius);
  for (const auto& sub : layer.sublayers()) drawLayer(cr, painter, *sub);
  // The view's own picture; it may move the origin or clip, within a state of its own.
  cairo_save(cr);
  view.draw(painter);
  cairo_restore(cr);
  for (const auto& sub : view.subviews()) drawView(cr, painter, *sub);
  cairo_restore(cr);
  painter.strokeRect(b, layer.borderColor, layer.borderWidth, layer.cornerRadius);
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

bool ViewRenderer::needsDisplay(const ui::View& view) {
  if (view.needsDisplay()) return true;
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [](const auto& sub) { return needsDisplay(*sub); });
}

bool ViewRenderer::isAnimating(const ui::View& view, double now) {
  if (view.isHidden()) return false;
  if (view.animatesContent()) return true;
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
