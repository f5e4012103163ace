// The main screen's pagers, captions, device-class fonts and colour scales.

#include <cmath>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/main/MainUIViewController.h"
#include "Corvane/shell/UIViewGradient.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Font.h"
#include "platform/widgets/WidgetCenter.h"

namespace corvane::app {

using foundation::Console;

namespace {

// Locks each weak outlet in list order and runs work only on views still alive. An expired outlet
// is skipped silently, so a missing view never stops the others from being styled.
template <class T>
void withEach(std::initializer_list<std::weak_ptr<T>> outlets,
              const std::function<void(T&)>& work) {
  for (const auto& outlet : outlets) {
    if (auto view = outlet.lock()) work(*view);
  }
}

// Same walk as the list overload, for the vectors returned by forecastDateLabels and the other
// collection methods. T must be given explicitly at the call, as every caller here does.
template <class T>
void withEach(const std::vector<std::weak_ptr<T>>& outlets, const std::function<void(T&)>& work) {
  for (const auto& outlet : outlets) {
    if (auto view = outlet.lock()) work(*view);
  }
}

// Swaps in a system font of the given point size and leaves the frame as it is. An expired outlet
// makes this a no-op.
void setSystemFont(const std::weak_ptr<ui::Label>& outlet, double size) {
  if (auto label = outlet.lock()) label->setFont(ui::Font::system(size));
}

// Also makes the frame exactly as tall as the font size, keeping origin and width. For example,
// size 28 gives a 28-point-high frame.
void setSystemFontAndHeight(const std::weak_ptr<ui::Label>& outlet, double size) {
  auto label = outlet.lock();
  if (!label) return;
  label->setFont(ui::Font::system(size));
  ui::Rect frame = label->frame();
  frame.size.height = size;
  label->setFrame(frame);
}

// Draws the colours left to right in the order given. It rounds the corners to 6 points, adds a
// white 1.5-point border and sets the whole scale to 80% opacity.
void styleScale(const std::weak_ptr<ui::View>& outlet, const std::vector<ui::Color>& colors) {
  auto view = outlet.lock();
  if (!view) return;
  addGradient(*view, colors, ACShadeDirection::leftToRight);
  // Clipping to bounds keeps the drawn content inside the rounded corners set just below.
  view->layer().masksToBounds = true;
  view->layer().cornerRadius = 6;
  view->layer().borderWidth = 1.5;
  view->layer().borderColor = ui::Color::white();
  view->setAlpha(0.8);
}

// Sizes the scroll content to the page control's page count, not to the number of views passed.
// Every page takes the first page's width and height. For example, a 375-wide first page with 5
// pages gives content 1875 wide, and the views in laterPages go to x = 375, 750, 1125 and 1500 in
// list order.
void layOutPager(ui::ScrollView& scrollView, ui::PageControl& pageControl,
                 const ui::View& firstPage,
                 std::initializer_list<std::weak_ptr<ui::View>> laterPages) {
  const int pages = pageControl.numberOfPages();
  const double width = firstPage.frame().width();
  const double height = firstPage.frame().height();
  scrollView.setContentSize({width * pages, height});
  scrollView.setPagingEnabled(true);
  scrollView.showsHorizontalScrollIndicator = false;
  scrollView.showsVerticalScrollIndicator = false;
  // Starts at 1 because the first page keeps its own frame at x = 0.
  int page = 1;
  for (const auto& outlet : laterPages) {
    if (auto view = outlet.lock()) view->setFrame(ui::Rect::make(page * width, 0, width, height));
    // Counts up even for an expired outlet, so each later view keeps the slot its place in the
    // list gives it.
    ++page;
  }
}

}  // namespace

// Runs setupAppearance first, then aligns, pages and wires the controls. shared_from_this requires
// the controller to be owned by a shared_ptr, or it throws.
void MainUIViewController::setupScrollViews() {
  setupAppearance();
  for (const auto& outlet : {labelCurrentLocation, labelCurrentLocationSubtitle}) {
    if (auto label = outlet.lock()) {
      label->setVerticalTextAlignment(VerticalAlignmentLabel::VerticalTextAlignment::center);
    }
  }
  withEach<ui::Button>({btnTempUnit, btnSetting, btnLocationSetting, btnRefresh, btnInfo},
                       [](ui::Button& button) {
                         button.imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
                       });

  auto self = std::static_pointer_cast<MainUIViewController>(shared_from_this());
  // The scroll views get the controller as a weak delegate, so they do not keep it alive.
  const std::weak_ptr<ui::ScrollViewDelegate> delegate(self);
  auto first = scrollView1.lock();
  auto firstControl = pageControl1.lock();
  auto firstPage = scrollSubview1.lock();
  // A pager whose scroll view, page control or first page is gone is neither laid out nor given a
  // delegate. The other pager still goes ahead.
  if (first && firstControl && firstPage) {
    // This list fixes the left-to-right order of the pages: subview 1 first, then 2, 7, 5 and 6.
    // The numbers in the names are not the visual order.
    layOutPager(*first, *firstControl, *firstPage,
                {scrollSubview2, scrollSubview7, scrollSubview5, scrollSubview6});
    // Both pagers share one delegate, so updatePageControl tells them apart by the scroll view's
    // tag.
    first->setDelegate(delegate);
  }
  auto second = scrollView2.lock();
  auto secondControl = pageControl2.lock();
  auto secondPage = scrollSubview3.lock();
  if (second && secondControl && secondPage) {
    layOutPager(*second, *secondControl, *secondPage, {scrollSubview4});
    second->setDelegate(delegate);
  }
  // The closures capture the controller weakly, so the controller-to-control-to-closure chain does
  // not keep the controller alive.
  const std::weak_ptr<MainUIViewController> weak = self;
  for (const auto& outlet : {pageControl1, pageControl2}) {
    auto control = outlet.lock();
    if (!control) continue;
    control->setBackgroundColor(ui::Color::clear());
    control->setNumberOfPages(control->numberOfPages());
    // Page 0 matches the pagers' initial zero offset.
    control->setCurrentPage(0);
    // A dot change scrolls the matching pager. The dynamic_cast drops a sender that is not a page
    // control.
    control->addTarget(self, ui::ControlEvent::valueChanged, [weak](ui::Control& sender) {
      auto screen = weak.lock();
      if (auto* pageControl = dynamic_cast<ui::PageControl*>(&sender); screen && pageControl) {
        screen->scrollToPage(*pageControl);
      }
    });
  }
  for (const auto& outlet : {labelCurrentLocation, labelCurrentLocationSubtitle}) {
    if (auto label = outlet.lock()) {
      // A tap on either the title or the subtitle calls locationTitleTapped.
      label->setTapAction([weak] {
        if (auto screen = weak.lock()) screen->locationTitleTapped();
      });
    }
  }
  // Below 16.0 the chart's hidden state is left as it was.
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 0)) {
    if (auto chart = viewChart.lock()) chart->setHidden(false);
  }
}

