/*
 * Holds one process-wide preparation callback in a function-local static. prepare calls it only
 * when one is set, and setPreparation replaces it.
 */
#include "Corvane/shell/ChartDataReceiver.h"

#include <utility>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::app {

namespace {

ChartDataReceiver::Preparation& preparation() {
  static ChartDataReceiver::Preparation installed;
  return installed;
}

// Registered during static initialization. The reset assigns an empty function, which turns
// prepare back into a no-op.
[[maybe_unused]] const bool kChartPreparationResetRegistered =
    foundation::SingletonRegistry::add("ChartDataReceiver", [] { preparation() = {}; });

}  // namespace

void ChartDataReceiver::prepare(const json::Value& forecastsAllData, const std::string& city) {
  if (preparation()) preparation()(forecastsAllData, city);
}

void ChartDataReceiver::setPreparation(Preparation installed) {
  preparation() = std::move(installed);
}

}  // namespace corvane::app
