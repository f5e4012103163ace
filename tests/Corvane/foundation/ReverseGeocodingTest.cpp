/*
 * Tests ReverseGeocoding in two parts. fillLocationLabels turns the first placemark, an empty or
 * missing list, or an error into title and subtitle text and fonts. reverseGeocode sends one
 * request through the geocoder factory and fills the labels later on the event loop. The fixture
 * registers two font families and puts old text in both labels, so each case can show what was
 * replaced. Deferred answers reach the labels only when TestEnvironment::runUntilIdle runs the
 * queued work.
 */
#include "Corvane/foundation/ReverseGeocoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using location::FakeGeocoder;
using location::Placemark;
using system::DeviceModel;
using system::Model;

class ReverseGeocodingTest : public ::testing::Test {
 protected:
  // Both families are registered before any case, so the font choice in
  // fontsAreChosenFromTheOtherLabelsText can find "Zpix" and "Minecraft" by name.
  ReverseGeocodingTest() {
    ui::Font::registerFamily("Minecraft");
    ui::Font::registerFamily("Zpix");
    title->setText("Old title");
    subtitle->setText("Old subtitle");
  }
  // Fonts are the process's, kept across tests: take back the two this test installed.
  ~ReverseGeocodingTest() override { ui::Font::resetRegistryForTesting(); }

  // Queued callbacks from the fake geocoder run only when this environment is driven, as in
  // runUntilIdle below.
  testing::TestEnvironment env;
  // The labels are shared pointers because reverseGeocode takes them as such.
  // labelsGoneByTheAnswerAreLeftAlone drops one of them to check that the answer is then ignored.
  std::shared_ptr<ui::Label> title = ui::Label::make();
  std::shared_ptr<ui::Label> subtitle = ui::Label::make();
};

TEST_F(ReverseGeocodingTest, fillsTheLabelsFromTheFirstPlacemark) {
  struct Case {
    const char* name;
    std::optional<std::vector<Placemark>> placemarks;
    const char* title;
    const char* subtitle;
  };
  // The placemark fields are set in this order: name, street, locality, country. Expected title:
  // the locality, else the country, else "--". Expected subtitle: the name, else the street, else
  // the country, else "--". Only the first placemark counts, so the "Other" entry must never show.
  // An empty list and no list give the same not-found pair.
  const Case cases[] = {
      {"name and locality",
       std::vector<Placemark>{{"Tokyo Tower", "Shiba-koen", "Minato", "Japan"},
                              {"Other", "Other", "Other", "Other"}},
       "Minato", "Tokyo Tower"},
      {"name only: no earlier title stays",
       std::vector<Placemark>{{"Tokyo Tower", std::nullopt, std::nullopt, std::nullopt}}, "--",
       "Tokyo Tower"},
      {"street when there is no name",
       std::vector<Placemark>{{std::nullopt, "Main Street", "Springfield", std::nullopt}},
       "Springfield", "Main Street"},
      {"country when there is no locality, nor a name: no earlier subtitle stays",
       std::vector<Placemark>{{std::nullopt, std::nullopt, std::nullopt, "Japan"}}, "Japan",
       "Japan"},
      {"nothing at all", std::vector<Placemark>{{}}, "--", "--"},
      {"empty list", std::vector<Placemark>{}, ": (", "No Matching Addresses Found"},
      {"no list", std::nullopt, ": (", "No Matching Addresses Found"},
  };
  // Font fitting is switched off before each call. The expectation that it is on afterwards then
  // proves every branch, including the placeholder ones, turns it on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    title->setText("Old title");
    subtitle->setText("Old subtitle");
    title->setAdjustsFontSizeToFitWidth(false);
    // A fresh ReverseGeocoding per case, with no error, so only the placemark argument decides the
    // outcome.
    ReverseGeocoding::make()->fillLocationLabels(c.placemarks, std::nullopt, *title, *subtitle);
    EXPECT_EQ(title->text(), c.title);
    EXPECT_EQ(subtitle->text(), c.subtitle);
    EXPECT_TRUE(title->adjustsFontSizeToFitWidth());
  }
}

TEST_F(ReverseGeocodingTest, anErrorIsPrintedAndShown) {
  foundation::ConsoleCapture console;
  // An error wins over the placemarks: the "Ignored" entries must not reach the labels. The
  // error's message appears in parentheses in the single console line.
  ReverseGeocoding::make()->fillLocationLabels(
      std::vector<Placemark>{{"Ignored", {}, "Ignored", {}}},
      foundation::makeError(foundation::ErrorKind::Network, "offline"), *title, *subtitle);
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"Unable to Reverse Geocode Location (offline)"});
  EXPECT_EQ(title->text(), ": (");
  EXPECT_EQ(subtitle->text(), "Unable to Find Address for Location");
  EXPECT_TRUE(title->adjustsFontSizeToFitWidth());
}

