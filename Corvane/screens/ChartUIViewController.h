#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/ChartDataReceiver.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/json/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_CHART_OUTLETS(X) \
  X(HeaderUIView, headerView)    \
  X(ui::Button, btnBack)         \
  X(ui::View, view1)             \
  X(ui::View, view2)             \
  X(ui::Label, label1)

// The chart screen: the status header, a back key, a key to the weather data's legal
// attribution page and a container (`view1`) that shows the chart view (SalesOverviewChart)
// of the document and city the opening screen handed over. The chart is built once, when the
// screen loads, at the container's size then; without a document or a city the container stays
// empty. Built from resources/scenes/ChartUIViewController.json. Main thread.
class ChartUIViewController : public BaseUIViewController, public ChartDataReceiver {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "ChartUIViewController";
  // The legal attribution page, on the service's host.
  static constexpr std::string_view kLegalAttributionPath = "legal-attribution.html";

  CORVANE_SCENE_OUTLETS(CORVANE_CHART_OUTLETS)

  std::optional<json::Value> forecastsAllData;
  std::optional<std::string> city;

  void setChartData(std::optional<json::Value> data,
                    std::optional<std::string> cityTitle) override {
    forecastsAllData = std::move(data);
    city = std::move(cityTitle);
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  void actionBack();
  void actionLegalLink();

  // The address actionLegalLink opens.
  static std::string legalAttributionURL();

 private:
  void buildChart();
};

// A chart screen built from its scene and connected.
std::shared_ptr<ChartUIViewController> makeChartScene();
// Registers the chart screen in the main storyboard (the main screen's chart key opens it), and
// its preparation (ChartDataReceiver::prepare): a second after the first weather answer of the
// process is shown, its charts are made and laid out once, unseen, so that the fonts they use
// and the texts they measure are ready when a person opens the screen, whose first frame then
// fits in a frame's time.
void registerChartScene();

}  // namespace corvane::app
