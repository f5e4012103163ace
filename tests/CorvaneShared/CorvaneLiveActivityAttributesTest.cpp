/*
 * Checks the JSON form of the live activity's content state. Its nineteen string fields encode
 * under fixed key names in field order. They decode back to an equal value with an equal hash, and
 * decoding refuses a document that lacks a key or holds a non-string. The tests walk the fields by
 * casting each index below kFieldCount to CodingKeys, so the enum's order is the order that
 * field() and keyName() follow. The attributes themselves carry no data and encode as an empty
 * object.
 */
#include "CorvaneShared/CorvaneLiveActivityAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane::shared {
namespace {

using ContentState = CorvaneLiveActivityAttributes::ContentState;
using CodingKeys = ContentState::CodingKeys;

// Gives every field its own text, "v<i>-<key name>": field 7 becomes "v7-temperatureRange". A
// value moved to the wrong field, or swapped with another, then shows up as a difference.
ContentState sampleState() {
  ContentState s;
  for (std::size_t i = 0; i < ContentState::kFieldCount; ++i) {
    const auto key = static_cast<CodingKeys>(i);
    s.field(key) = "v" + std::to_string(i) + "-" + std::string(ContentState::keyName(key));
  }
  // Non-ASCII text checks that UTF-8 passes through encoding and decoding unchanged.
  s.location = "北京 Beijing";
  return s;
}

TEST(CorvaneLiveActivityAttributesTest, encodesTheNineteenKeysInFieldOrder) {
  const char* expected[] = {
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
  ContentState state = sampleState();
  state.temperatureRange = "24~31";
  const json::Value encoded = state.encode();
  // The whole list is compared, so a key that is renamed, dropped, added or moved fails this test.
  ASSERT_EQ(encoded.keys(), std::vector<std::string>(std::begin(expected), std::end(expected)));
  for (const auto& key : encoded.keys()) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(encoded[key].isString());
  }
  EXPECT_EQ(encoded["temperatureRange"].asText(), "24~31");
  EXPECT_EQ(encoded["location"].asText(), "北京 Beijing");
}

TEST(CorvaneLiveActivityAttributesTest, roundTripGivesAnEqualValueWithAnEqualHash) {
  const ContentState state = sampleState();
  auto text = state.encodeText();
  ASSERT_TRUE(text.ok());
  auto decoded = ContentState::decodeText(*text);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // Equal values must give equal hashes for ContentState to serve as a key in std::unordered
  // containers.
  EXPECT_EQ(*decoded, state);
  EXPECT_EQ(std::hash<ContentState>{}(*decoded), std::hash<ContentState>{}(state));
}

TEST(CorvaneLiveActivityAttributesTest, everyFieldTakesPartInEqualityAndHash) {
  const ContentState base = sampleState();
  for (std::size_t i = 0; i < ContentState::kFieldCount; ++i) {
    const auto key = static_cast<CodingKeys>(i);
    SCOPED_TRACE(ContentState::keyName(key));
    ContentState changed = base;
    // Appending "x" changes just one field, and both equality and the hash must notice it, so each
    // of the nineteen fields takes part in both.
    changed.field(key) += "x";
    EXPECT_NE(changed, base);
    EXPECT_NE(changed.hash(), base.hash());
  }
  // Order matters to the hash: the same texts in swapped fields are a different state.
  ContentState swapped = base;
  std::swap(swapped.tempMax, swapped.tempMin);
  EXPECT_NE(swapped.hash(), base.hash());
}

TEST(CorvaneLiveActivityAttributesTest, decodeFailures) {
  struct Case {
    const char* name;
    std::function<void(json::Value&)> edit;
    bool ok;
  };
  const Case cases[] = {
      {"missing iconSFSymbols", [](auto& j) { j.remove("iconSFSymbols"); }, false},
      {"number for a string", [](auto& j) { j.set("temperature", 30); }, false},
      {"null for a string", [](auto& j) { j.set("rainPop", nullptr); }, false},
      {"extra key", [](auto& j) { j.set("pressure", 1013); }, true},
      {"not an object", [](auto& j) { j = json::Value::array(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto json = sampleState().encode();
    c.edit(json);
    // Only the extra-key case decodes. The unknown key is ignored, and the result equals the
    // untouched sample.
    auto decoded = ContentState::decode(json);
    EXPECT_EQ(decoded.ok(), c.ok);
    if (decoded.ok()) {
      EXPECT_EQ(*decoded, sampleState());
    }
  }
  EXPECT_FALSE(ContentState::decodeText("{not json").ok());
}

TEST(CorvaneLiveActivityAttributesTest, codingKeyLookup) {
  EXPECT_EQ(ContentState::codingKey("temperatureRange"), CodingKeys::temperatureRange);
  // 7 is temperatureRange's position in the first test's key list. Name lookup is exact and
  // case-sensitive, and an integer finds nothing, not even 7.
  EXPECT_EQ(static_cast<int>(*ContentState::codingKey("temperatureRange")), 7);
  EXPECT_EQ(ContentState::codingKey("rainPop"), CodingKeys::rainPop);
  EXPECT_EQ(ContentState::codingKey("temperatureRang"), std::nullopt);
  EXPECT_EQ(ContentState::codingKey("TemperatureRange"), std::nullopt);
  EXPECT_EQ(ContentState::codingKey(""), std::nullopt);
  EXPECT_EQ(ContentState::codingKey(7), std::nullopt);
}

TEST(CorvaneLiveActivityAttributesTest, attributesEncodeAsAnEmptyObject) {
  CorvaneLiveActivityAttributes attributes;
  EXPECT_EQ(*attributes.encode().renderCompact(), "{}");
  // Any object decodes to the default attributes, whatever keys it holds.
  EXPECT_EQ(CorvaneLiveActivityAttributes::decode(json::parse("{\"x\":1}")), attributes);
}

}  // namespace
}  // namespace corvane::shared
