#include "CorvaneShared/ServiceAnswer.h"

#include <optional>
#include <string>

namespace corvane::shared {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

enum class Kind { object, array, text, number };

std::string_view kindName(Kind kind) {
  switch (kind) {
    case Kind::object:
      return "an object";
    case Kind::array:
      return "an array";
    case Kind::text:
      return "a text";
    case Kind::number:
      return "a number";
  }
  return "";
}

bool isKind(const json::Value& value, Kind kind) {
  switch (kind) {
    case Kind::object:
      return value.isObject();
    case Kind::array:
      return value.isArray();
    case Kind::text:
      return value.isString();
    case Kind::number:
      return value.isNumber();
  }
  return false;
}

// Walks a document's members, keeping the first one at fault. Once one is found, every
// later look gives null and changes nothing, so a caller may go on without testing.
class Shape {
 public:
  // The member `name` of `parent` (whose path is `path`), which must be of `kind`.
  json::Value required(const json::Value& parent, const std::string& path, const char* name,
                       Kind kind) {
    return member(parent, path, name, kind, /*optional=*/false);
  }
  // The same, but absent or null passes (and gives null).
  json::Value optional(const json::Value& parent, const std::string& path, const char* name,
                       Kind kind) {
    return member(parent, path, name, kind, /*optional=*/true);
  }
  // The "metric" and "imperial" objects of `parent`, each with the numbers `names`.
  void units(const json::Value& parent, const std::string& path,
             std::initializer_list<const char*> names, bool nullable = false) {
    for (const char* unit : {"metric", "imperial"}) {
      const json::Value values = required(parent, path, unit, Kind::object);
      for (const char* name : names) {
        member(values, path + "." + unit, name, Kind::number, nullable);
      }
    }
  }

  // `value`, named `named` in a fault, which must be of `kind` (absent or null passes when
  // `optional`).
  json::Value expect(const json::Value& value, const std::string& named, Kind kind, bool optional) {
    if (fault_) return {};
    if (value.isNull()) {
      if (!optional) fault_ = named + " is missing";
      return {};
    }
    if (!isKind(value, kind)) {
      fault_ = named + " is not " + std::string(kindName(kind));
      return {};
    }
    return value;
  }

  const std::optional<std::string>& fault() const { return fault_; }

 private:
  json::Value member(const json::Value& parent, const std::string& path, const char* name,
                     Kind kind, bool optional) {
    return expect(parent[name], path.empty() ? std::string(name) : path + "." + name, kind,
                  optional);
  }

  std::optional<std::string> fault_;
};

// A clear text within the bounds, parsed: a JSON object. `what` names the document in the
// refusal of anything else.
Result<json::Value> boundedObject(std::string_view clear, std::string_view what) {
  if (auto bounded = ServiceAnswer::kDocumentLimits.check(clear); !bounded) {
    return makeError(ErrorKind::Parse, "the answer is past a bound: " + bounded.error().message);
  }
  auto document = json::tryParse(clear);
  if (!document.ok() || !document->isObject()) {
    return makeError(ErrorKind::Parse, "the answer is not " + std::string(what));
  }
  return std::move(*document);
}

void checkObservation(Shape& shape, const json::Value& document) {
  const json::Value conditions = shape.required(document, "", "conditionsshort", Kind::object);
  const std::string path = "conditionsshort.observation";
  const json::Value observation =
      shape.required(conditions, "conditionsshort", "observation", Kind::object);
  for (const char* name : {"wx_phrase", "wdir_cardinal"}) {
    shape.required(observation, path, name, Kind::text);
  }
  for (const char* name : {"rh", "uv_index", "pressure_tend"}) {
    shape.required(observation, path, name, Kind::number);
  }
  shape.units(observation, path,
              {"temp", "min_temp", "max_temp", "feels_like", "wspd", "precip_total"});
}

// The "forecasts" array of `product`, each of its items handed to `item` with its path.
template <class CheckItem>
void checkForecasts(Shape& shape, const json::Value& document, const char* product,
                    CheckItem item) {
  const json::Value products = shape.required(document, "", product, Kind::object);
  const std::string path = std::string(product) + ".forecasts";
  const json::Value forecasts = shape.required(products, product, "forecasts", Kind::array);
  for (std::size_t i = 0; i < forecasts.size() && !shape.fault(); ++i) {
    const std::string itemPath = path + "[" + std::to_string(i) + "]";
    const json::Value forecast = shape.expect(forecasts[i], itemPath, Kind::object, false);
    if (forecast.isObject()) item(forecast, itemPath);
  }
}

}  // namespace

foundation::Status ServiceAnswer::checkSize(std::string_view answer) {
  if (answer.size() <= kMaximumAnswerBytes) return foundation::ok();
  return makeError(ErrorKind::Parse,
                   "the answer is larger than " + std::to_string(kMaximumAnswerBytes) + " bytes");
}

Result<json::Value> ServiceAnswer::weatherDocument(std::string_view clear) {
  auto document = boundedObject(clear, "a weather document");
  if (!document.ok()) return document;
  Shape shape;
  checkObservation(shape, *document);
  checkForecasts(shape, *document, "fcsthourly24short",
                 [&](const json::Value& hour, const std::string& path) {
                   for (const char* name : {"fcst_valid", "pop"}) {
                     shape.required(hour, path, name, Kind::number);
                   }
                   for (const char* name : {"fcst_valid_local", "phrase_32char"}) {
                     shape.required(hour, path, name, Kind::text);
                   }
                   shape.units(hour, path, {"temp"});
                 });
  checkForecasts(
      shape, *document, "fcstdaily10short", [&](const json::Value& day, const std::string& path) {
        for (const char* name : {"dow", "fcst_valid_local"}) {
          shape.required(day, path, name, Kind::text);
        }
        shape.units(day, path, {"min_temp", "max_temp"}, /*nullable=*/true);
        const json::Value part = shape.optional(day, path, "day", Kind::object);
        if (part.isObject()) {
          shape.required(part, path + ".day", "phrase_32char", Kind::text);
        }
        for (const char* name : {"sunrise", "sunset", "moonrise", "moonset", "moon_phase"}) {
          shape.optional(day, path, name, Kind::text);
        }
      });
  if (shape.fault()) {
    return makeError(ErrorKind::Parse, "not a weather document: " + *shape.fault());
  }
  return document;
}

Result<json::Value> ServiceAnswer::airQualityDocument(std::string_view clear) {
  return boundedObject(clear, "an air-quality document");
}

}  // namespace corvane::shared
