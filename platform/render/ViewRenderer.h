#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/base/Result.h"
#include "platform/render/ImageCache.h"
#include "platform/render/Surface.h"
#include "platform/ui/View.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

class CairoPainter;

struct RenderOptions {
  // Pixels per point; whole numbers keep pixel art crisp.
  double scale = 1.0;
  // The moment animations are shown at (seconds on the main loop's clock); nullopt: now.
  std::optional<double> time;
};

// Draws a view tree with cairo. The renderer composes: background fills with rounded corners,
// borders, clipping, alpha, transforms, scroll offsets, sublayers and the keyed layer
// animations (rotation, scale, opacity) at the given time. What a view or a layer shows of its
// own (text, images, dots, a chart...) it draws itself through a ui::Painter (View::draw,
// Layer::drawContent), so a new kind of view needs nothing here.
//
// Drawing reads the tree; it only lays out views that asked for layout and clears their
// needs-display flags, so the next change schedules a new redraw. Keeps the pixels of the
// images it has drawn (held weakly by image). Main thread only.
class ViewRenderer {
 public:
  explicit ViewRenderer(RenderOptions options = {});
  ~ViewRenderer();
  ViewRenderer(const ViewRenderer&) = delete;
  ViewRenderer& operator=(const ViewRenderer&) = delete;

  const RenderOptions& options() const { return options_; }
  // Also the scale text is measured at from now on (TextPainter::setScale).
  void setScale(double scale);
  void setTime(std::optional<double> time) { options_.time = time; }

  // A new surface the size of `view`'s bounds (× scale) with the view drawn at its origin.
  Surface render(ui::View& view);
  // Draws `view` into `surface`, which is cleared first.
  void renderInto(Surface& surface, ui::View& view);

  // Whether something in the tree asked to be redrawn since the last render.
  static bool needsDisplay(const ui::View& view);
  // Whether something in the tree moves by itself at `now` (a spinning indicator or a layer
  // animation still running), so a window must keep drawing frames.
  static bool isAnimating(const ui::View& view, double now);

 private:
  void drawView(cairo_t* cr, CairoPainter& painter, ui::View& view);

  RenderOptions options_;
  ImageCache images_;
};

// Draws `view` and writes it as a PNG file at `scale` pixels per point.
foundation::Status renderToPng(ui::View& view, const std::filesystem::path& file,
                               double scale = 1.0);

}  // namespace corvane::render
