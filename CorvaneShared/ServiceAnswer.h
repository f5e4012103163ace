#pragma once

#include <cstddef>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::shared {

// What every deliverable takes from the service's weather and air-quality answers, and the
// bounds it keeps them to. The bounds lie far above any real answer: the local service's
// largest weather answer is 25.6 KB of Base64 (about 18 KB of JSON), the recorded sample
// document 41 KB of JSON whose longest text is 50 bytes, longest array 24 items and largest
// object 25 members. An answer past one of them is refused whole, before the work it would
// cost: the size of the answer before it is decrypted, the rest before it is parsed.
//
// A weather document is a JSON object holding the three products the screens and widgets read,
// each member of the type they read it as (a JSON number, a JSON string, an object, an array):
//   "conditionsshort"."observation": "wx_phrase", "wdir_cardinal" (texts); "rh", "uv_index",
//     "pressure_tend" (numbers); "metric" and "imperial", each with "temp", "min_temp",
//     "max_temp", "feels_like", "wspd", "precip_total" (numbers);
//   "fcsthourly24short"."forecasts": an array (empty or not) of objects with "fcst_valid",
//     "pop" (numbers), "fcst_valid_local", "phrase_32char" (texts), and "metric" and
//     "imperial", each with "temp" (a number);
//   "fcstdaily10short"."forecasts": an array of objects with "dow", "fcst_valid_local" (texts),
//     and "metric" and "imperial", each with "min_temp" and "max_temp" (numbers or null: the
//     service leaves a day's extremes out once they are past).
// Absent or null where a daily item may go without: "day" (gone once today's day part is
// over; when there, an object with the text "phrase_32char"), "sunrise", "sunset", "moonrise",
// "moonset" and "moon_phase" (texts). Other members are not looked at.
//
// An air-quality document is a JSON object within the bounds; its members are read as the
// readers of AirQualityAnswer.h read them (a missing one counts as 0).
//
// Pure; any thread. A refusal is ErrorKind::Parse with a message naming the bound or the
// member at fault by its path ("conditionsshort.observation.rh is not a number"); it never
// holds any text of the answer.
class ServiceAnswer {
 public:
  // The encrypted answer as it arrives: Base64 text.
  static constexpr std::size_t kMaximumAnswerBytes = 256 * 1024;
  // The decrypted document: its size, any one text (a string or a member name), nesting, and
  // the items of any one array or members of any one object.
  static constexpr foundation::JsonLimits kDocumentLimits{
      .maxBytes = 192 * 1024, .maxTextBytes = 1024, .maxDepth = 16, .maxListItems = 64};

  // Refuses an answer larger than kMaximumAnswerBytes, so that it is never decrypted.
  static foundation::Status checkSize(std::string_view answer);

  // The weather document a clear text holds (see above), or why it holds none.
  static foundation::Result<json::Value> weatherDocument(std::string_view clear);
  // The air-quality document a clear text holds, or why it holds none.
  static foundation::Result<json::Value> airQualityDocument(std::string_view clear);
};

}  // namespace corvane::shared
