/*
 * Runs the chart screen: the document and city stored by setChartData become, at view load, a
 * SalesOverviewChart hosted inside the container view1, and the header follows each appearance.
 * Registration also hands the receiver a once-per-process preparation that builds and lays out an
 * unseen chart.
 */
#include "Corvane/screens/ChartUIViewController.h"

#include <utility>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/screens/SalesOverviewChart.h"
#include "Corvane/shell/AppScene.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/ui/HostingView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"
#include "platform/widgets/HostingContent.h"

namespace corvane::app {

// The chart is built here only, so the data must be set through setChartData before the view
// loads; setting it afterwards changes nothing shown.
void ChartUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (auto back = btnBack.lock())
    back->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  buildChart();
}

void ChartUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
}

void ChartUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
}

void ChartUIViewController::didReceiveMemoryWarning() {
  BaseUIViewController::didReceiveMemoryWarning();
}

void ChartUIViewController::actionBack() {
  playMediumImpact();
  dismiss(true);
}

void ChartUIViewController::actionLegalLink() {
  PublicFunction::openURL(legalAttributionURL());
}

std::string ChartUIViewController::legalAttributionURL() {
  std::string base = shared::ServiceSettings::current().baseURL;
  // A trailing slash is dropped so the join has exactly one: a base of "X/" and of "X" both give
  // "X/legal-attribution.html"; an empty base gives "/legal-attribution.html".
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + std::string(kLegalAttributionPath);
}

void ChartUIViewController::buildChart() {
  if (!forecastsAllData) return;
  // The document is printed to the console when it renders, even if no city follows and nothing is
  // drawn.
  if (auto text = forecastsAllData->renderPretty(); text.ok()) foundation::Console::print(*text);
  if (!city) return;
  auto container = view1.lock();
  if (!container) return;
  auto chart = SalesOverviewChart::make(*forecastsAllData, *city);
  // The body closure holds the chart strongly, so the chart lives as long as the hosting content.
  auto content = widgets::HostingContent::make([chart] { return chart->body(); });
  // The chart tells its host when a selection changed; the host makes its body again.
  std::weak_ptr<widgets::HostingContent> weakContent = content;
  // The callback captures the content weakly: the content already owns the chart, so a strong
  // capture would keep both alive forever.
  chart->setOnChange([weakContent] {
    if (auto c = weakContent.lock()) c->bodyChanged();
  });
  auto host = ui::HostingController::make(content);
  auto hosted = host->view();
  hosted->setFrame(ui::Rect::make(0, 0, container->frame().width(), container->frame().height()));
  hosted->setBackgroundColor(ui::Color::clear());
  container->addSubview(hosted);
}

namespace {

ui::SceneConnections<ChartUIViewController> sceneConnections() {
  ui::SceneConnections<ChartUIViewController> connections;
  ChartUIViewController::connectOutlets(connections);
  connections.action("actionBack", &ChartUIViewController::actionBack)
      .action("actionLegalLink", &ChartUIViewController::actionLegalLink);
  return connections;
}

}  // namespace

std::shared_ptr<ChartUIViewController> makeChartScene() {
  auto screen = std::make_shared<ChartUIViewController>();
  // Built on the first call and reused by every later chart screen.
  static const auto connections = sceneConnections();
  loadAppScene(*screen, ChartUIViewController::kStoryboardIdentifier, connections);
  return screen;
}

namespace {

// After the answer's own turns, well before a person can reach the chart key.
constexpr double kPrepareAfterSeconds = 1.0;
// The charts' container on a phone (the scene's view1).
const ui::Size kChartArea{362, 642};

bool& prepared() {
  static bool done = false;
  return done;
}

[[maybe_unused]] const bool kChartPreparedResetRegistered =
    foundation::SingletonRegistry::add("ChartUIViewController", [] { prepared() = false; });

void prepareFirstFrame(const json::Value& forecastsAllData, const std::string& city) {
  // Once a process: the fonts stay loaded, and the axis's texts are much the same whatever the
  // answer.
  if (std::exchange(prepared(), true)) return;
  foundation::MainLoop::main().asyncAfter(kPrepareAfterSeconds, [forecastsAllData, city] {
    auto chart = SalesOverviewChart::make(forecastsAllData, city);
    // The chart is laid out at the phone container's size and then dropped with the closure;
    // nothing is added to any view.
    widgets::HostingContent::make([chart] { return chart->body(); })->layout(kChartArea);
  });
}

}  // namespace

void registerChartScene() {
  ui::Storyboard::registerScene(std::string(ui::Storyboard::kMainName),
                                std::string(ChartUIViewController::kStoryboardIdentifier),
                                [] { return makeChartScene(); });
  ChartDataReceiver::setPreparation(&prepareFirstFrame);
}

}  // namespace corvane::app
