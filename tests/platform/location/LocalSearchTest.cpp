/*
 * Tests PlaceIndexSearch over a fixture index, LocalSearch::make with its factory,
 * FakeLocalSearch, and how MapItem pairs with Placemark. A search begun with start answers exactly
 * once, on a later main-loop turn, with either a response or an error; the response holds map
 * items and a bounding region. cancel drops the answer. make uses the installed factory if there
 * is one, and otherwise searches the bundled index in the preferred localization.
 */
#include "platform/location/LocalSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "tests/platform/location/PlaceFixture.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::location {
namespace {

struct SearchAnswer {
  std::optional<LocalSearchResponse> response;
  std::optional<foundation::Error> error;
};

class LocalSearchTest : public ::testing::Test {
 protected:
  // The factory and the localization override are both process-wide, so each test resets them to
  // keep them out of the next.
  void TearDown() override {
    LocalSearch::setFactory(nullptr);
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
  }
  // Starts a search over the fixture and returns where its answer will land.
  std::shared_ptr<std::vector<SearchAnswer>> run(LocalSearchRequest request,
                                                 std::string language = "en") {
    // The completion captures a shared vector, so answers land there even though nobody keeps the
    // search object.
    auto answers = std::make_shared<std::vector<SearchAnswer>>();
    PlaceIndexSearch::create(std::move(request), std::move(language),
                             PlaceIndex::fromText(fixtures::kPlaceFixture))
        ->start([answers](auto response, auto error) {
          answers->push_back({std::move(response), std::move(error)});
        });
    return answers;
  }
  testing::TestEnvironment env;
};

TEST_F(LocalSearchTest, answersOnceOnALaterTurnEvenWhenNobodyKeepsTheSearch) {
  // The region is a centre and a span in degrees around Tokyo, and Nishi-Tokyo matches the query
  // too.
  auto answers = run({"tokyo", CoordinateRegion{{35.68, 139.69}, {2, 2}}});
  EXPECT_TRUE(answers->empty());
  env.runUntilIdle();
  ASSERT_EQ(answers->size(), 1u);
  ASSERT_TRUE((*answers)[0].response);
  EXPECT_FALSE((*answers)[0].error);
  const auto& items = (*answers)[0].response->mapItems;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name(), "Tokyo");
  EXPECT_EQ(items[1].name(), "Nishi-Tokyo");
  EXPECT_EQ(items[1].placemark().locality, "Nishi-Tokyo");  // a city of its own
  EXPECT_EQ(items[1].placemark().administrativeArea, "Tokyo");
  const auto& box = (*answers)[0].response->boundingRegion;
  // The bounding region boxes both results: its centre latitude is the midpoint of their
  // latitudes, and its longitude span is their difference.
  EXPECT_NEAR(box.center.latitude, (35.6895 + 35.7253) / 2, 1e-4);
  EXPECT_NEAR(box.span.longitudeDelta, 139.6917 - 139.5380, 1e-4);
}

