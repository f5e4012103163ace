/*
 * Helpers shared by the lock-screen faces. A record text is read as a number (0 when unreadable),
 * then written as a whole number or gauge label, and a face gets a clear background chosen by OS
 * version.
 */
#include "CorvaneHomeWidgetExtension/lock/LockScreenFrame.h"

#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneShared/NumberText.h"
#include "platform/widgets/IntegerConversion.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Text.h"

namespace corvane::widget {

using widgets::Environment;
using widgets::View;

double lockScreenNumber(std::string_view text) {
  return PublicFunction::decimalNumberOrZero(text);
}

View integerLabel(double value) {
  // The key's translation is never handed to a printf format: only "%lld" is replaced.
  return widgets::Text::localized("%lld", widgets::saturatingTruncation(value));
}

std::string wholeDegrees(std::string_view text) {
  // When the number has no 64-bit integer the truncation is empty, and the stored text is returned
  // unchanged.
  const auto whole = widgets::checkedTruncation(lockScreenNumber(text));
  return whole ? shared::integerText(*whole) : std::string(text);
}

View clearWidgetBackground(const View& view) {
  return widgets::EnvironmentReader([view](const Environment& environment) {
    // Before 17.0 containerBackground is not used, so a clear view is laid behind the face
    // instead.
    if (environment.osVersion >= widgets::OSVersion{17, 0, 0}) {
      return view.containerBackground(ui::Color::clear());
    }
    return view.background(View(ui::Color::clear()), widgets::Alignment::center);
  });
}

}  // namespace corvane::widget
