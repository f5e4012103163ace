// The widgets' configuration intent: its place, its archive between processes, its response
// codes and the place's resolution.

#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/intents/KeyedCoding.h"

namespace corvane::widget {
namespace {

using intents::KeyedArchiver;
using intents::KeyedUnarchiver;

// A new intent has no place, even after an archive round trip; each place, including one without
// an identifier and one built with a third argument, comes back equal with the same identifier and
// display string.
TEST(ConfigurationIntentTest, aPlaceRoundTripsThroughTheArchiveAndANewIntentHasNone) {
  const DynamicConfigurationIntent fresh;
  EXPECT_EQ(fresh.place(), nullptr);
  EXPECT_EQ(
      DynamicConfigurationIntent::unarchive(DynamicConfigurationIntent::archive(fresh)).place(),
      nullptr);

  for (const Place& place : {Place("Osaka", "Osaka"), Place("大阪", "大阪", "oosaka"),
                             Place(std::nullopt, "Somewhere")}) {
    SCOPED_TRACE(place.displayString());
    DynamicConfigurationIntent intent;
    intent.setPlace(std::make_shared<Place>(place));
    const std::string archived = DynamicConfigurationIntent::archive(intent);
    const auto back = DynamicConfigurationIntent::unarchive(archived).place();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, place);
    EXPECT_EQ(back->identifier(), place.identifier());
    EXPECT_EQ(back->displayString(), place.displayString());
  }
}

TEST(ConfigurationIntentTest, emptyOrDamagedArchivesGiveAFreshIntent) {
  DynamicConfigurationIntent intent;
  intent.setPlace(std::make_shared<Place>("Osaka", "Osaka"));
  std::string archived = DynamicConfigurationIntent::archive(intent);
  // A place archived under another class name is refused by secure decoding.
  std::string disguised = archived;
  // Replaces the quoted class name, 7 characters with its quotes, so the archive names a class the
  // decoder refuses.
  disguised.replace(disguised.find("\"Place\""), 7, "\"Loose\"");
  for (const std::string& text :
       {std::string(), std::string("garbage"), std::string("{}"), archived.substr(0, 20), disguised,
        std::string(R"({"$class":"OtherIntent"})")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DynamicConfigurationIntent::unarchive(text).place(), nullptr);
  }
  // The host's coding is the intent's own.
  using Coding = widgets::IntentCoding<DynamicConfigurationIntent>;
  // The host's coding template must produce the same text as the intent's own archive.
  EXPECT_EQ(Coding::archive(intent), archived);
  EXPECT_EQ(Coding::unarchive(archived).place()->identifier(), "Osaka");
}

TEST(ConfigurationIntentTest, responseCodesAreZeroToSixAndStartAtZero) {
  // Raws from -1 to 7 straddle the valid range: only 0 through 6 map to a code, and each maps back
  // to its raw value.
  for (int raw = -1; raw <= 7; ++raw) {
    SCOPED_TRACE(raw);
    const auto code = responseCodeFromRawValue(raw);
    ASSERT_EQ(code.has_value(), raw >= 0 && raw <= 6);
    if (code) {
      EXPECT_EQ(rawValue(*code), raw);
    }
  }
  const DynamicConfigurationIntentResponse made;
  EXPECT_EQ(rawValue(made.code()), 0);
  DynamicConfigurationIntentResponse set(DynamicConfigurationIntentResponseCode::failure,
                                         intents::UserActivity{"show-place"});
  // The response is built with the failure code and a user activity; after decoding only the
  // activity is kept.
  auto decoded = KeyedUnarchiver::unarchivedObject<DynamicConfigurationIntentResponse>(
      KeyedArchiver::archivedText(set).value());
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(rawValue(decoded->code()), 0) << "a decoded response starts again at 0";
  EXPECT_EQ(decoded->userActivity()->activityType, "show-place");
}

// True when T has a static success() accepting any INObject pointer, so overload sets can be
// checked at compile time.
template <class T>
concept TakesAnyObject = requires(std::shared_ptr<const intents::INObject> object) {
  T::success(object);
};

TEST(ConfigurationIntentTest, placesResolveOnlyAsPlaces) {
  // The place result has no success overload for a general INObject, while the base result type
  // still has one.
  static_assert(!TakesAnyObject<PlaceResolutionResult>, "the general forms are withdrawn");
  static_assert(TakesAnyObject<intents::INObjectResolutionResult>);
  const Place osaka("Osaka", "Osaka");
  const auto success = PlaceResolutionResult::success(osaka);
  EXPECT_EQ(success.kind(), intents::INObjectResolutionResult::Kind::success);
  EXPECT_EQ(*success.objects().at(0), osaka);
  EXPECT_EQ(
      PlaceResolutionResult::disambiguation({osaka, Place("Kyoto", "Kyoto")}).objects().size(), 2u);
  // Asking confirmation with no place gives an empty object list.
  EXPECT_TRUE(PlaceResolutionResult::confirmationRequired(std::nullopt).objects().empty());
}

// A handler that gives only what it must.
class OptionsOnly : public DynamicConfigurationIntentHandling {
 public:
  // Offers a single place and no error, the one method this handler overrides.
  void providePlaceOptionsCollection(const DynamicConfigurationIntent&,
                                     OptionsCompletion completion) override {
    completion(PlaceCollection({Place("Osaka", "Osaka")}), std::nullopt);
  }
};

TEST(ConfigurationIntentTest, aHandlerNeedsOnlyThePlaceOptions) {
  OptionsOnly handler;
  std::optional<std::size_t> offered;
  handler.providePlaceOptionsCollection(
      {}, [&](auto places, auto) { offered = places ? places->allItems().size() : 0; });
  EXPECT_EQ(offered, 1u);
  // Methods left alone keep their defaults: no default place, and handle answers with the success
  // code.
  EXPECT_EQ(handler.defaultPlace({}), std::nullopt);
  std::optional<int> handled;
  handler.handle({}, [&](DynamicConfigurationIntentResponse response) {
    handled = rawValue(response.code());
  });
  EXPECT_EQ(handled, rawValue(DynamicConfigurationIntentResponseCode::success));
}

}  // namespace
}  // namespace corvane::widget
