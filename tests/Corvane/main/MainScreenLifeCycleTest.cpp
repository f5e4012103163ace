// The main screen's life cycle, navigation, refresh button and layout.

#include <gtest/gtest.h>

#include "Corvane/shell/ChartDataReceiver.h"
#include "Corvane/shell/SunriseDataReceiver.h"
#include "MainScreenFixture.h"
#include "WeatherDocuments.h"
#include "platform/system/LiveActivityCenter.h"
#include "platform/ui/Layer.h"
#include "platform/widgets/WidgetCenter.h"

namespace corvane::app {

// Screens of the same names as the real ones, for the openers to find.
class AboutUIViewController : public BaseUIViewController {};
// A screen with this class name for the sunrise opener. It notes that setForecasts10days was
// called at all, so a call carrying nullopt can be told apart from no call.
class SunriseUIViewController : public BaseUIViewController, public SunriseDataReceiver {
 public:
  void setForecasts10days(std::optional<std::vector<shared::DayForecast>> forecasts) override {
    received = true;
    forecasts10days = std::move(forecasts);
  }
  bool received = false;
  std::optional<std::vector<shared::DayForecast>> forecasts10days;
};
// The chart opener's screen. It keeps the document and title it was handed, and notes that the
// call happened.
class ChartUIViewController : public BaseUIViewController, public ChartDataReceiver {
 public:
  void setChartData(std::optional<json::Value> document,
                    std::optional<std::string> title) override {
    received = true;
    forecastsAllData = std::move(document);
    city = std::move(title);
  }
  bool received = false;
  std::optional<json::Value> forecastsAllData;
  std::optional<std::string> city;
};

namespace {

using system::ImpactFeedbackGenerator;
using test::MainScreenFixture;

class MainScreenLifeCycleTest : public MainScreenFixture {
 protected:
  // Puts a factory for the identifier into the "Main" storyboard and points the screen at it. The
  // openers build their screens from the storyboard by identifier.
  void registerScreen(const char* identifier, ui::Storyboard::Factory factory) {
    ui::Storyboard::registerScene("Main", identifier, std::move(factory));
    screen->setStoryboardName("Main");
  }
  std::size_t activityCount() const {
    return system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes").size();
  }
};

// Each of the four appearance changes writes "[]" to "Key_LocationData" in the app-group suite and
// asks for one widget reload. Removing the key between steps shows that every step wrote it again.
TEST_F(MainScreenLifeCycleTest, everyAppearanceAndDisappearanceWritesThePlacesAndReloadsWidgets) {
  build();
  const auto reloads = widgets::WidgetCenter::reloadCount();
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  appear();
  auto header = screen->headerView.lock();
  ASSERT_TRUE(header->automaticScheduleTimer1);
  EXPECT_TRUE(header->automaticScheduleTimer1->isValid());
  // Appearing starts the header's 10-second repeating timer. Disappearing invalidates it and
  // clears the pointer, as the retained timer shows below.
  EXPECT_EQ(header->automaticScheduleTimer1->intervalSeconds(), 10.0);
  EXPECT_EQ(suite->string("Key_LocationData"), "[]");
  suite->remove("Key_LocationData");
  disappear();
  EXPECT_EQ(header->automaticScheduleTimer1, nullptr);
  EXPECT_EQ(suite->string("Key_LocationData"), "[]");
  suite->remove("Key_LocationData");
  appear();
  auto timer = header->automaticScheduleTimer1;
  EXPECT_TRUE(timer && timer->isValid());
  disappear();
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(suite->string("Key_LocationData"), "[]");
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), reloads + 4);
}

