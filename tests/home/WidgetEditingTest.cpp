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
  std::map<std::string, std::string> names = {{"TestClockWidget", "Clock"}};  // by kind
  std::shared_ptr<HomeScreenViewController> screen;
  int configurationChanges = 0;
};

// At start the widgets are not described yet: on a first start none is placed, on a later one
// they are placed but their names are not known. Either way the edit waits, and its sheet
// names the widget by its display name.
TEST_F(WidgetEditingTest, anEditAskedBeforeTheWidgetsAreDescribedIsDoneOnceTheyAre) {
  installIntents();
  for (const bool laterStart : {false, true}) {
    SCOPED_TRACE(laterStart ? "a later start" : "a first start");
    fs::remove(PlacedWidgetStore::path());
    store = PlacedWidgetStore();
    names.clear();
    places->archives.clear();
    configurationChanges = 0;
    if (laterStart) placeOneWidget();
    foundation::ConsoleCapture console;
    auto editing = startEditing();
    editing->edit("1", "Kyoto");
    environment.runUntilIdle();
    EXPECT_TRUE(places->archives.empty()) << "the widgets are not described yet";

    if (!laterStart) placeOneWidget();
    names = {{"TestClockWidget", "Clock"}};
    editing->widgetsPlaced();
    environment.runUntilIdle();
    ASSERT_EQ(places->archives.size(), 1u);
    const std::string stored = store.find("1")->configuration;
    EXPECT_NE(stored.find(R"("identifier":"Kyoto")"), std::string::npos) << stored;
    EXPECT_EQ(PlacedWidgetStore::load().find("1")->configuration, stored) << "saved";
    EXPECT_EQ(configurationChanges, 1);
    // With snapshots the sheet was shown, kept as a picture and taken away by the choice.
    EXPECT_TRUE(fs::exists(shotsDir() / "edit-widget-1.png"));
    EXPECT_TRUE(console.contains("the sheet of widget 1 shows Choose a Place | Clock | "));
    EXPECT_FALSE(console.contains("TestClockWidget"));
    EXPECT_FALSE(screen->presentedViewController());
    editing->stop();
  }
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
    editing->widgetsPlaced();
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
