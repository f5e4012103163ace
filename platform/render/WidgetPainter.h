#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/ResolvedNode.h"

typedef struct _cairo cairo_t;

namespace corvane::render {

// Paints the nodes of a laid-out widget tree at their frames, each kind through its NodeType,
// which draws with what this painter offers: texts through TextPainter, bundle pictures and
// symbols scaled without smoothing (each of their pixels a whole number of points), colours and
// rounded rectangles, the accessory backdrop, gauges and charts (background, grid lines, marks
// inside the plot, ticks, labels, overlay; every edge hard, as pixel art has it).
// Painting never changes the tree. Main thread.
class WidgetPainter final : public widgets::NodePainter {
 public:
  // Which leaves a pass paints: all of them, or only those (not) marked widget-accentable.
  enum class Pass { all, plain, accent };

  explicit WidgetPainter(cairo_t* cr) : cr_(cr) {}

  void paint(const widgets::ResolvedNode& node, Pass pass = Pass::all);

  void paintChild(const widgets::ResolvedNode& node) override;
  void text(const widgets::ResolvedNode& node) override;
  void picture(const widgets::ResolvedNode& node, const std::shared_ptr<const ui::Image>& picture,
               bool templated) override;
  void fillRect(const widgets::ResolvedNode& node, ui::Color color) override;
  void fillRoundedRect(const widgets::ResolvedNode& node, ui::Color color, double radius) override;
  void accessoryBackdrop(const widgets::ResolvedNode& node) override;
  void gaugeTrack(const widgets::ResolvedNode& node) override;
  void chartPlot(const widgets::ResolvedNode& node) override;

 private:
  // Whether the current pass paints `node`'s own drawing, and it shows at all.
  bool paints(const widgets::ResolvedNode& node) const;
  // The node's frame on whole device pixels, when it has one worth filling.
  std::optional<ui::Rect> shapeFrame(const widgets::ResolvedNode& node) const;
  void paintMarks(const widgets::ResolvedNode& node);
  void paintAxisLines(const widgets::ResolvedNode& node, bool grid);
  ui::Rect snapped(ui::Rect rect) const;
  // The rectangle centred in `frame` where a picture of that many pixels is drawn: each of its
  // pixels the same whole number of points, the size nearest the frame's (at least one point a
  // pixel), so it keeps its size in points at every scale.
  ui::Rect onPointGrid(ui::Rect frame, int pixelWidth, int pixelHeight) const;

  cairo_t* cr_;
  Pass pass_ = Pass::all;
};

// Adds a rectangle with corners of `radius` to the path of `cr`.
void addRoundedRect(cairo_t* cr, ui::Rect rect, double radius);

// The font map's font for a widget font.
ui::Font uiFont(const widgets::Font& font);

}  // namespace corvane::render
