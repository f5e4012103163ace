// Objects and intents archived by key and decoded back only into the classes a reader allows.

#include "platform/intents/KeyedCoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/intents/INIntent.h"
#include "platform/intents/INObject.h"
#include "platform/intents/INObjectResolutionResult.h"

namespace corvane::intents {
namespace {

// Minimal object subclass that only reports its own class name; the suite registers it before any
// test runs.
struct City : INObject {
  static constexpr std::string_view kClassName = "City";
  using INObject::INObject;
  std::string_view className() const override { return kClassName; }
};

struct Street : INObject {
  static constexpr std::string_view kClassName = "Street";
  using INObject::INObject;
  std::string_view className() const override { return kClassName; }
};

// A class that refuses secure coding: an archive naming it never decodes.
struct Loose : INObject {
  static constexpr std::string_view kClassName = "Loose";
  // The static flag and the virtual override both say false, and the first test expects archiving
  // a Loose to fail.
  static constexpr bool kSupportsSecureCoding = false;
  using INObject::INObject;
  std::string_view className() const override { return kClassName; }
  bool supportsSecureCoding() const override { return false; }
};

struct TripIntent : INIntent {
  static constexpr std::string_view kClassName = "TripIntent";
  TripIntent() = default;
  // The decoding constructor passes {"City"} as the classes this intent allows, so after decoding
  // only City-valued parameters remain, as the mixed case below checks.
  explicit TripIntent(const KeyedUnarchiver& coder) : INIntent(coder, {"City"}) {}
  std::string_view className() const override { return kClassName; }
};

struct Response : INIntentResponse {
  static constexpr std::string_view kClassName = "Response";
  using INIntentResponse::INIntentResponse;
  std::string_view className() const override { return kClassName; }
};

class KeyedCodingTest : public ::testing::Test {
 protected:
  // gtest runs this once for the whole suite, before its first test, so City, Street and Loose are
  // registered for every test that decodes them.
  static void SetUpTestSuite() {
    ClassRegistry::registerClass<City>();
    ClassRegistry::registerClass<Street>();
    ClassRegistry::registerClass<Loose>();
  }
};

TEST_F(KeyedCodingTest, objectsRoundTripWithTheirThreeValues) {
  // The three cases cover the three-argument constructor with a hint, the two-argument one, and a
  // null identifier with an empty display string.
  const City full("osaka-1", "Osaka", "oh-sah-kah");
  const City twoValues("Kyoto", "Kyoto");
  const City noIdentifier(std::nullopt, "");
  // Equality alone is not enough, so identifier and pronunciation hint are also compared one by
  // one after each round trip.
  for (const City* city : {&full, &twoValues, &noIdentifier}) {
    SCOPED_TRACE(city->displayString());
    auto archive = KeyedArchiver::archivedText(*city);
    ASSERT_TRUE(archive.ok());
    auto decoded = KeyedUnarchiver::unarchivedObject<City>(*archive);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, *city);
    EXPECT_EQ(decoded->identifier(), city->identifier());
    EXPECT_EQ(decoded->pronunciationHint(), city->pronunciationHint());
  }
  // An archive made from a City must not decode when the caller asks for a Street, even though the
  // two compare equal by value.
  auto asStreet = KeyedUnarchiver::unarchivedObject<Street>(*KeyedArchiver::archivedText(full));
  EXPECT_FALSE(asStreet.ok()) << "the root's class is checked";
  EXPECT_FALSE(KeyedArchiver::archivedText(Loose("x", "x")).ok());
  // Each of these must fail: empty text, an unclosed brace, an array instead of an object, an
  // object with no class entry, and a class entry that is a number.
  for (const char* damaged : {"", "{", "[]", "{\"identifier\":\"x\"}", "{\"$class\":7}"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject<City>(damaged).ok());
  }
}

// Equality and hash use only identifier, display string and hint, so a City and a Street with the
// same values compare equal and hash the same.
TEST_F(KeyedCodingTest, equalityIsTheThreeValuesWhateverTheClass) {
  const City a("Osaka", "Osaka");
  EXPECT_EQ(a, City("Osaka", "Osaka"));
  EXPECT_EQ(a, Street("Osaka", "Osaka"));
  EXPECT_EQ(a.hash(), Street("Osaka", "Osaka").hash());
  EXPECT_NE(a, City("Osaka", "Osaka", "hint"));
  EXPECT_NE(a, City(std::nullopt, "Osaka"));
  // A null identifier and an empty-string identifier count as different values and give different
  // hashes.
  EXPECT_NE(City(std::nullopt, "Osaka"), City("", "Osaka"));
  EXPECT_NE(City(std::nullopt, "Osaka").hash(), City("", "Osaka").hash());
}

TEST_F(KeyedCodingTest, intentParametersDecodeOnlyIntoAllowedSecureClasses) {
  TripIntent intent;
  intent.setParameterValue("to", std::make_shared<City>("Osaka", "Osaka"));
  auto decoded =
      KeyedUnarchiver::unarchivedObject<TripIntent>(*KeyedArchiver::archivedText(intent));
  ASSERT_TRUE(decoded.ok());
  auto to = std::dynamic_pointer_cast<const City>(decoded->parameterValue("to"));
  ASSERT_TRUE(to);
  EXPECT_EQ(to->displayString(), "Osaka");

  // A parameter archived as a class the intent does not allow, as an unknown class, or as one
  // without secure coding is left out; the rest of the intent still decodes.
  TripIntent mixed;
  mixed.setParameterValue("to", std::make_shared<City>("Kyoto", "Kyoto"));
  mixed.setParameterValue("street", std::make_shared<Street>("Main", "Main"));
  mixed.setParameterValue("loose", std::make_shared<Loose>("x", "x"));
  // A plain INObject is one more class outside the intent's allowed list.
  mixed.setParameterValue("plain", std::make_shared<INObject>("y", "y"));
  auto kept = KeyedUnarchiver::unarchivedObject<TripIntent>(*KeyedArchiver::archivedText(mixed));
  ASSERT_TRUE(kept.ok());
  // Of the four parameters set, only the City under "to" is kept after decoding.
  EXPECT_EQ(kept->parameterNames(), std::vector<std::string>{"to"});

  TripIntent none;
  auto empty = KeyedUnarchiver::unarchivedObject<TripIntent>(*KeyedArchiver::archivedText(none));
  ASSERT_TRUE(empty.ok());
  // Asking for a parameter that was never set gives nullptr rather than an error.
  EXPECT_EQ(empty->parameterValue("to"), nullptr);
  none.setParameterValue("to", std::make_shared<City>("Nara", "Nara"));
  // Setting a parameter to nullptr removes its name, so the list of names ends up empty.
  none.setParameterValue("to", nullptr);
  EXPECT_TRUE(none.parameterNames().empty());
}

TEST_F(KeyedCodingTest, responsesKeepTheirActivityAndResolutionsTheirObjects) {
  Response typed;
  typed.setUserActivity(UserActivity{"open-place"});
  auto decoded = KeyedUnarchiver::unarchivedObject<Response>(*KeyedArchiver::archivedText(typed));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->userActivity(), std::optional<UserActivity>(UserActivity{"open-place"}));

  auto osaka = std::make_shared<City>("Osaka", "Osaka");
  // A success result holds one object, while confirmationRequired with nullptr holds none.
  EXPECT_EQ(INObjectResolutionResult::success(osaka).objects().size(), 1u);
  EXPECT_TRUE(INObjectResolutionResult::confirmationRequired(nullptr).objects().empty());
  EXPECT_EQ(INObjectResolutionResult::disambiguation({osaka, osaka}).kind(),
            INObjectResolutionResult::Kind::disambiguation);
  // A collection built from two cities reports both through allItems.
  const INObjectCollection<City> options({City("A", "A"), City("B", "B")});
  EXPECT_EQ(options.allItems().size(), 2u);
}

}  // namespace
}  // namespace corvane::intents
