#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/ResolvedNode.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

// Paints the nodes of a laid-out widget tree at their frames: texts through TextPainter,
// bundle pictures and symbols scaled without smoothing by a whole multiple onto whole pixels,
// colours and rounded rectangles, the accessory backdrop, gauges and charts (background, grid
// lines, marks inside the plot, ticks, labels, overlay; every edge hard, as pixel art has it).
// Painting never changes the tree. Main thread.
class WidgetPainter {
 public:
  // Which leaves a pass paints: all of them, or only those (not) marked widget-accentable.
  enum class Pass { all, plain, accent };

  explicit WidgetPainter(cairo_t* cr) : cr_(cr) {}

  void paint(const widgets::ResolvedNode& node, Pass pass = Pass::all);

 private:
  void paintPicture(const widgets::ResolvedNode& node);
  void paintGauge(const widgets::ResolvedNode& node);
  void paintShape(const widgets::ResolvedNode& node);
  void paintChart(const widgets::ResolvedNode& node, Pass pass);
  void paintMarks(const widgets::ResolvedNode& node);
  void paintAxisLines(const widgets::ResolvedNode& node, bool grid);
  ui::Rect snapped(ui::Rect rect) const;
  // The rectangle centred in `frame` where a picture of that many pixels is drawn at a whole
  // multiple of its size in device pixels.
  ui::Rect wholeMultipleIn(ui::Rect frame, int pixelWidth, int pixelHeight) const;

  cairo_t* cr_;
};

// Adds a rectangle with corners of `radius` to the path of `cr`.
void addRoundedRect(cairo_t* cr, ui::Rect rect, double radius);

// The font map's font for a widget font.
ui::Font uiFont(const widgets::Font& font);

}  // namespace corvane::render
