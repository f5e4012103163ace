/*
 * Holds the screen's construction, life cycle, panel layout, display-mode switching and the
 * drawing of the cached weather. Construction fills missing dependencies before the session is
 * made from them. viewDidLoad sends the token request, sets fonts and panel frames, asks for the
 * expanded mode and then draws the cache, which also copies the app group's place into it and
 * saves it. Every view goes through with(), so a missing outlet only skips its own step.
 */
#include "CorvaneWidget/TodayViewController.h"

#include <random>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"
#include "CorvaneWidget/GlobalConfig.h"
#include "CorvaneWidget/Outlet.h"
#include "CorvaneWidget/PublicFunction.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace corvane::today {
namespace {

// An absent text clears the label instead of leaving the old one.
void setText(const std::weak_ptr<ui::Label>& outlet, const std::optional<std::string>& text) {
  with(outlet, [&](ui::Label& label) { label.setText(text.value_or("")); });
}

void setImage(const std::weak_ptr<ui::ImageView>& outlet, std::string_view name) {
  with(outlet, [&](ui::ImageView& view) { view.setImage(ui::Image::named(name)); });
}

std::uint32_t uniformRandom() {
  // Seeded once from random_device on first use, and shared by every screen that was given no
  // random source.
  static std::mt19937 engine{std::random_device{}()};
  return static_cast<std::uint32_t>(engine());
}

}  // namespace

std::shared_ptr<TodayViewController> TodayViewController::make(Dependencies dependencies) {
  // The constructor is protected, so make uses new directly. Every request callback then captures
  // weakSelf(), which relies on this shared ownership.
  return std::shared_ptr<TodayViewController>(new TodayViewController(std::move(dependencies)));
}

TodayViewController::TodayViewController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  // Gaps are filled before makeSession copies http into the session's options, and the second
  // air-quality source's handler calls random without checking it. By now settingUtility_ has
  // already loaded the cache, as its constructor does.
  if (!dependencies_.http) dependencies_.http = shared::ServiceSession::makeHttpClient();
  if (!dependencies_.random) dependencies_.random = uniformRandom;
  session_ = makeSession(dependencies_);
}

std::weak_ptr<TodayViewController> TodayViewController::weakSelf() {
  return std::static_pointer_cast<TodayViewController>(shared_from_this());
}

// ---- Life cycle ---------------------------------------------------------------------------

void TodayViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // The token's answer comes on a later turn of the main loop, so the cache below is shown
  // (with the app group's coordinates copied in) before the weather is asked for.
  requestToken();
  setupWidgetFonts();
  layoutWidgetViews();
  if (auto context = extensionContext()) {
    context->setWidgetLargestAvailableDisplayMode(ui::WidgetDisplayMode::expanded);
  }
  // The cache is drawn after the fonts, so applyLabelFont here can still override the pixel family
  // set on the wind and city labels.
  showCachedWeather();
}

void TodayViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
}

void TodayViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
}

void TodayViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
}

void TodayViewController::widgetPerformUpdate(UpdateCompletion completion) {
  if (completion) completion(ui::WidgetUpdateResult::newData);
}

void TodayViewController::widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode mode,
                                                           ui::Size maximumSize) {
  updateDisplayMode(mode, maximumSize);
}

void TodayViewController::actionCallApplication() {
  openContainingApp();
}

void TodayViewController::openContainingApp() {
  // Whether the URL opened is ignored, and with no context the tap does nothing.
  if (auto context = extensionContext()) context->openURL(std::string(kOpenAppURL), [](bool) {});
}

// ---- Fonts, layout, display modes ---------------------------------------------------------

void TodayViewController::setupWidgetFonts() {
  ui::Font::registerBundleFonts(foundation::Bundle::main().bundleDirectory());
  with(labelTemperature, [](ui::Label& label) {
    // Only the temperature takes the number font; the 18 labels below keep their scene sizes in
    // the pixel family.
    PublicFunction::setLabelFamily(label, GlobalConfig::pixelNumberFontName);
  });
  const std::weak_ptr<ui::Label> pixelLabels[] = {
      labelHumidity,      labelRain,          labelTemperatureRange, labelAQI,
      labelWind,          labelCity,          labelForecastDate1,    labelForecastDate2,
      labelForecastDate3, labelForecastDate4, labelForecastDate5,    labelForecastDate6,
      labelForecastTemp1, labelForecastTemp2, labelForecastTemp3,    labelForecastTemp4,
      labelForecastTemp5, labelForecastTemp6};
  for (const auto& outlet : pixelLabels) {
    with(outlet, [](ui::Label& label) {
      PublicFunction::setLabelFamily(label, GlobalConfig::pixelFontName);
    });
  }
}

void TodayViewController::layoutWidgetViews() {
  // Both panels take the root view's width. With the default heights the upper panel is 110 high.
  // The lower one starts at y = 110 + 2 = 112, is 110 + 20 = 130 high and keeps its x.
  const double width = view()->bounds().width();
  with(firstView, [&](ui::View& panel) {
    panel.setFrame(ui::Rect{panel.frame().origin, {width, widgetHeight}});
  });
  with(secondView, [&](ui::View& panel) {
    const ui::Rect frame = panel.frame();
    panel.setFrame(
        ui::Rect::make(frame.x(), widgetHeight + offsetHeight, width, widgetHeight + secondHeight));
  });
}

