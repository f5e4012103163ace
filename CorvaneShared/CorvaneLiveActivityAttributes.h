#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::shared {

// The live activity's type: the app starts and updates it, the widget extension draws it.
// The attributes themselves hold nothing; everything lives in the content state, whose
// encoded form (one JSON object of 19 strings, keys equal to the field names) is the
// contract between the two deliverables. Both build this one definition. Plain values,
// usable on any thread.
struct CorvaneLiveActivityAttributes {
  struct ContentState {
    // The coding keys, in field order. There are no integer keys.
    enum class CodingKeys {
      latitude,
      longitude,
      temperatureUint,
      location,
      temperature,
      humidity,
      rain,
      temperatureRange,
      wind,
      aqi,
      city,
      icon,
      iconSFSymbols,
      feellike,
      tempMax,
      tempMin,
      weatherPhrase,
      uv,
      rainPop,
    };
    static constexpr std::size_t kFieldCount = 19;

    std::string latitude;
    std::string longitude;
    std::string temperatureUint;
    std::string location;
    std::string temperature;
    std::string humidity;
    std::string rain;
    std::string temperatureRange;
    std::string wind;
    std::string aqi;
    std::string city;
    std::string icon;
    std::string iconSFSymbols;
    std::string feellike;
    std::string tempMax;
    std::string tempMin;
    std::string weatherPhrase;
    std::string uv;
    std::string rainPop;

    // The key named exactly `text`; nullopt for anything else.
    static std::optional<CodingKeys> codingKey(std::string_view text);
    // Integer keys do not exist: always nullopt.
    static std::optional<CodingKeys> codingKey(int intValue);
    static std::string_view keyName(CodingKeys key);

    const std::string& field(CodingKeys key) const;
    std::string& field(CodingKeys key);

    // An object with the 19 strings under their keys, in field order.
    json::Value encode() const;
    // The encoded object as compact JSON text; fails when a field is not valid UTF-8.
    foundation::Result<std::string> encodeText() const;
    // Reads the 19 keys in field order. A missing key or a value that is not a string fails
    // (Parse error naming the key) and builds nothing; unknown keys are ignored.
    static foundation::Result<ContentState> decode(const json::Value& object);
    static foundation::Result<ContentState> decodeText(std::string_view text);

    // Compares the fields in order, stopping at the first difference.
    bool operator==(const ContentState&) const = default;
    // Feeds the 19 strings into the hash in field order.
    std::size_t hash() const;
  };

  // Encodes as an empty object; decoding reads nothing and always succeeds.
  json::Value encode() const { return json::Value::object(); }
  static CorvaneLiveActivityAttributes decode(const json::Value&) { return {}; }
  bool operator==(const CorvaneLiveActivityAttributes&) const = default;
};

}  // namespace corvane::shared

template <>
struct std::hash<corvane::shared::CorvaneLiveActivityAttributes::ContentState> {
  std::size_t operator()(
      const corvane::shared::CorvaneLiveActivityAttributes::ContentState& state) const {
    return state.hash();
  }
};
