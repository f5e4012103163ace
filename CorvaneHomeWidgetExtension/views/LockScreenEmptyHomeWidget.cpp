/*
 * Defines the empty widget. Its entry view draws an empty stack, and its configuration is built
 * like the home widgets' but lists no family.
 */
#include "CorvaneHomeWidgetExtension/views/LockScreenEmptyHomeWidget.h"

#include "CorvaneHomeWidgetExtension/views/NamedView.h"
#include "platform/widgets/Layouts.h"

namespace corvane::widget {

using widgets::View;

View CorvaneLockScreenEmptyHomeWidgetEntryView::body() const {
  return widgets::VStack({});
}

CorvaneLockScreenEmptyHomeWidgetEntryView::operator View() const {
  return namedView("CorvaneLockScreenEmptyHomeWidgetEntryView", *this);
}

HomeWidgetConfiguration CorvaneLockScreenEmptyHomeWidget::body() const {
  // The empty family list, rather than the home families, is what keeps this widget from being
  // offered.
  return homeEntryConfiguration<CorvaneLockScreenEmptyHomeWidgetEntryView>(kind).supportedFamilies(
      {});
}

}  // namespace corvane::widget
