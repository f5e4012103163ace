// The chart screen: its scene, the hosted chart view it builds once from the handed-over
// document, touches reaching the charts through the window, its keys, and a picture.

#include "Corvane/screens/ChartUIViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/HostingView.h"
#include "platform/ui/Window.h"
#include "platform/widgets/HostingContent.h"
#include "platform/widgets/Inspector.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using widgets::InspectedNode;
using widgets::NodeKind;

// Reads the whole file at the sample path into one string and parses it, so each call returns a
// fresh copy of the document.
json::Value sample() {
  std::ifstream in(CORVANE_FORECAST_SAMPLE);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

class ChartUIViewControllerTest : public ::testing::Test {
 protected:
  ChartUIViewControllerTest() {
    // When the bundle has no short version, an empty string is stored.
    defaults->set("appVersion",
                  foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""));
    shared::ServiceSettings settings;
    // The legal-link test expects this base with "legal-attribution.html" appended.
    settings.baseURL = "https://service.test/";
    shared::ServiceSettings::setCurrent(settings);
  }
  ~ChartUIViewControllerTest() override {
    // Screens left on show stop their header's clock, as leaving the screen does.
    for (const auto& screen : opened) {
      if (auto header = screen->headerView.lock()) header->screenDidDisappear();
    }
    // This runs after the headers are stopped, so later tests start from fresh shared defaults
    // rather than the temperature and version set here.
    foundation::UserDefaults::resetSharedInstancesForTesting();
  }

  // The screen as the main screen opens it: data handed over, then shown in the window.
  std::shared_ptr<ChartUIViewController> open(std::optional<json::Value> document,
                                              std::optional<std::string> city) {
    auto screen = makeChartScene();
    // The screen is recorded before it is shown, so the destructor stops its header even when the
    // test fails later.
    opened.push_back(screen);
    screen->setChartData(std::move(document), std::move(city));
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Forcing layout here gives the container its final frame and lets the hosting view exist
    // before the caller inspects it.
    window->layoutIfNeeded();
    return screen;
  }

  // The hosting view is taken as the container's first subview. The result is null when the
  // container is gone or empty, or when its first subview is not a hosting view.
  static std::shared_ptr<ui::HostingView> host(ChartUIViewController& screen) {
    auto container = screen.view1.lock();
    if (!container || container->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<ui::HostingView>(container->subviews().front());
  }

  // Lays out first so the tree reflects any change since the last pass, such as a tap. The cast
  // assumes the content is HostingContent.
  static const widgets::ViewTree& tree(ui::HostingView& hosting) {
    hosting.layoutIfNeeded();
    return *std::static_pointer_cast<widgets::HostingContent>(hosting.content())->tree();
  }

  corvane::testing::TestEnvironment env;
  foundation::ConsoleCapture console;
  std::shared_ptr<foundation::UserDefaults> defaults = foundation::UserDefaults::standard();
  render::ViewRenderer renderer;
  std::shared_ptr<ui::Window> window = ui::Window::make();
  std::vector<std::shared_ptr<ChartUIViewController>> opened;
};

TEST_F(ChartUIViewControllerTest, theServedForecastShowsInTheContainerAtItsSize) {
  auto screen = open(sample(), "Tokyo");
  auto container = screen->view1.lock();
  auto hosting = host(*screen);
  ASSERT_TRUE(hosting);
  // The hosting view fills the container from its origin: a container 358 wide gives a frame of
  // (0, 0, 358, height).
  EXPECT_EQ(hosting->frame(),
            ui::Rect::make(0, 0, container->frame().width(), container->frame().height()));
  EXPECT_EQ(hosting->backgroundColor(), ui::Color::clear());

  const InspectedNode view = widgets::Inspector::rootOf(tree(*hosting));
  const auto charts = view.findAll(NodeKind::chart);
  // The sample yields one hourly chart with 24 points and one daily chart with 11.
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0].chartSpec()->points.size(), 24u);
  EXPECT_EQ(charts[1].chartSpec()->points.size(), 11u);
  EXPECT_TRUE(view.findText("Temperature Tokyo"));
  // The document goes to the console as the chart is built.
  EXPECT_TRUE(console.contains("fcsthourly24short"));
}

