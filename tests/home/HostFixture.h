// A device directory of its own with the test extension installed, where the home host (or
// one of its parts) runs with the extensions answering in this process on the virtual clock.
// The app's URLs the host opens are recorded in `opened`.

#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "home/AppLauncher.h"
#include "home/HomeHost.h"
#include "platform/extensions/IntentsService.h"
#include "platform/extensions/LocalChannel.h"
#include "platform/foundation/MainLoop.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Window.h"
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {

// The intents extension's answer, in this process: always the same two places.
class FixedPlaces final : public intents::ConfigurationOptionsProvider {
 public:
  void provideOptions(std::string_view archive, std::string_view parameter,
                      OptionsCompletion completion) override {
    archives.emplace_back(archive);
    EXPECT_EQ(parameter, "place");
    completion(std::vector<intents::INObject>{{"Oslo", "Oslo"}, {"Kyoto", "Kyoto"}});
  }
  std::vector<std::string> archives;  // the configuration each request started from
};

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

class HostFixture : public ::testing::Test {
 protected:
  HostFixture() {
    std::filesystem::create_directories(extensionsDir());
    std::filesystem::create_directory_symlink(CORVANE_TEST_EXTENSION_DIR,
                                              extensionsDir() / "TestExtension");
    system::URLOpener::shared().registerHandler(AppLauncher::appScheme(),
                                                [this](const std::string& url) {
                                                  opened.push_back(url);
                                                  return true;
                                                });
  }
  ~HostFixture() override {
    if (host) host->stop();
    system::URLOpener::shared().resetForTesting();
  }

  std::filesystem::path extensionsDir() const { return environment.deviceDir() / "Extensions"; }
  std::filesystem::path shotsDir() const { return environment.deviceDir() / "shots"; }

  // What the host's parts are started with here: channels from channelFor(), pictures kept
  // in shotsDir().
  HostEnvironment hostEnvironment() {
    HostEnvironment parts;
    parts.extensionsDir = extensionsDir();
    parts.channelFactory = [this](const extensions::ExtensionBundleInfo& bundle) {
      return channelFor(bundle);
    };
    return parts;
  }

  // The channel to an installed extension: the test widget bundle unless a test says else.
  virtual std::shared_ptr<extensions::ExtensionChannel> channelFor(
      const extensions::ExtensionBundleInfo& bundle) {
    if (bundle.point == "intents-service") return intentsChannel();
    return widgetChannel();
  }
  std::shared_ptr<extensions::LocalChannel> widgetChannel() const {
    auto registry = std::make_shared<extensions::ExtensionRegistry>();
    registry->offerWidgetBundle(std::make_shared<testextension::TestWidgetBundle>());
    return std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests");
  }

  // Installs an extension bundle of `point` named `name` (its code answers through
  // channelFor()).
  void installExtension(const std::string& name, const std::string& point) {
    const auto directory = extensionsDir() / name;
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "Info.json")
        << R"({"CFBundleIdentifier": "com.corvane.tests.)" << name
        << R"(", "CFBundleExecutable": ")" << name
        << R"(", "NSExtension": {"NSExtensionPointIdentifier": ")" << point << R"("}})";
    std::ofstream(directory / (name + ".so")) << "";
  }
  // An intents extension beside the widget extension; it offers `places`.
  void installIntents() { installExtension("Intents", "intents-service"); }
  std::shared_ptr<extensions::ExtensionChannel> intentsChannel() const {
    auto registry = std::make_shared<extensions::ExtensionRegistry>();
    registry->offer(std::make_shared<extensions::IntentsService>(places));
    return std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests.Intents");
  }

  // A phone-sized window with `controller` as its root.
  void showInWindow(std::shared_ptr<ui::ViewController> controller) {
    window = ui::Window::make(ui::Window::sizeFor(ui::DeviceIdiom::phone));
    window->setRootViewController(std::move(controller));
    window->makeKeyAndVisible();
  }

  // Starts the host on `page` in a phone-sized window, and runs until it is idle.
  void startHost(const std::string& page = "home") {
    HomeHost::Options options;
    options.page = page;
    const HostEnvironment parts = hostEnvironment();
    options.extensionsDir = parts.extensionsDir;
    options.channelFactory = parts.channelFactory;
    options.snapshotDir = shotsDir();
    host = HomeHost::make(options);
    showInWindow(host->pageController());
    host->start();
    environment.runUntilIdle();
  }

  testing::TestEnvironment environment;
  std::vector<std::string> opened;
  std::shared_ptr<FixedPlaces> places = std::make_shared<FixedPlaces>();
  std::shared_ptr<HomeHost> host;
  std::shared_ptr<ui::Window> window;
};

}  // namespace corvane::home
