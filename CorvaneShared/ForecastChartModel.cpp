/*
 * Implements the shared chart rules as free functions with no shared state. Each call turns an
 * empty locale or zone into the current one and builds its own calendar or formatter.
 * nearestPointIndex and selectionAfterTap, which uses samePoint, together turn a tap into a
 * selection. The axis-label functions test a UTC calendar field before they format the date in the
 * display zone. The annotation geometry and the annotation texts are worked out separately from
 * the selected point.
 */
#include "CorvaneShared/ForecastChartModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CorvaneShared/NumberText.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/LocalizedNumber.h"
#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::shared {

namespace {

// An empty identifier stands for the device's current locale.
std::string localeOrCurrent(std::string_view locale) {
  return locale.empty() ? foundation::DateFormatter::currentLocaleIdentifier()
                        : std::string(locale);
}

// An empty identifier stands for the device's current time zone.
std::string zoneOrCurrent(std::string_view zone) {
  return zone.empty() ? foundation::TimeZoneInfo::currentIdentifier() : std::string(zone);
}

// The locale's calendar in UTC: where the hourly and even-day rules read their fields.
int utcComponent(foundation::CalendarUnit unit, double date, std::string_view locale) {
  // A new calendar is built on every call, and the fields are always read in UTC, so the hourly
  // and even-day tests never depend on the display zone.
  return foundation::Calendar(localeOrCurrent(locale), "UTC").component(unit, date);
}

std::string formatted(std::string_view skeleton, double date, std::string_view locale,
                      std::string_view zone) {
  // The skeleton is a template, so the formatter orders and localises the fields for the locale
  // instead of using a fixed pattern.
  return foundation::DateFormatter::withTemplate(skeleton, localeOrCurrent(locale),
                                                 zoneOrCurrent(zone))
      .string(date);
}

}  // namespace

TemperatureDomain temperatureDomain(TemperatureBounds bounds, double margin) {
  double lower = bounds.low - margin;
  double upper = bounds.high + margin;
  // Example: low 30, high 10 and margin 5 give 25 and 15, which are swapped to the domain [15,
  // 25].
  if (lower > upper) std::swap(lower, upper);
  return {lower, upper};
}

std::optional<std::size_t> nearestPointIndex(const std::vector<Forecast>& points,
                                             std::optional<double> date) {
  // A NaN date would make every distance NaN, no comparison would succeed and the first point
  // would win, so NaN is refused like a missing date.
  if (!date || std::isnan(*date)) return std::nullopt;
  std::optional<std::size_t> best;
  // This value is only read once `best` is set, because the first point always takes the lead.
  double bestDistance = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double distance = std::abs(points[i].date - *date);
    // Only a strictly nearer point replaces the best so far: ties go to the earlier one.
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

bool samePoint(const Forecast& a, const Forecast& b, PointMatching matching) {
  // byDate compares instants exactly. byId compares ids, and each reading gives new ids, so points
  // from two separate readings never match by id.
  return matching == PointMatching::byDate ? a.date == b.date : a.id == b.id;
}

std::optional<Forecast> selectionAfterTap(const std::optional<Forecast>& selected,
                                          const std::optional<Forecast>& found,
                                          PointMatching matching) {
  if (!selected && !found) return std::nullopt;
  // A second tap on the selected point clears it. Otherwise `found` is returned, which is nullopt
  // after a miss, so a tap that finds nothing also clears the selection.
  if (selected && found && samePoint(*selected, *found, matching)) return std::nullopt;
  return found;
}

std::optional<std::string> hourlyAxisLabel(double date, std::string_view locale,
                                           std::string_view zone) {
  if (!std::isfinite(date)) return std::nullopt;
  // Example: 14:00 UTC gives 14 % 6 = 2, so there is no mark; 12:00 UTC gives 0 and gets a label.
  if (utcComponent(foundation::CalendarUnit::hour, date, locale) % 6 != 0) return std::nullopt;
  return formatted("EEEjj", date, locale, zone);
}

std::optional<std::string> dailyAxisLabel(double date, bool evenDaysOnly, std::string_view locale,
                                          std::string_view zone) {
  if (!std::isfinite(date)) return std::nullopt;
  // Only the test uses UTC. A UTC day of 3 is skipped even when the local day shown would be even.
  if (evenDaysOnly && utcComponent(foundation::CalendarUnit::day, date, locale) % 2 != 0) {
    return std::nullopt;
  }
  return formatted("dd", date, locale, zone);
}

std::string temperatureAxisLabel(double value, std::string_view unit) {
  // saturatingInteger truncates toward zero, so -0.5 becomes 0 and is written without a sign.
  std::string label = integerText(saturatingInteger(value));
  label.append(unit);
  return label;
}

AnnotationGeometry annotationGeometry(std::optional<double> startX, std::optional<double> endX,
                                      double plotMinX, double plotMaxY, double width,
                                      bool rightToLeft) {
  AnnotationGeometry g;
  // Example: startX 100, endX 140 and plotMinX 20 give lineX 140; with right-to-left and width 400
  // this becomes 260.
  g.lineX = (startX.value_or(0) + endX.value_or(0)) / 2 + plotMinX;
  if (rightToLeft) g.lineX = width - g.lineX;
  g.lineHeight = plotMaxY;
  // The box's left edge when centred on the rule, using kAnnotationBoxWidth of 150.
  const double centred = g.lineX - kAnnotationBoxWidth / 2;
  g.boxOffset =
      std::isfinite(centred) ? std::max(0.0, std::min(width - kAnnotationBoxWidth, centred)) : 0.0;
  return g;
}

std::string annotationTimeText(double date, bool daily, std::string_view locale,
                               std::string_view zone) {
  // The same formatter helper is used with a date-only skeleton for days and an hour skeleton for
  // hours.
  return formatted(daily ? "yMMMd" : "MMMdj", date, locale, zone);
}

std::string annotationValueText(const Forecast& point, bool daily, std::string_view unit,
                                std::string_view locale) {
  // The locale is resolved once, so both ends of a day's range are written in the same locale.
  const std::string loc = localeOrCurrent(locale);
  std::string text = daily ? foundation::localizedDecimal(point.minTemp, loc) + " ~ " +
                                 foundation::localizedDecimal(point.maxTemp, loc)
                           : foundation::localizedDecimal(point.temp, loc);
  // A space always separates the value from the unit, as in "24 ~ 31 °".
  text += ' ';
  text.append(unit);
  return text;
}

}  // namespace corvane::shared
