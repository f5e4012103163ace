// The home screen host with the test extension answering in this process: first start, the
// pictures, a tap that opens the app, a long press, the app's reload request, a later start.

#include "home/HomeHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "home/AppLauncher.h"
#include "home/PlacePickerViewController.h"
#include "home/ReloadWatcher.h"
#include "platform/extensions/IntentsService.h"
#include "platform/extensions/LocalChannel.h"
#include "platform/foundation/Console.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Window.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;
using widgets::WidgetFamily;

// Fails the first `failures` requests of `method` as an extension that went away does, and
// passes everything else on.
class FailingFirstChannel final : public extensions::ExtensionChannel {
 public:
  FailingFirstChannel(std::shared_ptr<extensions::ExtensionChannel> inner, std::string method,
                      int failures)
      : inner_(std::move(inner)), method_(std::move(method)), failures_(failures) {}
  void request(std::string_view service, std::string_view method, json::Value arguments,
               Done done) override {
    if (method == method_ && failures_ > 0) {
      --failures_;
      foundation::MainLoop::main().async([done = std::move(done)] {
        done(foundation::makeError(foundation::ErrorKind::Unavailable, "the process ended"));
      });
      return;
    }
    inner_->request(service, method, std::move(arguments), std::move(done));
  }

 private:
  std::shared_ptr<extensions::ExtensionChannel> inner_;
  std::string method_;
  int failures_;
};

class HomeHostTest : public ::testing::Test {
 protected:
  HomeHostTest() {
    fs::create_directories(environment.deviceDir() / "Extensions");
    fs::create_directory_symlink(CORVANE_TEST_EXTENSION_DIR,
                                 environment.deviceDir() / "Extensions" / "TestExtension");
    system::URLOpener::shared().registerHandler(AppLauncher::appScheme(),
                                                [this](const std::string& url) {
                                                  opened.push_back(url);
                                                  return true;
                                                });
  }
  ~HomeHostTest() override {
    if (host) host->stop();
    system::URLOpener::shared().resetForTesting();
  }

  void startHost() {
    HomeHost::Options options;
    options.extensionsDir = environment.deviceDir() / "Extensions";
    options.snapshotDir = environment.deviceDir() / "shots";
    options.channelFactory = [this](const extensions::ExtensionBundleInfo& bundle)
        -> std::shared_ptr<extensions::ExtensionChannel> {
      if (bundle.point == "intents-service") return intentsFactory();
      auto registry = std::make_shared<extensions::ExtensionRegistry>();
      registry->offerWidgetBundle(std::make_shared<testextension::TestWidgetBundle>());
      channel = std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests");
      if (failedDescribes > 0) {
        return std::make_shared<FailingFirstChannel>(channel, "describe", failedDescribes);
      }
      return channel;
    };
    host = HomeHost::make(options);
    window = ui::Window::make(ui::Window::sizeFor(ui::DeviceIdiom::phone));
    window->setRootViewController(host->pageController());
    window->makeKeyAndVisible();
    host->start();
    environment.runUntilIdle();
  }

  ui::Point centerOf(const std::string& id) const {
    auto view = host->homeScreen()->widgetView(id);
    return view->convertToView({79, 79}, nullptr);
  }

  testing::TestEnvironment environment;
  std::vector<std::string> opened;
  std::shared_ptr<extensions::LocalChannel> channel;
  std::shared_ptr<HomeHost> host;
  std::shared_ptr<ui::Window> window;
  std::function<std::shared_ptr<extensions::ExtensionChannel>()> intentsFactory;
  int failedDescribes = 0;
};

TEST_F(HomeHostTest, firstStartPlacesEachHomeWidgetInEachFamilyAndShowsTheirEntries) {
  startHost();
  ASSERT_TRUE(host->widgetExtension());
  EXPECT_EQ(host->widgetExtension()->identifier, "com.corvane.tests.TestExtension");
  std::vector<std::pair<std::string, WidgetFamily>> placed;
  for (const auto& widget : host->store().widgets("home"))
    placed.emplace_back(widget.kind, widget.family);
  const std::vector<std::pair<std::string, WidgetFamily>> expected = {
      {"TestClockWidget", WidgetFamily::systemSmall},
      {"TestClockWidget", WidgetFamily::systemMedium},
      {"TestOnceWidget", WidgetFamily::systemSmall}};
  EXPECT_EQ(placed, expected) << "no accessory and no widget without a family";
  EXPECT_TRUE(fs::exists(PlacedWidgetStore::path()));

  for (const auto& widget : host->store().widgets("home")) {
    SCOPED_TRACE(widget.id);
    auto view = host->homeScreen()->widgetView(widget.id);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->hasPicture());
    ASSERT_EQ(view->shownTexts().size(), 4u);
    EXPECT_EQ(view->shownTexts()[3], "entry 0");
    EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" /
                           ("widget-" + widget.id + "-" + widget.kind + "-" +
                            std::string(familyName(widget.family)) + ".png")));
  }
  EXPECT_EQ(host->homeScreen()->pageCount(), 1);
  // For people to look at.
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "home-screen.png"));
}