// Runs once scrolling settles after a flick, so the dots follow the page the scroll view came to
// rest on.
void MainUIViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  updatePageControl(scrollView);
}

// Tag 1 maps to the first pager and tag 2 to the second; any other tag does nothing. The page is
// offset divided by width, truncated. For example, offset 750 over width 375 gives page 2, and 560
// / 375 = 1.49 gives page 1.
void MainUIViewController::updatePageControl(ui::ScrollView& scrollView) {
  std::shared_ptr<ui::ScrollView> pager;
  std::shared_ptr<ui::PageControl> control;
  if (scrollView.tag() == 1) {
    pager = scrollView1.lock();
    control = pageControl1.lock();
  } else if (scrollView.tag() == 2) {
    pager = scrollView2.lock();
    control = pageControl2.lock();
  }
  if (!pager || !control) return;
  const double page = pager->contentOffset().x / pager->frame().width();
  // A zero width (or an offset far off the content) gives no page number.
  if (!std::isfinite(page) || std::fabs(page) > 1e6) return;
  // The cast truncates toward zero, and the range check above keeps the value inside int.
  control->setCurrentPage(static_cast<int>(page));
}

// Page n is brought into view as the rect starting at width × n, animated. For example, page 3 on
// a 375-wide pager starts at x = 1125. A tag other than 1 or 2 finds no pager and returns.
void MainUIViewController::scrollToPage(ui::PageControl& pageControl) {
  std::shared_ptr<ui::ScrollView> pager;
  if (pageControl.tag() == 1) pager = scrollView1.lock();
  if (pageControl.tag() == 2) pager = scrollView2.lock();
  if (!pager) return;
  const ui::Size size = pager->frame().size;
  pager->scrollRectToVisible(
      ui::Rect::make(size.width * pageControl.currentPage(), 0, size.width, size.height), true);
}