TEST_F(MainScreenLifeCycleTest, liveActivitiesEndOnDisappearanceFromVersion16_1Only) {
  struct Case {
    SystemVersion version;
    std::size_t left;
  } cases[] = {{{16, 0}, 1}, {{16, 1}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version.minor);
    MainScreenEnvironment::setSystemVersion(c.version);
    build();
    appear();
    ASSERT_TRUE(system::LiveActivityCenter::shared()
                    .request("CorvaneLiveActivityAttributes", json::Value::object(),
                             shared::CorvaneLiveActivityAttributes::ContentState{}.encode())
                    .ok());
    disappear();
    env.runUntilIdle();
    EXPECT_EQ(activityCount(), c.left);
    EXPECT_EQ(screen->headerView.lock()->automaticScheduleTimer1, nullptr);
    // Any activity still running is ended at once, so the next case starts with none.
    for (const auto& activity :
         system::LiveActivityCenter::shared().activities("CorvaneLiveActivityAttributes")) {
      system::LiveActivityCenter::shared().end(activity.id, std::nullopt,
                                               system::ActivityDismissalPolicy::Immediate);
    }
    env.runUntilIdle();
  }
}

TEST_F(MainScreenLifeCycleTest, openersPresentOnlyScreensOfTheirClass) {
  build();
  appear();
  // The impact count is reset after appear(), so each action's single haptic is counted from 1.
  ImpactFeedbackGenerator::resetForTesting();
  screen->actionSetting();  // no storyboard name, no scene
  EXPECT_EQ(ImpactFeedbackGenerator::impactCount(), 1u);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  // The scene exists, but it does not build an AboutUIViewController, so nothing is presented; the
  // haptic still fires.
  registerScreen("AboutUIViewController", [] { return std::make_shared<ui::ViewController>(); });
  screen->actionSetting();  // a scene of another class
  EXPECT_EQ(ImpactFeedbackGenerator::impactCount(), 2u);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  registerScreen("AboutUIViewController", [] { return std::make_shared<AboutUIViewController>(); });
  // A screen of the right class is presented full screen, which makes the main screen disappear
  // (timer cleared). Dismissing it brings the main screen back and restarts the timer.
  screen->actionSetting();
  env.runUntilIdle();
  ASSERT_NE(screen->presentedViewController(), nullptr);
  EXPECT_EQ(screen->presentedViewController()->modalPresentationStyle(),
            ui::ModalPresentationStyle::fullScreen);
  EXPECT_EQ(screen->headerView.lock()->automaticScheduleTimer1, nullptr);  // the screen went off
  EXPECT_EQ(ImpactFeedbackGenerator::impactCount(), 3u);
  screen->presentedViewController()->dismiss(true);
  env.runUntilIdle();
  EXPECT_NE(screen->headerView.lock()->automaticScheduleTimer1, nullptr);  // and came back

  // The sunrise screen gets the daily forecasts: nothing before the first answer.
  auto sunrise = std::make_shared<SunriseUIViewController>();
  registerScreen("SunriseUIViewController", [sunrise] { return sunrise; });
  // Before any weather answer, the sunrise screen is still called, with no forecasts.
  screen->actionSunrise();
  EXPECT_TRUE(sunrise->received);
  EXPECT_FALSE(sunrise->forecasts10days.has_value());
  sunrise->dismiss(false);
  env.runUntilIdle();

  // The chart needs version 16: before it, a haptic and nothing else.
  registerScreen("ChartUIViewController", [] { return std::make_shared<ChartUIViewController>(); });
  // Below system version 16, actionChart gives only the haptic.
  MainScreenEnvironment::setSystemVersion({15, 7});
  ImpactFeedbackGenerator::resetForTesting();
  screen->actionChart();
  EXPECT_EQ(ImpactFeedbackGenerator::impactCount(), 1u);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(MainScreenLifeCycleTest, sunriseAndChartReceiveTheLastAnswerThroughTheirReceivers) {
  build();
  appear();
  answerToken();
  // A location is needed before requestWeather. The label text set here is what the chart later
  // gets as its title.
  screen->currentLocation() = {31.23, 121.47};
  screen->requestWeather();
  screen->labelCurrentLocation.lock()->setText("Shanghai");
  const json::Value document = test::weatherDocument();
  answerWeather(document);

  auto sunrise = std::make_shared<SunriseUIViewController>();
  registerScreen("SunriseUIViewController", [sunrise] { return sunrise; });
  screen->actionSunrise();
  ASSERT_EQ(screen->presentedViewController(), sunrise);
  ASSERT_TRUE(sunrise->forecasts10days.has_value());
  // The sunrise screen gets the daily forecasts read from the last answer's document.
  EXPECT_EQ(*sunrise->forecasts10days, shared::readWeatherRecord(document).days);
  sunrise->dismiss(false);
  env.runUntilIdle();

  // A chart scene that cannot take the data is not the chart screen: nothing is presented.
  registerScreen("ChartUIViewController", [] { return std::make_shared<AboutUIViewController>(); });
  screen->actionChart();
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  auto chart = std::make_shared<ChartUIViewController>();
  registerScreen("ChartUIViewController", [chart] { return chart; });
  screen->actionChart();
  ASSERT_EQ(screen->presentedViewController(), chart);
  EXPECT_EQ(chart->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
  // The chart gets the whole answer document, unchanged.
  EXPECT_EQ(chart->forecastsAllData, document);
  EXPECT_EQ(chart->city, "Shanghai");
}

// Refresh presses 0.5 s apart each send a weather request. The spin started by the first press
// stops one second after that press, even though the second press came later.
TEST_F(MainScreenLifeCycleTest, twoRefreshPressesSendTwoRequestsAndTheFirstStopEndsTheSpin) {
  build();
  appear();
  answerToken();
  screen->currentLocation() = {31.23, 121.47};
  const auto before = countRequests("getweather.aspx");
  auto icon = screen->btnRefresh.lock()->imageView();
  screen->actionRefresh();
  EXPECT_EQ(icon->layer().animation("rotationAnimation"), nullptr);  // starts on the next turn
  env.advance(0.5);
  screen->actionRefresh();
  env.runUntilIdle();
  // Two more weather requests than before the presses: the second press is not merged into the
  // first.
  EXPECT_EQ(countRequests("getweather.aspx"), before + 2);
  EXPECT_NE(icon->layer().animation("rotationAnimation"), nullptr);
  env.advance(0.5);  // one second after the first press
  EXPECT_EQ(icon->layer().animation("rotationAnimation"), nullptr);
}

TEST_F(MainScreenLifeCycleTest, transitionsAndOrientationAreOnlyLogged) {
  build();
  // On the phone, a size transition logs nothing.
  screen->viewWillTransitionToSize({844, 390});
  EXPECT_FALSE(console.contains("Transition"));
  // The model is read when the screen is built, so the pad case needs a new build.
  system::DeviceModel::setCurrentForTesting(system::Model::iPadPro11);
  build();
  screen->viewWillTransitionToSize({1366, 1024});
  EXPECT_TRUE(console.contains("Width:1366.0,Height:1024.0 Transition"));
  // A face-up orientation logs as not portrait when the screen appears.
  MainScreenEnvironment::setOrientation(DeviceOrientation::faceUp);
  appear();
  EXPECT_TRUE(console.contains("isPortrait:false"));
}

TEST_F(MainScreenLifeCycleTest, pagersPlaceTheirPagesAndFollowTheirControls) {
  build();
  screen->loadViewIfNeeded();
  auto pager1 = screen->scrollView1.lock();
  // Pages are 390 wide: the third page starts at 780 and the fifth at 1560, so five pages give a
  // content width of 1950.
  EXPECT_EQ(screen->scrollSubview7.lock()->frame(), ui::Rect::make(780, 0, 390, 360));
  EXPECT_EQ(screen->scrollSubview6.lock()->frame(), ui::Rect::make(1560, 0, 390, 360));
  EXPECT_EQ(pager1->contentSize(), (ui::Size{1950, 360}));
  EXPECT_TRUE(pager1->isPagingEnabled());

  // 779.9 / 390 = 1.9997, and the fractional part is dropped, giving page 1.
  pager1->setContentOffset({779.9, 0});
  screen->updatePageControl(*pager1);
  EXPECT_EQ(screen->pageControl1.lock()->currentPage(), 1);  // truncated
  // With zero width the page is not recalculated, so the control keeps page 1 even at offset 1200.
  pager1->setFrame(ui::Rect::make(0, 122, 0, 360));
  pager1->setContentOffset({1200, 0});
  screen->updatePageControl(*pager1);
  EXPECT_EQ(screen->pageControl1.lock()->currentPage(), 1);  // no width, no page
  // A scroll view that is not one of the screen's pagers leaves the first control as it was.
  auto other = ui::ScrollView::make();
  other->setTag(3);
  screen->updatePageControl(*other);
  EXPECT_EQ(screen->pageControl1.lock()->currentPage(), 1);

  // Picking page 1 on the second control scrolls its pager to 1 × 390.
  auto control2 = screen->pageControl2.lock();
  control2->setCurrentPage(1);
  control2->sendActions(ui::ControlEvent::valueChanged);
  EXPECT_EQ(screen->scrollView2.lock()->contentOffset().x, 390);
}

TEST_F(MainScreenLifeCycleTest, deviceClassFontsAndColourScales) {
  // By model name, as the device reports it; 0: the storyboard's size stays.
  struct Case {
    const char* model;
    double temperature;
    double number;
    double longTime;
  } cases[] = {{"iPhone 5", 280, 220, 0},
               {"iPhone 5c", 280, 220, 0},
               {"iPhone 5s", 280, 220, 0},
               {"iPhone SE", 280, 220, 0},
               {"iPhone SE 2nd gen", 0, 0, 0},
               {"iPhone 6", 0, 0, 0},
               {"iPhone 14", 0, 0, 0},
               {"iPad Pro 12.9-inch", 550, 500, 32},
               {"iPad Pro 12.9-inch 2nd gen", 550, 500, 32},
               {"iPad Pro 12.9-inch 3rd gen", 420, 380, 26},
               {"iPad Pro 12.9-inch 6th gen", 420, 380, 26},
               {"iPad Pro 11-inch", 420, 380, 26},
               {"iPad mini 6th gen", 420, 380, 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Fails when the name is not one the device model table knows.
    const auto model = system::DeviceModel::fromName(c.model);
    ASSERT_TRUE(model.has_value());
    system::DeviceModel::setCurrentForTesting(*model);
    build();
    auto pointSize = [](const auto& outlet) { return outlet.lock()->font().pointSize(); };
    // Sizes read before loadViewIfNeeded are the storyboard's. The device-class change is applied
    // during loading.
    const double storyboardTemperature = pointSize(screen->labelTemperature);
    const double storyboardNumber = pointSize(screen->labelAQI3);
    const double storyboardUV = pointSize(screen->labelUVNumber);
    const double storyboardLongTime = pointSize(screen->labelLongTime);
    screen->loadViewIfNeeded();
    EXPECT_EQ(pointSize(screen->labelTemperature),
              c.temperature ? c.temperature : storyboardTemperature);
    EXPECT_EQ(pointSize(screen->labelAQI3), c.number ? c.number : storyboardNumber);
    EXPECT_EQ(pointSize(screen->labelUVNumber), c.number ? c.number : storyboardUV);
    EXPECT_EQ(pointSize(screen->labelLongTime), c.longTime ? c.longTime : storyboardLongTime);
  }

  // After the loop, the last model's screen is still in place. Its air-quality scale has a
  // left-to-right gradient as its last sublayer, with a rounded, bordered, clipped and translucent
  // frame.
  auto scale = screen->viewAQIDescription.lock();
  auto gradient = std::dynamic_pointer_cast<ui::GradientLayer>(scale->layer().sublayers().back());
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->colors, (std::vector<ui::Color>{ui::Color::green(), ui::Color::yellow(),
                                                      ui::Color::red(), ui::Color::purple()}));
  EXPECT_EQ(gradient->startPoint, (ui::Point{0, 0}));
  EXPECT_EQ(gradient->endPoint, (ui::Point{1, 0}));
  EXPECT_EQ(scale->layer().cornerRadius, 6);
  EXPECT_EQ(scale->layer().borderWidth, 1.5);
  EXPECT_EQ(scale->layer().borderColor, ui::Color::white());
  EXPECT_TRUE(scale->clipsToBounds());
  EXPECT_EQ(scale->alpha(), 0.8);
  // The UV scale has its own two-colour gradient, from yellow to red.
  auto uv = std::dynamic_pointer_cast<ui::GradientLayer>(
      screen->viewUVDescription.lock()->layer().sublayers().back());
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->colors, (std::vector<ui::Color>{ui::Color::yellow(), ui::Color::red()}));
}

}  // namespace
}  // namespace corvane::app
