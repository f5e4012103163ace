#pragma once

#include "platform/widgets/View.h"

namespace corvane::widgets {

// A title with an icon, in the automatic label style: the icon, then the title, side by side
// and centred on each other.
class Label : public View {
 public:
  Label(View title, View icon);
};

// The system's backdrop for an accessory widget: a soft translucent disc in a circular widget
// (a rounded plate elsewhere) that fills the space it is offered, drawn in every rendering
// mode.
class AccessoryWidgetBackground : public View {
 public:
  AccessoryWidgetBackground();
};

}  // namespace corvane::widgets