// Each label's font follows the text that went into the other label.
TEST_F(ReverseGeocodingTest, fontsAreChosenFromTheOtherLabelsText) {
  struct Case {
    Model model;
    double chineseSize;
  };
  // The Chinese-font size depends on the device: 13 on the iPhone 13 and 26 on the iPad Air 5. The
  // Latin font keeps the label's own size.
  for (const Case c : {Case{Model::iPhone13, 13}, Case{Model::iPadAir5, 26}}) {
    SCOPED_TRACE(DeviceModel::name(c.model));
    DeviceModel::setCurrentForTesting(c.model);
    // Fonts are reset each round, so the subtitle's expected 15 can only come from the size set
    // here, not from the previous round.
    title->setFont(ui::Font::system(20));
    subtitle->setFont(ui::Font::system(15));
    ReverseGeocoding::make()->fillLocationLabels(
        std::vector<Placemark>{{"东京塔", std::nullopt, "Minato", std::nullopt}}, std::nullopt,
        *title, *subtitle);
    EXPECT_EQ(title->text(), "Minato");
    // The title text is Latin, but it gets the Chinese family because the subtitle holds Chinese
    // characters.
    EXPECT_EQ(title->font().familyName(), "Zpix");
    EXPECT_EQ(title->font().pointSize(), c.chineseSize);
    EXPECT_EQ(subtitle->text(), "东京塔");
    EXPECT_EQ(subtitle->font().familyName(), "Minecraft");
    EXPECT_EQ(subtitle->font().pointSize(), 15);
  }
  // And the other way round: a Chinese city puts the subtitle in the Chinese font at 24/12.
  DeviceModel::setCurrentForTesting(Model::iPhone13);
  // Here the locality is Chinese, so the subtitle takes "Zpix" at 12 on the phone while the title
  // stays in "Minecraft".
  ReverseGeocoding::make()->fillLocationLabels(
      std::vector<Placemark>{{"Tower", std::nullopt, "东京", std::nullopt}}, std::nullopt, *title,
      *subtitle);
  EXPECT_EQ(subtitle->font().familyName(), "Zpix");
  EXPECT_EQ(subtitle->font().pointSize(), 12);
  EXPECT_EQ(title->font().familyName(), "Minecraft");
}

// The factory counts how many geocoders are made. The preferred localization set here should be
// the language sent with the request.
TEST_F(ReverseGeocodingTest, lookupOutlivesItsOwnerAndFillsTheLabelsLater) {
  auto fake = std::make_shared<FakeGeocoder>();
  int made = 0;
  location::Geocoder::setFactory([&] {
    ++made;
    return fake;
  });
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");

  std::weak_ptr<ReverseGeocoding> watch;
  {
    auto lookup = ReverseGeocoding::make();
    lookup->lat = 35.6586;
    lookup->lng = 139.7454;
    // geocoder() is called before reverseGeocode, and made is still 1 afterwards, so the first
    // geocoder is kept and reused.
    EXPECT_EQ(lookup->geocoder(), fake);
    lookup->reverseGeocode(title, subtitle);
    EXPECT_EQ(made, 1);  // made once, kept
    watch = lookup;
  }
  // The owning pointer left scope, yet the object is alive: the pending request keeps it until its
  // answer arrives.
  EXPECT_FALSE(watch.expired());
  ASSERT_EQ(fake->requests().size(), 1u);
  EXPECT_EQ(fake->requests()[0].latitude, 35.6586);
  EXPECT_EQ(fake->requests()[0].longitude, 139.7454);
  EXPECT_EQ(fake->requests()[0].language, "zh-Hans");

  // The answer is only queued; the labels change once runUntilIdle delivers it.
  fake->succeed({{"Tokyo Tower", std::nullopt, "Minato", std::nullopt}});
  EXPECT_EQ(title->text(), "Old title");  // not inside the call
  env.runUntilIdle();
  EXPECT_EQ(title->text(), "Minato");
  EXPECT_EQ(subtitle->text(), "Tokyo Tower");
  // Once the answer is delivered, nothing holds the lookup any more.
  EXPECT_TRUE(watch.expired());
}

TEST_F(ReverseGeocodingTest, labelsGoneByTheAnswerAreLeftAlone) {
  auto fake = std::make_shared<FakeGeocoder>();
  location::Geocoder::setFactory([fake] { return fake; });
  ReverseGeocoding::make()->reverseGeocode(title, subtitle);
  // The subtitle is dropped before the answer. The test then expects neither a label change nor
  // the error line, so a missing label stops the whole delivery.
  subtitle.reset();
  fake->fail("late");
  // The capture starts after fail() but before delivery, so it sees anything the queued failure
  // would print.
  foundation::ConsoleCapture console;
  env.runUntilIdle();
  EXPECT_EQ(title->text(), "Old title");
  EXPECT_TRUE(console.lines().empty());
}

}  // namespace
}  // namespace corvane::app