TEST_F(ChartUIViewControllerTest, withoutADocumentOrACityTheContainerStaysEmpty) {
  struct Case {
    const char* name;
    std::optional<json::Value> document;
    std::optional<std::string> city;
    bool printed;
  };
  // Printing depends only on the document: with no city the sample is still printed, yet nothing
  // is added to the container.
  const Case cases[] = {
      {"no document", std::nullopt, "Tokyo", false},
      {"no document, no city", std::nullopt, std::nullopt, false},
      {"no city", sample(), std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the console for each case keeps an earlier case's output from counting.
    console.clear();
    auto screen = open(c.document, c.city);
    EXPECT_TRUE(screen->view1.lock()->subviews().empty());
    EXPECT_EQ(console.contains("fcsthourly24short"), c.printed);
  }
  // An empty city still builds the chart.
  auto screen = open(sample(), "");
  ASSERT_TRUE(host(*screen));
  const InspectedNode view = widgets::Inspector::rootOf(tree(*host(*screen)));
  EXPECT_TRUE(view.findText("Temperature "));
}

TEST_F(ChartUIViewControllerTest, aTapInTheWindowSelectsTheHourUnderIt) {
  auto screen = open(sample(), "Tokyo");
  auto hosting = host(*screen);
  ASSERT_TRUE(hosting);
  ui::Point target;
  {
    const InspectedNode view = widgets::Inspector::rootOf(tree(*hosting));
    const InspectedNode hourly = view.findAll(NodeKind::chart)[0];
    const ui::Rect plot = hourly.chart()->plotFrame;
    const ui::Point inHost{hourly.frame().minX() + plot.midX(),
                           hourly.frame().minY() + plot.midY()};
    target = hosting->convertToView(inHost, nullptr);
  }
  window->tap(target);
  const InspectedNode after = widgets::Inspector::rootOf(tree(*hosting));
  // The annotation box: its temperature text ends in " °".
  const auto boxes = after.findAll([](const InspectedNode& n) {
    return n.kind() == NodeKind::text && n.text().ends_with(" \u00b0");
  });
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ChartUIViewControllerTest, keysGoBackAndOpenTheLegalAttributionPage) {
  // The chart screen is presented over a plain base screen, so that back has a screen to return
  // to.
  auto presenter = std::make_shared<BaseUIViewController>();
  window->setRootViewController(presenter);
  window->makeKeyAndVisible();
  auto screen = makeChartScene();
  presenter->present(screen, false);
  ASSERT_EQ(window->topViewController(), screen);

  // The opened URL is recorded by the application, and no chart data is needed for these keys.
  screen->actionLegalLink();
  EXPECT_EQ(ui::Application::shared().openedURLs(),
            (std::vector<std::string>{"https://service.test/legal-attribution.html"}));
  screen->actionBack();
  // The dismissal finishes on a later main-queue turn, so the presenter is on top only after the
  // queue runs.
  env.runUntilIdle();
  EXPECT_EQ(window->topViewController(), presenter);
}

TEST_F(ChartUIViewControllerTest, picture) {
  // Celsius is set before opening, so the picture shows metric temperatures.
  defaults->set("temperature", std::string("temperature_c"));
  auto screen = open(sample(), "Tokyo");
  const render::Surface surface = render::ViewRenderer({2, std::nullopt}).render(*window);
  const std::filesystem::path dir = CORVANE_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  // Only the success of the write is checked, not the pixels; the output directory is created
  // first if missing.
  ASSERT_TRUE(surface.writePng(dir / "chart-screen.png").ok());
}

}  // namespace
}  // namespace corvane::app