TEST_F(LocalSearchTest, failsWithNoResponseWhenNothingInTheRegionMatchesOrTheQueryIsEmpty) {
  struct Case {
    const char* what;
    LocalSearchRequest request;
    foundation::ErrorKind kind;
  };
  // A region that excludes every match, or a name missing from the index, gives NotFound. An empty
  // or absent query gives InvalidInput.
  const Case cases[] = {
      {"outside the region",
       {"tokyo", CoordinateRegion{{48.85, 2.35}, {2, 2}}},
       foundation::ErrorKind::NotFound},
      {"no such place", {"atlantis", std::nullopt}, foundation::ErrorKind::NotFound},
      {"empty", {"", std::nullopt}, foundation::ErrorKind::InvalidInput},
      {"no query", {std::nullopt, std::nullopt}, foundation::ErrorKind::InvalidInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto answers = run(c.request);
    env.runUntilIdle();
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_FALSE((*answers)[0].response);
    ASSERT_TRUE((*answers)[0].error);
    EXPECT_EQ((*answers)[0].error->kind, c.kind);
  }
}

TEST_F(LocalSearchTest, namesFollowTheLanguageAndCancelDropsTheAnswer) {
  auto chinese = run({"paris", std::nullopt}, "zh-Hans");
  env.runUntilIdle();
  // The language passed to create picks which names come back for the same place.
  ASSERT_TRUE((*chinese)[0].response);
  EXPECT_EQ((*chinese)[0].response->mapItems[0].name(), "巴黎");
  EXPECT_EQ((*chinese)[0].response->mapItems[0].placemark().country, "法国");

  bool answered = false;
  auto search = PlaceIndexSearch::create({"paris", std::nullopt}, "en",
                                         PlaceIndex::fromText(fixtures::kPlaceFixture));
  search->start([&](auto, auto) { answered = true; });
  EXPECT_TRUE(search->isSearching());
  // Cancelling before the loop runs means the completion is never called, and isSearching turns
  // false.
  search->cancel();
  env.runUntilIdle();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(search->isSearching());
}

TEST_F(LocalSearchTest, makeUsesTheInstalledFactoryElseTheBundledIndexInThePreferredLanguage) {
  std::vector<std::shared_ptr<FakeLocalSearch>> made;
  // The factory receives each request, so the test keeps every fake it makes and can answer them
  // in any order.
  LocalSearch::setFactory([&](const LocalSearchRequest& request) {
    made.push_back(FakeLocalSearch::create(request));
    return made.back();
  });
  std::vector<SearchAnswer> answers;
  auto record = [&](auto response, auto error) {
    answers.push_back({std::move(response), std::move(error)});
  };
  LocalSearch::make({"anything", std::nullopt})->start(record);
  LocalSearch::make({"else", std::nullopt})->start(record);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->request().naturalLanguageQuery, "else");
  // The second search is answered first, to show answers arrive in the order given, not the order
  // started. A fake answers only once.
  EXPECT_TRUE(made[1]->fail());
  EXPECT_TRUE(made[0]->succeed({MapItem(Placemark::fromAddress({1, 2}, {}))}));
  EXPECT_FALSE(made[0]->succeed({}));  // answered already
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].error);  // in the order answered
  EXPECT_TRUE(answers[1].response);

  LocalSearch::setFactory(nullptr);
  // With no factory, make searches the bundled index, which names places in the localization set
  // here.
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  answers.clear();
  LocalSearch::make({"北京", std::nullopt})->start(record);
  env.runUntilIdle();
  ASSERT_EQ(answers.size(), 1u);
  // If the search failed, its error message is shown with the assertion.
  ASSERT_TRUE(answers[0].response) << answers[0].error->message;
  const auto& beijing = answers[0].response->mapItems.at(0).placemark();
  EXPECT_EQ(beijing.name, "北京");
  EXPECT_EQ(beijing.administrativeArea, "北京市");
}

// fromAddress fills locality and administrativeArea from the city and state keys of the address,
// and leaves the name empty.
TEST(MapItem, equalWhenNamesAndCoordinatesAreEqualAndNamesAnAddressPlacemark) {
  auto tokyo = Placemark::fromAddress(
      {35.6895, 139.6917}, {{kPostalAddressCityKey, "Tokyo,"}, {kPostalAddressStateKey, "Japan"}});
  EXPECT_EQ(tokyo.locality, "Tokyo,");
  EXPECT_EQ(tokyo.administrativeArea, "Japan");
  EXPECT_FALSE(tokyo.name);

  MapItem a(tokyo);
  a.setName("Tokyo");
  EXPECT_EQ(a.placemark().name, "Tokyo");  // the address placemark takes the item's name
  auto other = tokyo;
  other.administrativeArea = "日本";
  MapItem b(other);
  b.setName("Tokyo");
  // MapItem equality looks only at name and coordinate. A different administrativeArea still
  // compares equal, while another name or a longitude shifted by 0.001 does not.
  EXPECT_EQ(a, b);
  MapItem renamed(tokyo);
  renamed.setName("东京");
  EXPECT_NE(a, renamed);
  auto moved = tokyo;
  moved.coordinate.longitude += 0.001;
  MapItem elsewhere(moved);
  elsewhere.setName("Tokyo");
  EXPECT_NE(a, elsewhere);

  Placemark named("Tower", std::nullopt, "Minato", "Japan");
  MapItem c(named);
  c.setName("Tokyo Tower");
  EXPECT_EQ(c.name(), "Tokyo Tower");
  EXPECT_EQ(c.placemark().name, "Tower");  // a placemark's own name stays
  // description joins the fields that are set with commas, skipping the absent one, then appends
  // the coordinate signed to five decimals.
  EXPECT_EQ(named.description(), "Tower, Minato, Japan @ <+0.00000,+0.00000>");
}

}  // namespace
}  // namespace corvane::location
