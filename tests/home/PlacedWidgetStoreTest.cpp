#include "home/PlacedWidgetStore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

using widgets::WidgetFamily;

extensions::WidgetBundleDescription sampleBundle() {
  extensions::WidgetBundleDescription bundle;
  auto add = [&](std::string kind, std::vector<WidgetFamily> families) {
    widgets::WidgetConfigurationDescription widget;
    widget.kind = std::move(kind);
    widget.supportedFamilies = std::move(families);
    bundle.widgets.push_back(widget);
  };
  add("Watch", {WidgetFamily::systemSmall, WidgetFamily::systemMedium});
  add("Empty", {});
  add("Lock", {WidgetFamily::accessoryCircular, WidgetFamily::accessoryInline});
  add("Chart", {WidgetFamily::systemMedium, WidgetFamily::systemExtraLarge});
  return bundle;
}

TEST(PlacedWidgetStoreTest, placesEachHomeWidgetInEachHomeFamilyAndKeepsThemAcrossStarts) {
  testing::TestEnvironment environment;
  auto store = PlacedWidgetStore::load();
  EXPECT_FALSE(store.hasPage("home"));
  store.placeFirstWidgets("home", "ext", sampleBundle(),
                          {WidgetFamily::systemSmall, WidgetFamily::systemMedium});
  const std::vector<PlacedWidget> expected = {
      {"1", "ext", "Watch", WidgetFamily::systemSmall, ""},
      {"2", "ext", "Watch", WidgetFamily::systemMedium, ""},
      {"3", "ext", "Chart", WidgetFamily::systemMedium, ""},
  };
  EXPECT_EQ(store.widgets("home"), expected);
  ASSERT_TRUE(store.setConfiguration("2", "place=Osaka"));
  EXPECT_FALSE(store.setConfiguration("9", "x"));
  ASSERT_TRUE(store.save());

  auto again = PlacedWidgetStore::load();
  ASSERT_TRUE(again.hasPage("home"));
  EXPECT_FALSE(again.hasPage("lock"));
  ASSERT_EQ(again.widgets("home").size(), 3u);
  EXPECT_EQ(again.find("2")->configuration, "place=Osaka");
  again.placeFirstWidgets("lock", "ext", sampleBundle(), {WidgetFamily::accessoryCircular});
  ASSERT_EQ(again.widgets("lock").size(), 1u);
  EXPECT_EQ(again.widgets("lock")[0].id, "4") << "ids stay unique across pages";
}

TEST(PlacedWidgetStoreTest, skipsEntriesThatDoNotRead) {
  testing::TestEnvironment environment;
  std::filesystem::create_directories(PlacedWidgetStore::path().parent_path());
  std::ofstream(PlacedWidgetStore::path()) << R"({"pages": {"home": [
      {"id": "1", "kind": "A", "family": "systemSmall"},
      {"id": "2", "kind": "B", "family": "systemHuge"},
      {"id": "3", "family": "systemSmall"},
      {"id": "1", "kind": "C", "family": "systemMedium"},
      "junk",
      {"id": "4", "kind": "D", "family": "systemMedium", "configuration": 7}]}})";
  auto store = PlacedWidgetStore::load();
  ASSERT_EQ(store.widgets("home").size(), 2u);
  EXPECT_EQ(store.widgets("home")[0].kind, "A");
  EXPECT_EQ(store.widgets("home")[1].kind, "D");
  EXPECT_EQ(store.widgets("home")[1].configuration, "");

  std::ofstream(PlacedWidgetStore::path()) << "not json";
  EXPECT_FALSE(PlacedWidgetStore::load().hasPage("home"));
}

}  // namespace
}  // namespace corvane::home
