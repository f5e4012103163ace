/*
 * Each caption is a function-local static, so its lookup runs on the first call only; C++ runs
 * that initialization once even when first calls race on several threads.
 */
#include "Corvane/screens/Localization.h"

#include "Corvane/foundation/GlobalConfig.h"

namespace corvane::app {

const std::string& Localization::forecastsHours() {
  static const std::string text = GlobalConfig::localizedString("SwiftCharts_Forecasts_Hours");
  return text;
}

const std::string& Localization::forecastsDays() {
  static const std::string text = GlobalConfig::localizedString("SwiftCharts_Forecasts_Days");
  return text;
}

const std::string& Localization::forecastsTemperature() {
  static const std::string text =
      GlobalConfig::localizedString("SwiftCharts_Forecasts_Temperature");
  return text;
}

}  // namespace corvane::app