TEST_F(HomeHostTest, aTapOpensTheAppAndALongPressAsksToEdit) {
  startHost();
  foundation::ConsoleCapture console;
  window->tap(centerOf("2"));
  environment.runUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{"corvane6499000001://"});

  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  EXPECT_EQ(opened.size(), 1u) << "a long press is no tap";
  EXPECT_TRUE(
      console.contains("widget 1 (TestClockWidget) cannot be edited: no intents extension"));

  // A right click asks the same at once, and opens nothing either.
  console.clear();
  EXPECT_TRUE(window->secondaryClickAt(centerOf("2")));
  environment.runUntilIdle();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(
      console.contains("widget 2 (TestClockWidget) cannot be edited: no intents extension"));
}

// The intents extension's answer, in this process.
class FixedPlaces final : public intents::ConfigurationOptionsProvider {
 public:
  void provideOptions(std::string_view archive, std::string_view parameter,
                      OptionsCompletion completion) override {
    archives.emplace_back(archive);
    EXPECT_EQ(parameter, "place");
    completion(std::vector<intents::INObject>{{"Oslo", "Oslo"}, {"Kyoto", "Kyoto"}});
  }
  std::vector<std::string> archives;
};

TEST_F(HomeHostTest, aLongPressOffersThePlacesAndTheChoiceRedrawsTheWidget) {
  // An intents extension beside the widget extension.
  const fs::path intentsDir = environment.deviceDir() / "Extensions" / "Intents";
  fs::create_directories(intentsDir);
  std::ofstream(intentsDir / "Info.json")
      << R"({"CFBundleIdentifier": "com.corvane.tests.Intents", "CFBundleExecutable": "Intents",
            "NSExtension": {"NSExtensionPointIdentifier": "intents-service"}})";
  std::ofstream(intentsDir / "Intents.so") << "";
  auto places = std::make_shared<FixedPlaces>();
  intentsFactory = [places] {
    auto registry = std::make_shared<extensions::ExtensionRegistry>();
    registry->offer(std::make_shared<extensions::IntentsService>(places));
    return std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests.Intents");
  };
  startHost();
  ASSERT_EQ(host->scheduler()->status("1").timelineRequests, 1);

  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  auto picker = std::dynamic_pointer_cast<PlacePickerViewController>(
      host->homeScreen()->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->options().size(), 2u);
  EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" / "edit-widget-1.png"));
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(
      render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "edit-widget.png", 1).ok());

  picker->optionButton(1)->sendActions(ui::ControlEvent::touchUpInside);
  environment.runUntilIdle();
  EXPECT_FALSE(host->homeScreen()->presentedViewController());
  const PlacedWidget* edited = host->store().find("1");
  ASSERT_TRUE(edited);
  EXPECT_NE(edited->configuration.find(R"("identifier":"Kyoto")"), std::string::npos);
  EXPECT_EQ(PlacedWidgetStore::load().find("1")->configuration, edited->configuration);
  EXPECT_EQ(host->scheduler()->status("1").timelineRequests, 2);
  EXPECT_EQ(host->scheduler()->status("2").timelineRequests, 1);

  // The next edit starts from the stored configuration.
  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  ASSERT_EQ(places->archives.size(), 2u);
  EXPECT_EQ(places->archives[1], edited->configuration);
}

TEST_F(HomeHostTest, anExtensionThatFailsToDescribeItsWidgetsIsAskedAgainAtDoublingWaits) {
  failedDescribes = 2;
  foundation::ConsoleCapture console;
  startHost();
  EXPECT_FALSE(host->store().hasPage("home"));
  EXPECT_TRUE(
      console.contains("did not describe its widgets: the process ended; asking again "
                       "in 1 s"));
  environment.advance(1);
  EXPECT_TRUE(console.contains("asking again in 2 s"));
  environment.advance(1.5);
  EXPECT_FALSE(host->store().hasPage("home"));
  environment.advance(0.5);
  ASSERT_TRUE(host->store().hasPage("home"));
  EXPECT_FALSE(host->store().widgets("home").empty());
  for (const auto& widget : host->store().widgets("home")) {
    EXPECT_GE(host->scheduler()->status(widget.id).timelineRequests, 1) << widget.id;
  }
}

TEST_F(HomeHostTest, followsTheAppsReloadRequestsAndKeepsThePlacementOnTheNextStart) {
  startHost();
  const auto firstPlacement = host->store().widgets("home");
  widgets::WidgetCenter::shared().reloadAllTimelines();  // as the app does, from its process
  environment.advance(ReloadWatcher::kPollSeconds);
  for (const auto& widget : firstPlacement) {
    EXPECT_EQ(host->scheduler()->status(widget.id).timelineRequests, 2) << widget.id;
  }

  host->stop();
  host.reset();
  startHost();
  EXPECT_EQ(host->store().widgets("home"), firstPlacement);
}

}  // namespace
}  // namespace corvane::home
