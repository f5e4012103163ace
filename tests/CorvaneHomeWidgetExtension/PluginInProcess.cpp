// The widget extension as the host runs it: the plug-in built in its bundle directory, loaded
// by the runner in a process of its own, answering through its one exported entry.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionProcess.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

const std::vector<std::string> kHomeWidgets = {"CorvaneWatchHomeWidget", "CorvaneSimpleHomeWidget",
                                               "CorvaneHomeWidget"};

class PluginTest : public ::testing::Test {
 protected:
  // The runner inherits this process's environment: the extension's process reads Chinese.
  PluginTest() {
    if (const char* language = std::getenv("CORVANE_LOCALIZATION")) language_ = language;
    ::setenv("CORVANE_LOCALIZATION", "zh-Hans", 1);
    auto bundle = ExtensionBundleInfo::read(CORVANE_WIDGET_EXTENSION_DIR);
    EXPECT_TRUE(bundle) << (bundle ? "" : bundle.error().message);
    process = ExtensionProcess::make({CORVANE_EXTENSION_RUNNER, *bundle, {}});
    client.emplace(process);
  }
  ~PluginTest() override {
    client.reset();
    process->stop();
    if (language_) {
      ::setenv("CORVANE_LOCALIZATION", language_->c_str(), 1);
    } else {
      ::unsetenv("CORVANE_LOCALIZATION");
    }
  }

  WidgetBundleDescription describe(widgets::OSVersion version) {
    std::optional<foundation::Result<WidgetBundleDescription>> answer;
    client->describe(version, [&](auto result) { answer = std::move(result); });
    for (int round = 0; round < 4 && !answer; ++round) {
      if (!process->waitUntilAnswered(60)) break;
      environment.runUntilIdle();
    }
    EXPECT_TRUE(answer && *answer) << (answer && !*answer ? answer->error().message : "no answer");
    return answer && *answer ? std::move(**answer) : WidgetBundleDescription{};
  }

  testing::TestEnvironment environment;
  std::shared_ptr<ExtensionProcess> process;
  std::optional<WidgetExtensionClient> client;

 private:
  std::optional<std::string> language_;
};

TEST_F(PluginTest, listsTheBundlesWidgetsByVersionInTheExtensionsOwnLanguage) {
  struct Case {
    widgets::OSVersion version;
    bool placeholders;  // below 16.0 the lock-screen slots hold placeholders without families
  };
  for (const Case& c : {Case{{14, 0, 0}, true}, Case{{17, 0, 0}, false}}) {
    SCOPED_TRACE(c.version.text());
    const WidgetBundleDescription bundle = describe(c.version);
    ASSERT_GE(bundle.widgets.size(), 3u);
    std::vector<std::string> kinds;
    for (const auto& widget : bundle.widgets) kinds.push_back(widget.kind);
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 3), kHomeWidgets);
    const auto emptySlots =
        std::count(kinds.begin(), kinds.end(), std::string("CorvaneLockScreenEmptyHomeWidget"));
    EXPECT_EQ(emptySlots > 0, c.placeholders);
    // The description comes from the extension's own table: the app's has no such entry.
    EXPECT_EQ(bundle.widgets[0].description, "天气预报、温度、湿度、降雨和风。");
    EXPECT_EQ(bundle.widgets[0].intentType, "DynamicConfigurationIntent");
  }
  EXPECT_EQ(process->launches(), 1);
}

}  // namespace
}  // namespace corvane::extensions
