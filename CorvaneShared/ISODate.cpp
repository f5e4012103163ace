/*
 * Hands service date-time parsing to the platform's ISO 8601 reader.
 */
#include "CorvaneShared/ISODate.h"

#include "platform/foundation/DateFormatter.h"

namespace corvane::shared {

std::optional<double> parseISODate(std::string_view text) {
  return foundation::parseISO8601(text);
}

}  // namespace corvane::shared
