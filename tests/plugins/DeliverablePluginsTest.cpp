// Both extensions load as shared objects and answer the host through their services: the
// Today widget draws compact and expanded and opens the app on a tap; the handler offers the
// saved places, and the choice lands in the placed widget's configuration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/IntentsService.h"
#include "platform/extensions/LocalChannel.h"
#include "platform/extensions/Plugin.h"
#include "platform/extensions/TodayWidgetService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/intents/WidgetConfigurationService.h"
#include "platform/render/FontMap.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Holds together what one loaded extension needs: its plugin, the registry its services went into,
// a channel over that registry, and its bundle info.
struct Loaded {
  std::unique_ptr<Plugin> plugin;
  // The registry exists as soon as the struct does, so registerServices has somewhere to register
  // before the channel is built over it.
  std::shared_ptr<ExtensionRegistry> registry = std::make_shared<ExtensionRegistry>();
  std::shared_ptr<LocalChannel> channel;
  ExtensionBundleInfo bundle;
};

// As the runner does: the extension's bundle becomes the process's, then its entry runs.
Loaded load(const char* directory) {
  Loaded loaded;
  auto bundle = ExtensionBundleInfo::read(directory);
  EXPECT_TRUE(bundle) << bundle.error().message;
  loaded.bundle = *bundle;
  foundation::Bundle::setMainIdentifier(bundle->identifier);
  foundation::Bundle::setMainBundleDirectory(bundle->directory);
  auto plugin = Plugin::load(bundle->library);
  EXPECT_TRUE(plugin) << plugin.error().message;
  loaded.plugin = std::move(*plugin);
  loaded.plugin->registerServices(*loaded.registry);
  // The channel reaches the registry under the bundle's identifier; every client call below goes
  // through it.
  loaded.channel = std::make_shared<LocalChannel>(loaded.registry, bundle->identifier);
  return loaded;
}

class DeliverablePluginsTest : public ::testing::Test {
 protected:
  DeliverablePluginsTest() {
    // The settings the extensions read (nothing answers at that address).
    std::filesystem::create_directories(env.deviceDir() / "config");
    std::ofstream(env.deviceDir() / "config" / "service.json")
        << R"({"baseURL": "https://127.0.0.1:9", "apiSecret": "secret", "privateKey": "AAAA",
              "appGroup": "group.test.corvane"})";
    // This is the app group named in the service settings; the extensions take the current
    // location and the saved places from this suite.
    auto suite = foundation::UserDefaults::suite("group.test.corvane");
    suite->set("location", "Kyoto");
    suite->set(
        "Key_LocationData",
        R"([{"location_city": "Oslo"}, {"location_city": "Kyoto"}, {"location_city": "Oslo"}])");
    // The suite is written out before either extension loads, so they read these values.
    suite->synchronize();
  }
  testing::TestEnvironment env;
};

TEST_F(DeliverablePluginsTest, todayWidgetDrawsBothModesAndOpensTheApp) {
  auto today = load(CORVANE_TODAY_EXTENSION_DIR);
  EXPECT_EQ(today.bundle.point, "today-widget");
  EXPECT_EQ(today.registry->serviceNames(), std::vector<std::string>{"today"});
  ASSERT_TRUE(render::installBundleFonts().ok());
  TodayWidgetClient client(today.channel);

  std::optional<ui::WidgetDisplayMode> largest;
  // load answers with the largest display mode it supports; an empty answer counts as compact, so
  // expanded can only come from the widget itself.
  client.load([&](auto mode) { largest = mode.valueOr(ui::WidgetDisplayMode::compact); });
  // Client calls only queue work; runUntilIdle runs it, so the callbacks have fired before the
  // checks.
  env.runUntilIdle();
  EXPECT_EQ(largest, ui::WidgetDisplayMode::expanded);

  std::vector<ui::Size> sizes;
  std::vector<DrawnWidget> pictures;
  for (auto mode : {ui::WidgetDisplayMode::compact, ui::WidgetDisplayMode::expanded}) {
    // Each mode gets a 360 by 110 maximum and is then drawn with factor 2, so pixel heights come
    // out twice the point sizes: 110 gives 220 and 242 gives 484.
    client.displayMode(mode, {360, 110}, [&](auto size) { sizes.push_back(*size); });
    client.draw(2, {360, 616}, [&](auto drawn) { pictures.push_back(std::move(*drawn)); });
    env.runUntilIdle();
  }
  ASSERT_EQ(pictures.size(), 2u);
  // Compact keeps the 110-point maximum, while expanded grows to 242 points.
  EXPECT_EQ(sizes[0].height, 110);
  EXPECT_EQ(sizes[1].height, 242);
  EXPECT_EQ(pictures[0].pixels.height, 220);
  EXPECT_EQ(pictures[1].pixels.height, 484);
  EXPECT_THAT(pictures[0].texts, Contains("Kyoto"));

  std::vector<std::string> opened;
  // A tap at (40, 40) answers with the URLs the widget opens; exactly one is expected.
  client.tap({40, 40}, [&](auto urls) { opened = *urls; });
  env.runUntilIdle();
  EXPECT_THAT(opened, ElementsAre("corvane6499000001://open"));
}

TEST_F(DeliverablePluginsTest, handlerOffersTheSavedPlacesAndTheChoiceIsStored) {
  auto handler = load(CORVANE_INTENTS_EXTENSION_DIR);
  EXPECT_EQ(handler.bundle.point, "intents-service");
  EXPECT_EQ(handler.registry->serviceNames(), std::vector<std::string>{"intents"});
  auto definition = intents::ConfigurationDefinition::load(handler.bundle.directory / "intents" /
                                                           "DynamicConfiguration.json");
  ASSERT_TRUE(definition) << definition.error().message;

  std::string stored;
  int reloads = 0;
  // The service is given three callbacks: one reads the stored archive, one stores a new archive,
  // and one counts reload requests. This lets the test see just what choose does.
  intents::WidgetConfigurationService service(
      std::make_shared<RemoteOptionsProvider>(handler.channel), *definition,
      {[&](std::string_view) -> std::optional<std::string> { return stored; },
       [&](std::string_view, std::string archive) {
         stored = std::move(archive);
         return foundation::ok();
       },
       [&](std::string_view) { ++reloads; }});
  std::vector<intents::INObject> options;
  // Options are asked for widget "1"; the handler answers over the channel once the environment
  // runs idle.
  service.options("1", [&](auto found) { options = *found; });
  env.runUntilIdle();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].displayString(), "Oslo");
  EXPECT_EQ(options[1].identifier(), "Kyoto");

  // A choice must store one archive and request exactly one reload.
  ASSERT_TRUE(service.choose("1", options[1]).ok());
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(stored,
            R"({"$class":"DynamicConfigurationIntent","parameters":{"$class":"INParameters",)"
            R"("place":{"$class":"Place","identifier":"Kyoto","displayString":"Kyoto"}}})");
}

}  // namespace
}  // namespace corvane::extensions