// The order of steps matters. The device-class sizes are set first, because the number labels
// later keep their current point size while only changing face. Setting sizes after that step
// would undo the face.
void MainUIViewController::setupAppearance() {
  if (auto label = labelAQI32.lock()) label->setText(GlobalConfig::captionAirQualityIndex());
  if (auto label = label12Hours.lock()) label->setText(GlobalConfig::caption12HoursForecast());
  if (auto label = label24Hours.lock()) label->setText(GlobalConfig::caption24HoursForecast());
  if (auto label = labelUVText.lock()) label->setText(GlobalConfig::captionUVIndex());

  // The model is read once, and every size choice below branches on it.
  const system::Model model = system::DeviceModel::current();
  const auto forecastDates = forecastDateLabels();
  const auto forecastTemps = forecastTempLabels();
  const auto hourDates = hourTimeLabels();
  const auto hourTemps = hourTempLabels();

  // Phones other than this model keep the sizes they were built with. Only its temperature,
  // air-quality and UV numbers are resized.
  if (!system::DeviceModel::isPad(model)) {
    // The 4-inch phones (the simulator counts as what it simulates).
    if (model == system::Model::iPhoneSE) {
      setSystemFont(labelTemperature, 280);
      setSystemFont(labelAQI3, 220);
      setSystemFont(labelUVNumber, 220);
    }
  } else {
    setSystemFontAndHeight(labelLongTime, 32);
    setSystemFontAndHeight(labelCurrentWeather, 48);
    for (const auto& label :
         {labelHumidity, labelRain, labelWind, labelTemperatureRange, labelFeelslike}) {
      setSystemFontAndHeight(label, 28);
    }
    for (const auto& label : {labelAQI, labelAQI32, label12Hours, label24Hours})
      setSystemFont(label, 28);
    for (const auto& label : {labelAQI2, labelAQI4, labelAQID0, labelAQID50, labelAQID500})
      setSystemFont(label, 26);
    for (const auto& label : {labelAQIIndicator, labelUVText}) setSystemFont(label, 28);
    for (const auto& label : {labelUVMore, labelUV0, labelUV6, labelUV12}) setSystemFont(label, 26);
    setSystemFont(labelUVIndicator, 28);
    setSystemFont(labelCurrentLocation, 26);
    setSystemFont(labelCurrentLocationSubtitle, 22);
    // These 550/500 sizes stay only for iPadPro12_9. Every other pad gets 420/380, and its
    // captions and time label drop from 28 or 32 to 26 points. Because this comes after the
    // 28-point calls above, it overrides them. labelLongTime keeps the 32-point frame height set
    // earlier.
    double big = 550;
    double number = 500;
    if (model != system::Model::iPadPro12_9) {
      for (const auto& label : {labelAQI, labelAQI32, label12Hours, label24Hours, labelLongTime}) {
        setSystemFont(label, 26);
      }
      big = 420;
      number = 380;
    }
    setSystemFont(labelTemperature, big);
    setSystemFont(labelAQI3, number);
    setSystemFont(labelUVNumber, number);
    for (const auto& label : forecastDates) setSystemFont(label, 28);
    for (const auto& label : forecastTemps) setSystemFont(label, 26);
    for (const auto& label : hourDates) setSystemFont(label, 28);
    for (const auto& label : hourTemps) setSystemFont(label, 26);
  }

  // Font families are registered before any pixel font is applied below. When there is no "fonts"
  // resource, nothing is registered.
  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  auto pixel = [](ui::Label& label) { PublicFunction::setLabelPixelFont(label); };
  withEach<ui::Label>(
      {labelLongTime, labelCurrentWeather, labelHumidity, labelRain, labelWind,
       labelTemperatureRange, labelFeelslike, labelAQI, labelAQI2, labelAQI4, labelAQID0, labelUV6,
       labelUV12, labelUVMore, labelUV0, labelAQID50, labelAQID500},
      pixel);
  withEach<ui::Label>({labelCurrentLocation, labelCurrentLocationSubtitle}, pixel);
  withEach<ui::Label>(forecastDates, pixel);
  withEach<ui::Label>(forecastTemps, pixel);
  withEach<ui::Label>(hourDates, pixel);
  withEach<ui::Label>(hourTemps, pixel);
  // Reuses the point size chosen above (for example 420 on a smaller pad) and swaps only the face
  // to the pixel number font.
  withEach<ui::Label>({labelTemperature, labelAQI3, labelUVNumber}, [](ui::Label& label) {
    label.setFont(
        ui::Font::namedOrSystem(GlobalConfig::pixelNumberFontName, label.font().pointSize()));
  });
  withEach<ui::Label>(
      {labelAQI32, label12Hours, label24Hours, labelUVText}, [this](ui::Label& label) {
        // Each caption's font is picked from its own text, at 28 on pad or 15 otherwise. A label
        // with no text counts as empty text.
        PublicFunction::applyLabelFont(label, label.text().value_or(""), isPad ? 28 : 15);
      });

  // The air-quality scale runs green to purple and the UV scale yellow to red. fillAirQuality and
  // applyWeather place indicators along these scales.
  styleScale(viewAQIDescription,
             {ui::Color::green(), ui::Color::yellow(), ui::Color::red(), ui::Color::purple()});
  styleScale(viewUVDescription, {ui::Color::yellow(), ui::Color::red()});
}

