#pragma once

#include <memory>

#include "platform/ui/Geometry.h"

namespace corvane::ui {

class View;
class ViewController;

// Where a popover shows: beside the source rectangle (in the source view's coordinates) of the
// source view, on the side with room, inside the window. A controller presented with the
// popover style has one; the presenting code sets the source before presenting. The popover is
// as large as the presented controller's preferred content size (a navigation controller's top
// screen's when it has none of its own), kept inside the window. The source view is held
// weakly. Main thread only.
class PopoverPresentationController {
 public:
  // Space kept between a popover and the window's edges, and between it and its source.
  static constexpr double kMargin = 10;
  static constexpr double kSourceGap = 12;
  // The size of a popover whose controller states none.
  static constexpr Size kDefaultContentSize{320, 480};

  std::weak_ptr<View> sourceView;
  Rect sourceRect;

  // The popover's frame in a window with `windowBounds` for content of `contentSize`: below
  // the source when it fits, else above it, else as near as the window allows; across,
  // centred on the source and moved inside the window. Without a source view it is centred.
  Rect frameInWindow(Rect windowBounds, Size contentSize) const;

  // The content size `controller` asks for, as described above.
  static Size contentSize(const ViewController& controller);
};

}  // namespace corvane::ui
