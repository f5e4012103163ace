// Loading a plug-in into a process linked as the runner is: one copy of every platform
// singleton, the entry checked; and reading an extension's bundle.

#include "platform/extensions/Plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

namespace fs = std::filesystem;

TEST(PluginTest, thePluginUsesTheProcesssSingletonsNotCopiesOfItsOwn) {
  auto bundle = ExtensionBundleInfo::read(CORVANE_TEST_EXTENSION_DIR);
  ASSERT_TRUE(bundle) << bundle.error().message;
  auto plugin = Plugin::load(bundle->library);
  ASSERT_TRUE(plugin) << plugin.error().message;
  using Probe = void (*)(const void**, const void**, const void**);
  // The probe is the extern "C" function exported by TestExtensionEntry, cast to its signature.
  auto probe = reinterpret_cast<Probe>((*plugin)->symbol("corvane_test_extension_singletons"));
  ASSERT_NE(probe, nullptr);
  const void* mainLoop = nullptr;
  const void* mainBundle = nullptr;
  const void* widgetCenter = nullptr;
  probe(&mainLoop, &mainBundle, &widgetCenter);
  // Each address the plug-in reports equals this process's own singleton, so the plug-in shares
  // them instead of holding copies.
  EXPECT_EQ(mainLoop, &foundation::MainLoop::main());
  EXPECT_EQ(mainBundle, &foundation::Bundle::main());
  EXPECT_EQ(widgetCenter, &widgets::WidgetCenter::shared());

  ExtensionRegistry registry;
  (*plugin)->registerServices(registry);
  // The test extension registers one service, "widgets".
  EXPECT_EQ(registry.serviceNames(), std::vector<std::string>{"widgets"});
}

TEST(PluginTest, refusesLibrariesThatAreNoExtension) {
  // A missing file is Unavailable. libm loads but lacks the extension entry, which gives NotFound.
  auto missing = Plugin::load("/nonexistent/Nothing.so");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, foundation::ErrorKind::Unavailable);
  auto noEntry = Plugin::load("libm.so.6");
  ASSERT_FALSE(noEntry);
  EXPECT_EQ(noEntry.error().kind, foundation::ErrorKind::NotFound);
}

TEST(ExtensionBundleInfoTest, readsTheBundleAndRefusesLibrariesOutsideIt) {
  auto dir = testing::makeTempDir();
  // Writes a bundle folder: Info.json with the executable, display name and extension point, plus
  // an identifier only when one is given, and an empty Widgets.so beside it.
  auto write = [&](const fs::path& folder, const std::string& identifier, const std::string& point,
                   const std::string& executable) {
    fs::create_directories(folder);
    nlohmann::json info = {{"CFBundleExecutable", executable},
                           {"CFBundleDisplayName", "Shown " + identifier},
                           {"NSExtension", {{"NSExtensionPointIdentifier", point}}}};
    if (!identifier.empty()) info["CFBundleIdentifier"] = identifier;
    std::ofstream(folder / "Info.json") << info.dump();
    std::ofstream(folder / "Widgets.so") << "";
  };
  // A is valid. B has another extension point. C's executable reaches outside its folder. D has no
  // identifier. E names a library that is not there. No folder F is written.
  write(dir / "A", "a", "widget-extension", "Widgets");
  write(dir / "B", "b", "today-extension", "Widgets");
  write(dir / "C", "c", "widget-extension", "../A/Widgets");
  write(dir / "D", "", "widget-extension", "Widgets");
  write(dir / "E", "e", "widget-extension", "Missing");

  auto a = ExtensionBundleInfo::read(dir / "A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->identifier, "a");
  EXPECT_EQ(a->displayName, "Shown a");
  // The library path is the bundle folder, then the executable name with ".so".
  EXPECT_EQ(a->library, dir / "A" / "Widgets.so");
  // C, reaching into A's folder through "..", and D, without an identifier, are InvalidInput. E's
  // missing library and F's missing folder are NotFound.
  EXPECT_EQ(ExtensionBundleInfo::read(dir / "C").error().kind, foundation::ErrorKind::InvalidInput);
  EXPECT_EQ(ExtensionBundleInfo::read(dir / "D").error().kind, foundation::ErrorKind::InvalidInput);
  EXPECT_EQ(ExtensionBundleInfo::read(dir / "E").error().kind, foundation::ErrorKind::NotFound);
  EXPECT_EQ(ExtensionBundleInfo::read(dir / "F").error().kind, foundation::ErrorKind::NotFound);

  // Only bundles that read and match the point are found: A alone for widgets, since C, D and E
  // fail to read, and B alone for "today-extension".
  auto widgets = ExtensionBundleInfo::findAll(dir, ExtensionBundleInfo::kWidgetExtensionPoint);
  ASSERT_EQ(widgets.size(), 1u);
  EXPECT_EQ(widgets[0].identifier, "a");
  EXPECT_EQ(ExtensionBundleInfo::findAll(dir, "today-extension").size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::extensions