// Index i here lines up with index i of forecastTempLabels and forecastIcons. applyWeather fills
// all three with the same row, so the three lists must keep the same order and length.
std::vector<std::weak_ptr<ui::Label>> MainUIViewController::forecastDateLabels() const {
  return {labelForecastDate1, labelForecastDate2, labelForecastDate3, labelForecastDate4,
          labelForecastDate5, labelForecastDate6, labelForecastDate7, labelForecastDate8,
          labelForecastDate9, labelForecastDate10};
}

std::vector<std::weak_ptr<ui::Label>> MainUIViewController::forecastTempLabels() const {
  return {labelForecastTemp1, labelForecastTemp2, labelForecastTemp3, labelForecastTemp4,
          labelForecastTemp5, labelForecastTemp6, labelForecastTemp7, labelForecastTemp8,
          labelForecastTemp9, labelForecastTemp10};
}

std::vector<std::weak_ptr<ui::ImageView>> MainUIViewController::forecastIcons() const {
  return {iconForecast1, iconForecast2, iconForecast3, iconForecast4, iconForecast5,
          iconForecast6, iconForecast7, iconForecast8, iconForecast9, iconForecast10};
}

// Holds 24 labels in display order, aligned index by index with hourTempLabels and hourIcons.
std::vector<std::weak_ptr<ui::Label>> MainUIViewController::hourTimeLabels() const {
  return {label24HourDate1,  label24HourDate2,  label24HourDate3,  label24HourDate4,
          label24HourDate5,  label24HourDate6,  label24HourDate7,  label24HourDate8,
          label24HourDate9,  label24HourDate10, label24HourDate11, label24HourDate12,
          label24HourDate13, label24HourDate14, label24HourDate15, label24HourDate16,
          label24HourDate17, label24HourDate18, label24HourDate19, label24HourDate20,
          label24HourDate21, label24HourDate22, label24HourDate23, label24HourDate24};
}

std::vector<std::weak_ptr<ui::Label>> MainUIViewController::hourTempLabels() const {
  return {label24HourTemp1,  label24HourTemp2,  label24HourTemp3,  label24HourTemp4,
          label24HourTemp5,  label24HourTemp6,  label24HourTemp7,  label24HourTemp8,
          label24HourTemp9,  label24HourTemp10, label24HourTemp11, label24HourTemp12,
          label24HourTemp13, label24HourTemp14, label24HourTemp15, label24HourTemp16,
          label24HourTemp17, label24HourTemp18, label24HourTemp19, label24HourTemp20,
          label24HourTemp21, label24HourTemp22, label24HourTemp23, label24HourTemp24};
}

std::vector<std::weak_ptr<ui::ImageView>> MainUIViewController::hourIcons() const {
  return {icon24Hour1,  icon24Hour2,  icon24Hour3,  icon24Hour4,  icon24Hour5,  icon24Hour6,
          icon24Hour7,  icon24Hour8,  icon24Hour9,  icon24Hour10, icon24Hour11, icon24Hour12,
          icon24Hour13, icon24Hour14, icon24Hour15, icon24Hour16, icon24Hour17, icon24Hour18,
          icon24Hour19, icon24Hour20, icon24Hour21, icon24Hour22, icon24Hour23, icon24Hour24};
}

// Caches the first pager page's bounds in viewWidth and viewHeight. If that page is gone, the
// previous values stay and are logged as they are.
void MainUIViewController::initLayout() {
  Console::print("Width:" + shared::decimalText(screenWidth) +
                 ",Height:" + shared::decimalText(screenHeight) + " Init");
  if (auto page = scrollSubview1.lock()) {
    viewWidth = page->bounds().width();
    viewHeight = page->bounds().height();
  }
  Console::print("Width:" + shared::decimalText(viewWidth) +
                 ",Height:" + shared::decimalText(viewHeight) + " Layer1");
}

// Below 14.0 widgets are not reloaded.
void MainUIViewController::reloadWidgets() {
  if (MainScreenEnvironment::systemVersion().isAtLeast(14, 0)) {
    widgets::WidgetCenter::shared().reloadAllTimelines();
  }
}

}  // namespace corvane::app
