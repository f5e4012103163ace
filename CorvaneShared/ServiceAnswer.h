#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "CorvaneShared/AirQualityAnswer.h"
#include "CorvaneShared/WeatherRecord.h"
#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::shared {

// What every deliverable takes from the service's weather and air-quality answers. The bounds
// protect memory and time, not the shape of a document: the size of the answer before it is
// decrypted, the size of the document after, and how deeply it nests. They lie far above any
// real answer (the local service's largest weather answer is 25.6 KB of Base64, about 18 KB of
// JSON). Inside them a document is read leniently (WeatherRecord.h): members nobody reads are
// never looked at, lists are read only as far as anyone shows them and texts are cut where
// they are read, so a long text or list anywhere in a document costs nothing more.
//
// An answer is refused only when nothing in it can be used: past a bound, not JSON, not a JSON
// object, or, for the weather, without current weather in the refresh's unit system
// (readWeatherRecord). Everything else is read by the rules: a member that is missing, null or
// of another kind reads as its empty form.
//
// Pure; any thread. A refusal is ErrorKind::Parse with a one-line message naming the bound or
// the member at fault ("the answer is larger than 262144 bytes"); it never holds any text of
// the answer.
class ServiceAnswer {
 public:
  // The encrypted answer as it arrives: Base64 text.
  static constexpr std::size_t kMaximumAnswerBytes = 256 * 1024;
  // The decrypted document: its size and its nesting. No bound on any one text or list.
  static constexpr foundation::JsonLimits kDocumentLimits{
      .maxBytes = 192 * 1024,
      .maxTextBytes = std::numeric_limits<std::size_t>::max(),
      .maxDepth = 16,
      .maxListItems = std::numeric_limits<std::size_t>::max()};

  // Refuses an answer larger than kMaximumAnswerBytes, so that it is never decrypted.
  static foundation::Status checkSize(std::string_view answer);

  // A weather answer taken: the parsed document, kept whole for whoever shows it whole, and
  // what the screens and widgets take from it.
  struct Weather {
    json::Value document;
    WeatherRecord record;
  };
  // The weather a clear text holds for a refresh in `unit`, or why it holds none.
  static foundation::Result<Weather> weather(std::string_view clear, UnitSystem unit);
  // The reading of the first or the second air-quality source a clear text holds, or why it
  // holds none.
  static foundation::Result<AirQualityReading> firstAirQuality(std::string_view clear);
  static foundation::Result<AirQualityReading> secondAirQuality(std::string_view clear);
};

}  // namespace corvane::shared
