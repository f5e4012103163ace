#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

namespace corvane::ui {

class Image;

// What views and layers draw themselves with. The renderer makes one painter per pass and
// hands it to View::draw and Layer::drawContent; a view or layer never keeps it.
//
// Coordinates are points. In View::draw the origin is the view's bounds origin (so the
// bounds rectangle is the view's own area), with the view's transform, alpha and the clips of
// its ancestors already applied. Everything is drawn as pixel art: hard edges, no
// anti-aliasing, images scaled by nearest neighbour. Main thread only.
class Painter {
 public:
  virtual ~Painter() = default;

  // The moment the pass shows, in seconds on the main loop's clock: drawings that move by
  // themselves (a turning spinner) read their state at this time.
  virtual double time() const = 0;

  // `rect` filled with `color`; a corner radius rounds the corners (at most half the shorter
  // side).
  virtual void fillRect(Rect rect, Color color, double cornerRadius = 0) = 0;
  // A border `width` points wide along the inside of `rect`.
  virtual void strokeRect(Rect rect, Color color, double width, double cornerRadius = 0) = 0;
  // `rect` filled with a linear gradient from `start` to `end` (points in the unit square of
  // `rect`, (0, 0) top-left). `locations` (0...1, one per colour) spread the colours evenly
  // when empty.
  virtual void fillLinearGradient(Rect rect, const std::vector<Color>& colors,
                                  const std::vector<double>& locations, Point start, Point end,
                                  double cornerRadius = 0) = 0;
  // The closed shape through `points`, filled (non-zero rule). Fewer than three points draw
  // nothing.
  virtual void fillPolygon(const std::vector<Point>& points, Color color) = 0;
  // A line through `points`, `width` points wide, with square ends.
  virtual void strokePolyline(const std::vector<Point>& points, Color color, double width) = 0;

  // `image` placed in `rect` by `mode`. A missing image or one without pixels draws nothing.
  virtual void drawImage(const std::shared_ptr<const Image>& image, Rect rect,
                         ContentMode mode) = 0;
  // `text` set in `rect` by `style`, vertically centred. A single line that may not be
  // truncated is placed by its alignment and clipped to the width of `rect`; other text wraps
  // at the width of `rect`.
  virtual void drawText(std::string_view text, Rect rect, const TextStyle& style) = 0;

  // The state below (origin and clip) is saved and restored in pairs.
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void translate(double dx, double dy) = 0;
  // Later drawing stays inside `rect` (rounded by the corner radius) until the next restore.
  virtual void clipToRect(Rect rect, double cornerRadius = 0) = 0;
};

}  // namespace corvane::ui
