/*
 * Makes a default environment for one widget family, and gives the fixed default text colour.
 */
#include "platform/widgets/Environment.h"

namespace corvane::widgets {

Environment Environment::forFamily(WidgetFamily family) {
  Environment environment;
  environment.widgetFamily = family;
  return environment;
}

ui::Color primaryColor() {
  return ui::Color::rgba8(0xf2, 0xf4, 0xff);
}

}  // namespace corvane::widgets
