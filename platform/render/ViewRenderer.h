#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/foundation/Result.h"
#include "platform/render/Surface.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

struct RenderOptions {
  // Pixels per point; whole numbers keep pixel art crisp.
  double scale = 1.0;
  // The moment animations are shown at (seconds on the main loop's clock); nullopt: now.
  std::optional<double> time;
};

// Draws a view tree with cairo: background fills with rounded corners, borders, clipping,
// alpha, gradient sublayers, images scaled by nearest neighbour, label text (through
// TextPainter), scroll offsets, page-control dots, the activity spinner and the keyed layer
// animations (rotation, scale, opacity) at the given time.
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
  void setScale(double scale) { options_.scale = scale; }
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
  struct CachedImage;
  void drawView(cairo_t* cr, ui::View& view, double now);
  void drawContent(cairo_t* cr, ui::View& view, double now);
  void drawImage(cairo_t* cr, const std::shared_ptr<const ui::Image>& image, ui::Rect rect,
                 ui::ContentMode mode);

  RenderOptions options_;
  std::unordered_map<const ui::Image*, std::unique_ptr<CachedImage>> images_;
};

// Draws `view` and writes it as a PNG file at `scale` pixels per point.
foundation::Status renderToPng(ui::View& view, const std::filesystem::path& file,
                               double scale = 1.0);

}  // namespace corvane::render