void TodayViewController::updateDisplayMode(ui::WidgetDisplayMode mode, ui::Size maximumSize) {
  // Compact takes the centre's maximum height as given. Expanded adds the two panel heights and
  // the gap: after the default layout, 110 + 130 + 2 = 242.
  double height = maximumSize.height;
  if (mode == ui::WidgetDisplayMode::expanded) {
    double first = 0;
    double second = 0;
    with(firstView, [&](ui::View& panel) { first = panel.frame().height(); });
    with(secondView, [&](ui::View& panel) { second = panel.frame().height(); });
    height = first + second + offsetHeight;
  }
  setPreferredContentSize(ui::Size{maximumSize.width, height});
  animateDisplayModeChange();
}

void TodayViewController::animateDisplayModeChange() {
  // The context's mode, which the centre sets before it tells the screen.
  auto context = extensionContext();
  const auto mode = context ? context->widgetActiveDisplayMode() : ui::WidgetDisplayMode::compact;
  auto weak = weakSelf();
  // The closure holds the screen weakly, so a screen released before the animation block runs is
  // left alone.
  ui::View::animate(kDisplayModeAnimationSeconds, [weak, mode] {
    if (auto self = weak.lock()) self->applyDisplayModeAlpha(mode);
  });
}

void TodayViewController::applyDisplayModeAlpha(ui::WidgetDisplayMode mode) {
  const bool expanded = mode == ui::WidgetDisplayMode::expanded;
  // Compact hides the line and the lower panel by alpha only. Their frames stay, and
  // updateDisplayMode reads the lower panel's height from them.
  with(lineLabel, [&](ui::Label& line) { line.setAlpha(expanded ? 0.5 : 0.0); });
  with(secondView, [&](ui::View& panel) { panel.setAlpha(expanded ? 1.0 : 0.0); });
}

// ---- The cache on screen ------------------------------------------------------------------

void TodayViewController::showCachedWeather() {
  auto& cache = settingUtility_;
  using shared::AppGroupKeys;
  // A value past what the cache may hold counts as none: the screen could not be drawn with it.
  auto appGroupText = [](shared::AppGroupTextKey key) {
    std::string value = shared::AppGroupReader::string(key).value_or("");
    // Such a value becomes "", and because saveSettings skips empty values, its stored key stays
    // untouched. An oversized latitude or longitude also stops the weather request, since
    // requestWeather sends nothing for "".
    return value.size() <= SettingUtility::kMaximumValueBytes ? value : std::string();
  };
  // Saving right away stores the app group's place before any answer arrives. requestWeather later
  // reads the coordinates from this cache, and the weather handler reads the unit from it.
  cache.latitude = appGroupText(AppGroupKeys::latitude);
  cache.longitude = appGroupText(AppGroupKeys::longitude);
  cache.temperatureUint = appGroupText(AppGroupKeys::temperatureUint);
  cache.location = appGroupText(AppGroupKeys::location);
  cache.saveSettings();

  setText(labelTemperature, cache.temperatureNumber);
  setText(labelRain, cache.rain);
  setText(labelHumidity, cache.humidity);
  setText(labelTemperatureRange, cache.temperatureRange);
  setText(labelAQI, cache.airAQI);
  setText(labelWind, cache.wind);
  with(labelWind, [&](ui::Label& label) {
    PublicFunction::applyLabelFont(label, cache.wind.value_or(""), 13);
  });
  setText(labelCity, cache.location);
  with(labelCity, [&](ui::Label& label) {
    PublicFunction::applyLabelFont(label, cache.location.value_or(""), 15);
  });

  const std::string icon = cache.currentWeatherIcon.value_or("");
  setImage(imageCurrentCurrentWeatherIcon, icon.empty() ? "blank" : icon);
  setImage(imageCurrentTemperatureUint,
           cache.temperatureUint == "imperial" ? "031-fahrenheit" : "031-celsius");

  const auto dates = forecastDateLabels();
  const auto temps = forecastTempLabels();
  const auto icons = forecastIcons();
  for (std::size_t i = 0; i < SettingUtility::kRowCount; ++i) {
    setText(dates[i], cache.dayForecastDate[i]);
    // The cache keeps the service's daily phrase, so it goes through the same icon table as a live
    // answer.
    setImage(icons[i], PublicFunction::weatherIconName(cache.dayForecastIcon[i].value_or("")));
    // A picture from the cache carries no phrase: a later answer without one keeps the
    // stored phrase.
    iconPhrases_[i].reset();
    setText(temps[i], cache.dayForecastTemp[i]);
  }
}

const std::optional<std::string>& TodayViewController::forecastIconPhrase(int row) const {
  // Rows count from 1. Row 0 wraps to a huge index, and that or any row past 6 makes at() throw
  // std::out_of_range.
  return iconPhrases_.at(static_cast<std::size_t>(row - 1));
}

std::array<std::weak_ptr<ui::Label>, 6> TodayViewController::forecastDateLabels() const {
  return {labelForecastDate1, labelForecastDate2, labelForecastDate3,
          labelForecastDate4, labelForecastDate5, labelForecastDate6};
}

std::array<std::weak_ptr<ui::Label>, 6> TodayViewController::forecastTempLabels() const {
  return {labelForecastTemp1, labelForecastTemp2, labelForecastTemp3,
          labelForecastTemp4, labelForecastTemp5, labelForecastTemp6};
}

std::array<std::weak_ptr<ui::ImageView>, 6> TodayViewController::forecastIcons() const {
  return {iconForecast1, iconForecast2, iconForecast3, iconForecast4, iconForecast5, iconForecast6};
}

}  // namespace corvane::today
