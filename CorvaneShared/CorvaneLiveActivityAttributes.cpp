/*
 * Implements the content state's coding with two parallel tables, the key names and the member
 * pointers, both indexed by the CodingKeys value. Encoding, decoding, field access and hashing are
 * all loops over those same positions. An enumerator, its name and its member pointer must
 * therefore sit at the same index. Adding a field means extending the enum, kFieldCount and both
 * tables together. Decoding checks every key before it returns a state.
 */
#include "CorvaneShared/CorvaneLiveActivityAttributes.h"

#include <cstdint>

namespace corvane::shared {

namespace {

using ContentState = CorvaneLiveActivityAttributes::ContentState;
using CodingKeys = ContentState::CodingKeys;

// Position i is the JSON key of enum value i and of kFields[i]; the names equal the member names,
// which keeps the encoded keys equal to the field names.
constexpr std::array<std::string_view, ContentState::kFieldCount> kKeyNames = {
    "latitude",
    "longitude",
    "temperatureUint",
    "location",
    "temperature",
    "humidity",
    "rain",
    "temperatureRange",
    "wind",
    "aqi",
    "city",
    "icon",
    "iconSFSymbols",
    "feellike",
    "tempMax",
    "tempMin",
    "weatherPhrase",
    "uv",
    "rainPop",
};

// Member pointers in kKeyNames order, so this->*kFields[i] is the string stored under
// kKeyNames[i].
constexpr std::array<std::string ContentState::*, ContentState::kFieldCount> kFields = {
    &ContentState::latitude,
    &ContentState::longitude,
    &ContentState::temperatureUint,
    &ContentState::location,
    &ContentState::temperature,
    &ContentState::humidity,
    &ContentState::rain,
    &ContentState::temperatureRange,
    &ContentState::wind,
    &ContentState::aqi,
    &ContentState::city,
    &ContentState::icon,
    &ContentState::iconSFSymbols,
    &ContentState::feellike,
    &ContentState::tempMax,
    &ContentState::tempMin,
    &ContentState::weatherPhrase,
    &ContentState::uv,
    &ContentState::rainPop,
};

// The enumerators start at 0 and take no explicit values, so a key's underlying value is its table
// position.
std::size_t index(CodingKeys key) {
  return static_cast<std::size_t>(key);
}

}  // namespace

// Linear search over the 19 names with exact, case-sensitive matching: "tempMax" gives
// CodingKeys::tempMax, while "tempmax" gives nullopt.
std::optional<CodingKeys> ContentState::codingKey(std::string_view text) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == text) return static_cast<CodingKeys>(i);
  return std::nullopt;
}

std::optional<CodingKeys> ContentState::codingKey(int) {
  return std::nullopt;
}

std::string_view ContentState::keyName(CodingKeys key) {
  return kKeyNames[index(key)];
}

// Both overloads reach the member through the pointer table, so field(CodingKeys::city) is the
// city member itself.
const std::string& ContentState::field(CodingKeys key) const {
  return this->*kFields[index(key)];
}

std::string& ContentState::field(CodingKeys key) {
  return this->*kFields[index(key)];
}

// Each key is set once, in table order, with the member's text as its value.
json::Value ContentState::encode() const {
  json::Value object = json::Value::object();
  for (std::size_t i = 0; i < kFieldCount; ++i) object.set(kKeyNames[i], this->*kFields[i]);
  return object;
}

// A rendering failure is passed through unchanged as the Result's error.
foundation::Result<std::string> ContentState::encodeText() const {
  return encode().renderCompact();
}

foundation::Result<ContentState> ContentState::decode(const json::Value& value) {
  if (!value.isObject())
    return foundation::makeError(foundation::ErrorKind::Parse, "content state is not an object");
  ContentState state;
  // The first missing or non-string key returns its error, and the partly filled state is
  // discarded.
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!value.contains(kKeyNames[i]))
      return foundation::makeError(foundation::ErrorKind::Parse,
                                   "content state lacks key " + std::string(kKeyNames[i]));
    const json::Value field = value[kKeyNames[i]];
    if (!field.isString())
      return foundation::makeError(
          foundation::ErrorKind::Parse,
          "content state key " + std::string(kKeyNames[i]) + " is not a string");
    // The text goes into the member at the same table position as the key just checked.
    state.*kFields[i] = field.asText();
  }
  return state;
}

// Text that does not parse fails before any key is checked; parsed text goes through decode's
// checks.
foundation::Result<ContentState> ContentState::decodeText(std::string_view text) {
  auto parsed = json::tryParse(text);
  if (!parsed.ok())
    return foundation::makeError(foundation::ErrorKind::Parse, "content state is not JSON");
  return decode(*parsed);
}

std::size_t ContentState::hash() const {
  // 64-bit FNV-style combination of the field hashes; the order of the fields matters, so two
  // states with swapped texts hash differently.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // Each step xors in one field's std::hash and then multiplies, so the result depends on every
  // field and on their order.
  for (const auto member : kFields) {
    h ^= std::hash<std::string>{}(this->*member);
    h *= 0x100000001b3ULL;
  }
  return static_cast<std::size_t>(h);
}

}  // namespace corvane::shared
