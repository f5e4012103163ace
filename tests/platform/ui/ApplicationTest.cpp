/*
 * Tests drive Application both through applicationMain and through the shared Application object,
 * with RecordingDelegate and RootController appending event names to one Log so the order of
 * callbacks can be compared as a whole. Each fixture owns a TestEnvironment whose clock is
 * virtual: runApp sets exitAfterSeconds, and the run loop advances that many virtual seconds
 * before returning the exit code. URL opening, push registration and icon changes all answer
 * later, so tests check that nothing has arrived yet and then call env.runUntilIdle. The icon
 * tests persist a choice to app-icon.json and read it back after resetForTesting.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

using Log = std::vector<std::string>;

// Logs each delegate callback as a short string so a test can compare the full sequence at once.
class RecordingDelegate : public ApplicationDelegate {
 public:
  explicit RecordingDelegate(Log& log) : log_(log) {}
  bool didFinishLaunchingWithOptions(Application& app, const LaunchOptions&) override {
    // The entry records whether the storyboard had already built the window when the delegate ran;
    // the launch test expects "launch(window)".
    log_.push_back(window() ? "launch(window)" : "launch");
    app.setApplicationIconBadgeNumber(0);
    // No faked token is set during launch, so this registration fails later with Unavailable and
    // is logged as "no push" after "active".
    app.registerForRemoteNotifications();
    return true;
  }
  void applicationDidBecomeActive(Application&) override { log_.push_back("active"); }
  void applicationWillTerminate(Application&) override { log_.push_back("terminate"); }
  bool openURL(Application&, const std::string& url, const OpenURLOptions&) override {
    log_.push_back("open " + url);
    // Refusing the URL here lets the own-scheme test show that the app still comes forward
    // regardless of this answer.
    return false;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(
      Application&, const std::vector<std::uint8_t>& t) override {
    log_.push_back("token " + std::to_string(t.size()));
  }
  void didFailToRegisterForRemoteNotificationsWithError(Application&,
                                                        const foundation::Error& e) override {
    // Every other error kind is logged as "other error", so an unexpected kind shows up as a
    // mismatch in the log.
    log_.push_back(e.kind == foundation::ErrorKind::Unavailable ? "no push" : "other error");
  }

 private:
  Log& log_;
};

class RootController : public ViewController {
 public:
  explicit RootController(Log& log) : log_(log) {}
  void viewDidLoad() override { log_.push_back("root.load"); }
  void viewDidAppear(bool) override { log_.push_back("root.didAppear"); }

 private:
  Log& log_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Passes argc 0 and a null argv, and the factory gives each run a delegate that writes into this
  // fixture's log. The launch test expects 0 from a normal run, and the missing-scene test expects
  // 1.
  int runApp(double seconds = 2) {
    ApplicationOptions options;
    options.exitAfterSeconds = seconds;
    return applicationMain(
        0, nullptr, [this] { return std::make_shared<RecordingDelegate>(log); }, options);
  }

  testing::TestEnvironment env;
  Log log;
};

TEST_F(ApplicationTest, launchesThroughTheDelegateIntoTheFirstScene) {
  // Registers a factory under the main storyboard name that builds a RootController writing into
  // the same log, so launch and view events interleave in one sequence.
  Storyboard::registerScene(
      std::string(Storyboard::kMainName), "MainUIViewController",
      [this] { return std::make_shared<RootController>(log); }, true);
  const double start = foundation::MainLoop::main().now();
  EXPECT_EQ(runApp(2), 0);
  // "no push" comes after "active" because registration answers on a later loop turn, and
  // "terminate" comes last, when exitAfterSeconds runs out.
  EXPECT_EQ(log, (Log{"launch(window)", "root.load", "active", "no push", "root.didAppear",
                      "terminate"}));
  // The clock moves by exactly the requested 2 seconds, which shows that the run advanced virtual
  // time rather than waiting in real time.
  EXPECT_DOUBLE_EQ(foundation::MainLoop::main().now() - start, 2) << "virtual seconds";
  auto window = Window::keyWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->bounds().size, (Size{390, 844}));
  EXPECT_TRUE(std::dynamic_pointer_cast<RootController>(window->rootViewController()));
}

TEST_F(ApplicationTest, aMissingFirstSceneIsReportedAndFails) {
  foundation::ConsoleCapture console;
  // The initial scene is named but never registered, so launching reports that on the console and
  // returns 1.
  Storyboard::setInitialScene(std::string(Storyboard::kMainName), "MainUIViewController");
  EXPECT_EQ(runApp(), 1);
  EXPECT_TRUE(console.contains("scene \"MainUIViewController\" is not registered"));
  // The overload that takes a delegate by name also fails with 1 when no delegate of that name
  // exists.
  EXPECT_EQ(applicationMain(0, nullptr, std::string("NoSuchDelegate")), 1);
}

TEST_F(ApplicationTest, ownSchemeBringsTheAppForwardWhateverTheDelegateSays) {
  auto& app = Application::shared();
  app.setDelegate(std::make_shared<RecordingDelegate>(log));
  // Starting in the background makes the move to active visible as a state change and a logged
  // "active".
  app.transitionTo(ApplicationState::background);
  std::vector<bool> results;
  // Both opens are queued; neither completion runs before the loop does.
  app.open("corvane6499000001://open", [&](bool ok) { results.push_back(ok); });
  app.open("https://example.com/review", [&](bool ok) { results.push_back(ok); });
  EXPECT_TRUE(results.empty());
  env.runUntilIdle();
  // The own-scheme link reports true even though the delegate's openURL returned false. The https
  // link reports false because no URL handler is installed in this test.
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(app.applicationState(), ApplicationState::active);
  EXPECT_EQ(app.foregroundRequests(), 1);
  // Only the own-scheme link reaches the delegate's openURL; the https link never appears in the
  // log.
  EXPECT_EQ(log, (Log{"open corvane6499000001://open", "active"}));
}

TEST_F(ApplicationTest, remoteRegistrationAnswersLaterWithAFakedTokenOrAFailure) {
  auto& app = Application::shared();
  app.setDelegate(std::make_shared<RecordingDelegate>(log));
  // This request is made before any token exists, so it later fails with Unavailable ("no push").
  app.registerForRemoteNotifications();
  app.setRemoteNotificationTokenForTesting(std::vector<std::uint8_t>{0x0A, 0xFF, 0x00});
  // This request comes after a three-byte token is set, so it later succeeds and is logged as
  // "token 3".
  app.registerForRemoteNotifications();
  EXPECT_TRUE(log.empty());
  env.runUntilIdle();
  EXPECT_EQ(log, (Log{"no push", "token 3"}));
  // Both requests are counted, whatever their outcome.
  EXPECT_EQ(app.remoteRegistrationRequests(), 2);
}

TEST_F(ApplicationTest, alternateIconsAreCheckedAgainstTheAvailableNames) {
  auto& app = Application::shared();
  std::vector<std::string> outcomes;
  auto record = [&](std::optional<foundation::Error> e) {
    outcomes.push_back(e ? e->message : "ok");
  };
  // An empty list of names means alternate icons are unsupported, so the first request fails with
  // that message.
  app.setAvailableAlternateIconNames({});
  app.setAlternateIconName("AppIconSummer", record);
  env.runUntilIdle();
  app.setAvailableAlternateIconNames({"AppIconClassic", "AppIconSummer"});
  app.setAlternateIconName("AppIconSummer", record);
  // A name that is not in the list fails without changing the current choice, which stays
  // AppIconSummer.
  app.setAlternateIconName("AppIconWinter", record);
  env.runUntilIdle();
  EXPECT_EQ(outcomes, (std::vector<std::string>{"alternate icons are not supported", "ok",
                                                "no alternate icon named AppIconWinter"}));
  EXPECT_EQ(app.alternateIconName(), "AppIconSummer");
}

TEST_F(ApplicationTest, theChosenIconComesFromTheBundleAndOutlivesTheProcess) {
  auto& app = Application::shared();
  ASSERT_TRUE(app.supportsAlternateIcons());
  // The bundle declares ten alternate names. With no alternate chosen, iconImageName reports the
  // primary icon, AppIconClassic.
  EXPECT_EQ(app.availableAlternateIconNames().size(), 10u);
  EXPECT_EQ(app.alternateIconName(), std::nullopt);
  EXPECT_EQ(app.iconImageName(), "AppIconClassic");

  std::vector<bool> completed;
  app.setAlternateIconName("AppIconSummer",
                           [&](std::optional<foundation::Error> e) { completed.push_back(!e); });
  // The change completes later; until then the old icon is reported.
  EXPECT_EQ(app.alternateIconName(), std::nullopt);
  env.runUntilIdle();
  EXPECT_EQ(completed, std::vector<bool>{true});
  EXPECT_EQ(app.iconImageName(), "AppIconSummer");

  // The next run of the app (a fresh application object) reads the choice back.
  app.resetForTesting();
  EXPECT_EQ(app.alternateIconName(), "AppIconSummer");
  // Passing nullopt returns to the primary icon, and that choice is persisted as well.
  app.setAlternateIconName(std::nullopt);
  env.runUntilIdle();
  app.resetForTesting();
  EXPECT_EQ(app.alternateIconName(), std::nullopt);

  // A stored name the bundle does not declare, or a damaged file, is the primary icon.
  const auto file = foundation::DeviceDirectory::systemDir() / "app-icon.json";
  // The first string names an icon the bundle does not list, and the second is not JSON; both give
  // the primary icon.
  for (const char* stored : {R"({"alternateIconName": "AppIconWinter"})", "{not json"}) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(foundation::DeviceDirectory::writeFileAtomically(file, stored));
    app.resetForTesting();
    EXPECT_EQ(app.alternateIconName(), std::nullopt);
    EXPECT_EQ(app.iconImageName(), "AppIconClassic");
  }
  // What an outside hand leaves there is refused unread, once, and moved aside.
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    testing::placeHostileFile(file, c.kind, foundation::JsonLimits{}.maxBytes);
    app.resetForTesting();
    // The capture starts after the reset, so the refusal has to happen on the first iconImageName
    // read and not during the reset.
    foundation::ConsoleCapture console;
    EXPECT_EQ(app.iconImageName(), "AppIconClassic");
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0].find(std::string("System/app-icon.json refused (") + c.reason), 0u)
        << console.lines()[0];
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
  }
}

TEST_F(ApplicationTest, canOpenAsksTheURLHandlersOwnAnswer) {
  auto& app = Application::shared();
  // With no URL handler installed, nothing can be opened.
  EXPECT_FALSE(app.canOpenURL("mailto:"));
  app.setURLHandler([](const std::string&) { return true; });
  // An open handler alone makes any URL with a scheme openable; "no scheme" still fails.
  EXPECT_TRUE(app.canOpenURL("mailto:"));
  EXPECT_FALSE(app.canOpenURL("no scheme"));
  // The second function answers canOpenURL on its own, so "mailto:" is now refused while https is
  // accepted.
  app.setURLHandler([](const std::string&) { return true; },
                    [](const std::string& url) { return url.starts_with("https:"); });
  EXPECT_FALSE(app.canOpenURL("mailto:"));
  EXPECT_TRUE(app.canOpenURL("https://example.com"));
  // The app's own scheme is always openable, even though the predicate accepts only https.
  EXPECT_TRUE(app.canOpenURL(Application::ownScheme() + "://open"));
}

}  // namespace
}  // namespace corvane::ui
