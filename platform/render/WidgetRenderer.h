#pragma once

#include <filesystem>

#include "platform/base/Result.h"
#include "platform/render/Surface.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/LiveActivity.h"
#include "platform/widgets/TextMeasurer.h"
#include "platform/widgets/View.h"
#include "platform/widgets/ViewTree.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

// Draws widget view trees (platform/widgets) with cairo, apart from the app's ViewRenderer:
// a widget as the host shows it (its family's size, rounded corners, the content margins of
// the system version, the container background where the host shows it, and the rendering
// mode: full colour, accented or the lock screen's vibrant monochrome), any view at a size,
// and the presentations of a live activity. Text is measured and drawn with the pixel fonts of
// the font map (installed on first use), pictures are scaled without smoothing and land on
// whole pixels.
//
// `drawWidget` draws into any cairo context (a hosting view puts a widget into a screen); the
// render functions make a Surface of the size × scale. Main thread.
class WidgetRenderer {
 public:
  explicit WidgetRenderer(double scale = 1.0);

  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale; }

  // Whether `point` (in points, from the widget's top-left corner) lies inside the shape a
  // widget of `family` is drawn in (its rounded rectangle or circle), which clips it.
  static bool shapeContains(widgets::WidgetFamily family, ui::Point point);

  // The text measurer every widget layout of the process uses (pango, the font map's faces).
  static widgets::TextMeasurer& textMeasurer();

  // `view` resolved and laid out exactly as a renderer of `scale` draws it (pixel faces take
  // the size they snap to at that scale).
  static widgets::ViewTree layoutWidget(const widgets::View& view,
                                        const widgets::Environment& environment,
                                        double scale = 1.0);
  static widgets::Inspector inspect(const widgets::View& view,
                                    const widgets::Environment& environment, double scale = 1.0) {
    return widgets::Inspector(layoutWidget(view, environment, scale));
  }

  // A widget of the environment's family, at that family's size.
  Surface renderWidget(const widgets::View& view, const widgets::Environment& environment);
  // The same into `cr`, filling `rect` (user space of `cr`).
  void drawWidget(cairo_t* cr, const widgets::View& view, const widgets::Environment& environment,
                  ui::Rect rect);

  // `view` laid out in `size` and drawn as it is: no shape, margins or backgrounds.
  Surface renderView(const widgets::View& view, const widgets::Environment& environment,
                     ui::Size size);

  // The live activity's lock-screen card: `content` on the card's default backdrop.
  Surface renderActivityCard(const widgets::View& content, const widgets::Environment& environment);
  // One presentation of the Dynamic Island (expanded, compact or minimal) on its black island,
  // outlined in the keyline tint.
  Surface renderDynamicIsland(const widgets::DynamicIsland& island,
                              widgets::ActivityPresentation presentation,
                              const widgets::Environment& environment);

 private:
  double scale_;
};

// Lets hosting views (widgets::HostingContent) lay out with textMeasurer() and draw their
// trees as the widget painter does, into the pass of the app's renderer. Repeating it is
// harmless; the app's renderer does it when it is made.
void installWidgetHosting();

// Renders a widget and writes it as a PNG file.
foundation::Status writeWidgetPng(const widgets::View& view,
                                  const widgets::Environment& environment,
                                  const std::filesystem::path& file, double scale = 1.0);

}  // namespace corvane::render
