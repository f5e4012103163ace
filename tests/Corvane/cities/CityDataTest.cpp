#include "Corvane/cities/CityData.h"

#include <gtest/gtest.h>

#include <memory>

#include "CityScreensFixture.h"

namespace corvane::app {
namespace {

using test::savedCity;
using Loaded = std::shared_ptr<const CityData::Loaded>;

class CityDataTest : public test::CityScreensFixture {};

// The data comes on a later turn, loaded once while anybody holds it, kept a while after the
// last ask and let go after that; asked for again, it is loaded again.
TEST_F(CityDataTest, loadedWhenFirstAskedAndLetGoAfterItIsNoLongerAskedFor) {
  EXPECT_EQ(CityData::current(), nullptr);
  Loaded first;
  CityData::whenReady([&first](const Loaded& data) { first = data; });
  EXPECT_EQ(first, nullptr);  // never within the call
  env.runUntilIdle();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->timeZones && first->map && first->search);
  EXPECT_EQ(first->timeZones->zoneIdentifier(35.68f, 139.69f), "Asia/Tokyo");
  Loaded second;
  CityData::whenReady([&second](const Loaded& data) { second = data; });
  env.runUntilIdle();
  EXPECT_EQ(second, first);

  // Held by a screen, it stays however long; once let go, it goes a minute after the last ask.
  const std::weak_ptr<const CityData::Loaded> watched = first;
  second.reset();
  env.advance(3 * CityData::kKeepSeconds);
  EXPECT_FALSE(watched.expired());
  ASSERT_NE(CityData::current(), nullptr);  // an ask: kept a minute from now
  first.reset();
  env.advance(CityData::kKeepSeconds - 1);
  EXPECT_FALSE(watched.expired());
  env.advance(2);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(CityData::current(), nullptr);

  Loaded again;
  CityData::whenReady([&again](const Loaded& data) { again = data; });
  env.runUntilIdle();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->timeZones->zoneIdentifier(35.68f, 139.69f), "Asia/Tokyo");
}

// The list is drawn at once: its rows show their saved values, and their local times when the
// time zones come.
TEST_F(CityDataTest, theListShowsItsRowsAtOnceAndTheirTimesWhenTheZonesCome) {
  ASSERT_TRUE(db.insertCity(savedCity("Tokyo", "Japan", 35.68, 139.69)));
  CityListUIViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(transport);
  list = makeCityListScene(std::move(dependencies));
  list->setStoryboardName(std::string(ui::Storyboard::kMainName));
  list->loadViewIfNeeded();
  list->beginAppearance(false);
  list->endAppearance(false);
  list->tableCityList.lock()->layoutIfNeeded();
  auto tokyo = cellAt(0);
  ASSERT_NE(tokyo, nullptr);
  EXPECT_EQ(text(tokyo->labelTitle), "Tokyo");
  EXPECT_EQ(text(tokyo->labelTime), "");
  env.runUntilIdle();
  EXPECT_EQ(text(tokyo->labelTime), "07:13 AM");
}

}  // namespace
}  // namespace corvane::app
