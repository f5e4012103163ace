/*
 * Checks the size of encrypted answers and turns decrypted texts into weather or air-quality
 * readings. Each reader first passes the text through boundedObject, which applies kDocumentLimits
 * before parsing and requires a JSON object. The parsed document then goes to the matching record
 * reader, and any error is passed back unchanged.
 */
#include "CorvaneShared/ServiceAnswer.h"

#include <string>

namespace corvane::shared {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

// A clear text within the bounds, parsed: a JSON object. `what` names the document in the
// refusal of anything else.
Result<json::Value> boundedObject(std::string_view clear, std::string_view what) {
  // The limits are checked before parsing, so a text past the size or depth bound is never parsed
  // at all.
  if (auto bounded = ServiceAnswer::kDocumentLimits.check(clear); !bounded) {
    return makeError(ErrorKind::Parse, "the answer is past a bound: " + bounded.error().message);
  }
  auto document = json::tryParse(clear);
  // Valid JSON that is an array or a scalar is refused here too, with the same message.
  if (!document.ok() || !document->isObject()) {
    return makeError(ErrorKind::Parse, "the answer is not " + std::string(what));
  }
  return std::move(*document);
}

}  // namespace

foundation::Status ServiceAnswer::checkSize(std::string_view answer) {
  // An answer of exactly kMaximumAnswerBytes (262144) still passes.
  if (answer.size() <= kMaximumAnswerBytes) return foundation::ok();
  return makeError(ErrorKind::Parse,
                   "the answer is larger than " + std::to_string(kMaximumAnswerBytes) + " bytes");
}

Result<ServiceAnswer::Weather> ServiceAnswer::weather(std::string_view clear, UnitSystem unit) {
  auto document = boundedObject(clear, "a weather document");
  if (!document.ok()) return document.error();
  auto record = readWeatherRecord(*document, unit);
  if (!record.ok()) return record.error();
  // The document is moved only after the record has been read from it, so the reader always sees
  // it whole.
  return Weather{std::move(*document), std::move(*record)};
}

Result<AirQualityReading> ServiceAnswer::firstAirQuality(std::string_view clear) {
  auto document = boundedObject(clear, "an air-quality document");
  if (!document.ok()) return document.error();
  return readFirstAirQuality(*document);
}

Result<AirQualityReading> ServiceAnswer::secondAirQuality(std::string_view clear) {
  auto document = boundedObject(clear, "an air-quality document");
  if (!document.ok()) return document.error();
  return readSecondAirQuality(*document);
}

}  // namespace corvane::shared
