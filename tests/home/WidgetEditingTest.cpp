// Widget editing without the host: an edit asked for before the widgets are placed, the
// choice stored and saved and the page told, and the edits that cannot happen.

#include "home/WidgetEditing.h"

#include <gtest/gtest.h>

#include "home/HomeScreenViewController.h"
#include "platform/foundation/Console.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;

class WidgetEditingTest : public HostFixture {
 protected:
  WidgetEditingTest() {
    screen = HomeScreenViewController::make({});
    showInWindow(screen);
  }

  // Editing for the test extension's widgets, started.
  std::shared_ptr<WidgetEditing> startEditing() {
    const HostEnvironment parts = hostEnvironment();
    const auto widgetExtension =
        parts.findExtension(extensions::ExtensionBundleInfo::kWidgetExtensionPoint);
    EXPECT_TRUE(widgetExtension);
    auto editing =
        WidgetEditing::make(store, names, screen, std::make_shared<HostSnapshots>(shotsDir(), 1),
                            [this] { ++configurationChanges; });
    editing->start(parts, *widgetExtension);
    return editing;
  }
  void placeOneWidget() {
    ASSERT_TRUE(store.placeWidgets("home", "com.corvane.tests.TestExtension",
                                   {{"TestClockWidget", widgets::WidgetFamily::systemSmall}}));
  }

  PlacedWidgetStore store;
  std::map<std::string, std::string> names = {{"TestClockWidget", "Clock"}};
  std::shared_ptr<HomeScreenViewController> screen;
  int configurationChanges = 0;
};

TEST_F(WidgetEditingTest, anEditAskedBeforeTheWidgetsArePlacedIsDoneOnceTheyAre) {
  installIntents();
  auto editing = startEditing();
  editing->edit("1", "Kyoto");
  environment.runUntilIdle();
  EXPECT_TRUE(places->archives.empty()) << "widget 1 is not placed yet";

  placeOneWidget();
  editing->widgetsPlaced();
  environment.runUntilIdle();
  ASSERT_EQ(places->archives.size(), 1u);
  const std::string stored = store.find("1")->configuration;
  EXPECT_NE(stored.find(R"("identifier":"Kyoto")"), std::string::npos) << stored;
  EXPECT_EQ(PlacedWidgetStore::load().find("1")->configuration, stored) << "saved";
  EXPECT_EQ(configurationChanges, 1);
  // With snapshots the sheet was shown, kept as a picture and taken away by the choice.
  EXPECT_TRUE(fs::exists(shotsDir() / "edit-widget-1.png"));
  EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(WidgetEditingTest, anEditThatCannotHappenSaysWhyAndStoresNothing) {
  struct Case {
    const char* name;
    bool intentsInstalled;
    std::string place;
    std::string line;
  };
  const Case cases[] = {
      {"no intents extension", false, "Kyoto",
       "corvane-home: widget 1 cannot be edited: no intents extension"},
      {"a place not offered", true, "Paris", "corvane-home: widget 1 offers no place named Paris"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(extensionsDir() / "Intents");
    if (c.intentsInstalled) installIntents();
    store = PlacedWidgetStore();
    placeOneWidget();
    configurationChanges = 0;
    foundation::ConsoleCapture console;
    auto editing = startEditing();
    editing->edit("1", c.place);
    environment.runUntilIdle();
    EXPECT_TRUE(console.contains(c.line));
    EXPECT_EQ(store.find("1")->configuration, "");
    EXPECT_EQ(configurationChanges, 0);
    EXPECT_FALSE(screen->presentedViewController());
  }
}

}  // namespace
}  // namespace corvane::home
