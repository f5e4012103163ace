/*
 * Lays out and styles the main screen once its outlets are connected. setupScrollViews first runs
 * setupAppearance, which sets per-device font sizes, the pixel fonts and the two gradient scales.
 * It then sets up two horizontal pagers with their page controls and the taps on the title labels.
 * Afterwards the layout keeps each page control and its scroll view in step, both as the pagers'
 * delegate and as the controls' target, pairing them by tag 1 or 2. It reaches the views only
 * through a weak pointer to the outlets and returns when they are gone. The closures it installs
 * hold it weakly.
 */
#include "Corvane/main/MainScreenLayout.h"

#include <cmath>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/shell/UIViewGradient.h"
#include "platform/foundation/Bundle.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"

namespace corvane::app {

namespace {

// There are two overloads: an initializer list for literal groups and a vector for the numbered
// lists. Either way, outlets that have expired are skipped.
template <class T>
void withEach(std::initializer_list<std::weak_ptr<T>> outlets,
              const std::function<void(T&)>& work) {
  for (const auto& outlet : outlets) {
    if (auto view = outlet.lock()) work(*view);
  }
}

template <class T>
void withEach(const std::vector<std::weak_ptr<T>>& outlets, const std::function<void(T&)>& work) {
  for (const auto& outlet : outlets) {
    if (auto view = outlet.lock()) work(*view);
  }
}

void setSystemFont(const std::weak_ptr<ui::Label>& outlet, double size) {
  if (auto label = outlet.lock()) label->setFont(ui::Font::system(size));
}

// The frame height is set equal to the point size, so size 28 gives a frame 28 high; the origin
// and width are kept.
void setSystemFontAndHeight(const std::weak_ptr<ui::Label>& outlet, double size) {
  auto label = outlet.lock();
  if (!label) return;
  label->setFont(ui::Font::system(size));
  ui::Rect frame = label->frame();
  frame.size.height = size;
  label->setFrame(frame);
}

void styleScale(const std::weak_ptr<ui::View>& outlet, const std::vector<ui::Color>& colors) {
  auto view = outlet.lock();
  if (!view) return;
  // The gradient is added first; the layer is then clipped to a rounded, white-bordered, slightly
  // transparent badge.
  addGradient(*view, colors, ACShadeDirection::leftToRight);
  // Pixel art draws a scale in a few flat bands: two for each step between its colours, and
  // one for the last.
  if (auto scale = std::dynamic_pointer_cast<ui::GradientLayer>(view->layer().sublayers().back())) {
    // Four colours give 2*3+1 = 7 bands; two colours give 3.
    scale->bands = 2 * static_cast<int>(colors.size() - 1) + 1;
  }
  view->layer().masksToBounds = true;
  view->layer().cornerRadius = 6;
  view->layer().borderWidth = 1.5;
  view->layer().borderColor = ui::Color::white();
  view->setAlpha(0.8);
}

void layOutPager(ui::ScrollView& scrollView, ui::PageControl& pageControl,
                 const ui::View& firstPage,
                 std::initializer_list<std::weak_ptr<ui::View>> laterPages) {
  // The content is the page count times the first page's size: 4 pages of a 375-wide page give a
  // content width of 1500.
  const int pages = pageControl.numberOfPages();
  const double width = firstPage.frame().width();
  const double height = firstPage.frame().height();
  scrollView.setContentSize({width * pages, height});
  scrollView.setPagingEnabled(true);
  scrollView.showsHorizontalScrollIndicator = false;
  scrollView.showsVerticalScrollIndicator = false;
  // Counting starts at 1 because the first page stays at 0. The counter advances even past an
  // expired outlet, so the pages after it keep their slots.
  int page = 1;
  for (const auto& outlet : laterPages) {
    if (auto view = outlet.lock()) view->setFrame(ui::Rect::make(page * width, 0, width, height));
    ++page;
  }
}

// The phones of the 4-inch class, whose large numbers are drawn smaller than the storyboard's.
bool isFourInchPhone(system::Model model) {
  using system::Model;
  return model == Model::iPhone5 || model == Model::iPhone5c || model == Model::iPhone5s ||
         model == Model::iPhoneSE;
}

// The first two generations of the 12.9-inch pad get the largest numbers; every later one has
// the smaller sizes of the other pads.
bool hasLargestPadNumbers(system::Model model) {
  return model == system::Model::iPadPro12_9 || model == system::Model::iPadPro12_9_2nd;
}

// The iPad's system fonts: the sizes of each group of labels, and the frame heights of the
// labels whose height follows their size.
void applyPadFonts(const MainOutlets& o, system::Model model) {
  setSystemFontAndHeight(o.labelLongTime, 32);
  setSystemFontAndHeight(o.labelCurrentWeather, 48);
  for (const auto& label :
       {o.labelHumidity, o.labelRain, o.labelWind, o.labelTemperatureRange, o.labelFeelslike}) {
    setSystemFontAndHeight(label, 28);
  }
  for (const auto& label : {o.labelAQI, o.labelAQI32, o.label12Hours, o.label24Hours})
    setSystemFont(label, 28);
  for (const auto& label : {o.labelAQI2, o.labelAQI4, o.labelAQID0, o.labelAQID50, o.labelAQID500})
    setSystemFont(label, 26);
  for (const auto& label : {o.labelAQIIndicator, o.labelUVText}) setSystemFont(label, 28);
  for (const auto& label : {o.labelUVMore, o.labelUV0, o.labelUV6, o.labelUV12})
    setSystemFont(label, 26);
  setSystemFont(o.labelUVIndicator, 28);
  setSystemFont(o.labelCurrentLocation, 26);
  setSystemFont(o.labelCurrentLocationSubtitle, 22);
  // The first two 12.9-inch generations get 550 and 500. Every other pad drops to 420 and 380 and
  // also lowers the listed captions.
  double big = 550;
  double number = 500;
  if (!hasLargestPadNumbers(model)) {
    // This overrides sizes set above, so it must come after them. labelLongTime gets font 26 but
    // keeps the frame height 32 set earlier, because setSystemFont leaves the frame alone.
    for (const auto& label :
         {o.labelAQI, o.labelAQI32, o.label12Hours, o.label24Hours, o.labelLongTime}) {
      setSystemFont(label, 26);
    }
    big = 420;
    number = 380;
  }
  setSystemFont(o.labelTemperature, big);
  setSystemFont(o.labelAQI3, number);
  setSystemFont(o.labelUVNumber, number);
  for (const auto& label : o.forecastDateLabels()) setSystemFont(label, 28);
  for (const auto& label : o.forecastTempLabels()) setSystemFont(label, 26);
  for (const auto& label : o.hourTimeLabels()) setSystemFont(label, 28);
  for (const auto& label : o.hourTempLabels()) setSystemFont(label, 26);
}

}  // namespace

std::shared_ptr<MainScreenLayout> MainScreenLayout::make(std::weak_ptr<MainOutlets> outlets,
                                                         bool isPad,
                                                         std::function<void()> titleTapped) {
  // The constructor is reached only through make, so the layout always lives in a shared_ptr.
  // setupScrollViews depends on that for shared_from_this.
  return std::shared_ptr<MainScreenLayout>(
      new MainScreenLayout(std::move(outlets), isPad, std::move(titleTapped)));
}

void MainScreenLayout::setupScrollViews() {
  // Appearance runs first, so the fonts and captions are in place before the pagers are laid out.
  setupAppearance();
  auto outlets = outlets_.lock();
  if (!outlets) return;
  const MainOutlets& o = *outlets;
  for (const auto& outlet : {o.labelCurrentLocation, o.labelCurrentLocationSubtitle}) {
    if (auto label = outlet.lock()) {
      label->setVerticalTextAlignment(VerticalAlignmentLabel::VerticalTextAlignment::center);
    }
  }
  withEach<ui::Button>({o.btnTempUnit, o.btnSetting, o.btnLocationSetting, o.btnRefresh, o.btnInfo},
                       [](ui::Button& button) {
                         button.imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
                       });

  auto self = shared_from_this();
  // The layout itself is each pager's scroll delegate, handed over as a weak reference.
  const std::weak_ptr<ui::ScrollViewDelegate> delegate(self);
  auto first = o.scrollView1.lock();
  auto firstControl = o.pageControl1.lock();
  auto firstPage = o.scrollSubview1.lock();
  if (first && firstControl && firstPage) {
    layOutPager(*first, *firstControl, *firstPage,
                {o.scrollSubview2, o.scrollSubview7, o.scrollSubview5, o.scrollSubview6});
    first->setDelegate(delegate);
  }
  auto second = o.scrollView2.lock();
  auto secondControl = o.pageControl2.lock();
  auto secondPage = o.scrollSubview3.lock();
  if (second && secondControl && secondPage) {
    layOutPager(*second, *secondControl, *secondPage, {o.scrollSubview4});
    second->setDelegate(delegate);
  }
  const std::weak_ptr<MainScreenLayout> weak = self;
  for (const auto& outlet : {o.pageControl1, o.pageControl2}) {
    auto control = outlet.lock();
    if (!control) continue;
    control->setBackgroundColor(ui::Color::clear());
    control->setNumberOfPages(control->numberOfPages());
    control->setCurrentPage(0);
    // The handler holds the layout weakly and scrolls only when the layout still exists and the
    // sender is a page control.
    control->addTarget(self, ui::ControlEvent::valueChanged, [weak](ui::Control& sender) {
      auto layout = weak.lock();
      if (auto* pageControl = dynamic_cast<ui::PageControl*>(&sender); layout && pageControl) {
        layout->scrollToPage(*pageControl);
      }
    });
  }
  for (const auto& outlet : {o.labelCurrentLocation, o.labelCurrentLocationSubtitle}) {
    if (auto label = outlet.lock()) {
      // A tap on either title label runs the titleTapped callback given to make, if one was given.
      label->setTapAction([weak] {
        auto layout = weak.lock();
        if (layout && layout->titleTapped_) layout->titleTapped_();
      });
    }
  }
  // The chart is shown only on system 16.0 or later; below that it keeps its state from the scene.
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 0)) {
    if (auto chart = o.viewChart.lock()) chart->setHidden(false);
  }
}

void MainScreenLayout::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  updatePageControl(scrollView);
}

void MainScreenLayout::updatePageControl(ui::ScrollView& scrollView) {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  std::shared_ptr<ui::ScrollView> pager;
  std::shared_ptr<ui::PageControl> control;
  // Tag 1 picks the first pager and control, and tag 2 the second; any other tag leaves both
  // empty, so nothing changes.
  if (scrollView.tag() == 1) {
    pager = outlets->scrollView1.lock();
    control = outlets->pageControl1.lock();
  } else if (scrollView.tag() == 2) {
    pager = outlets->scrollView2.lock();
    control = outlets->pageControl2.lock();
  }
  if (!pager || !control) return;
  // An offset of 750 on a 375-wide pager gives 2.0, page 2. An offset of 500 gives 1.33, which the
  // cast below truncates to page 1.
  const double page = pager->contentOffset().x / pager->frame().width();
  // A zero width (or an offset far off the content) gives no page number.
  if (!std::isfinite(page) || std::fabs(page) > 1e6) return;
  control->setCurrentPage(static_cast<int>(page));
}

void MainScreenLayout::scrollToPage(ui::PageControl& pageControl) {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  std::shared_ptr<ui::ScrollView> pager;
  // Scrolling is animated to the page's rect: page 2 of a 375-wide pager goes to x 750.
  if (pageControl.tag() == 1) pager = outlets->scrollView1.lock();
  if (pageControl.tag() == 2) pager = outlets->scrollView2.lock();
  if (!pager) return;
  const ui::Size size = pager->frame().size;
  pager->scrollRectToVisible(
      ui::Rect::make(size.width * pageControl.currentPage(), 0, size.width, size.height), true);
}

void MainScreenLayout::setupAppearance() {
  auto outlets = outlets_.lock();
  if (!outlets) return;
  const MainOutlets& o = *outlets;
  // The captions are set before the fonts, so applyLabelFont below sees the final text.
  if (auto label = o.labelAQI32.lock()) label->setText(GlobalConfig::captionAirQualityIndex());
  if (auto label = o.label12Hours.lock()) label->setText(GlobalConfig::caption12HoursForecast());
  if (auto label = o.label24Hours.lock()) label->setText(GlobalConfig::caption24HoursForecast());
  if (auto label = o.labelUVText.lock()) label->setText(GlobalConfig::captionUVIndex());

  const system::Model model = system::DeviceModel::current();
  // Phones other than the 4-inch class keep the storyboard's sizes.
  if (!system::DeviceModel::isPad(model)) {
    // The 4-inch phones (the simulator counts as what it simulates).
    if (isFourInchPhone(model)) {
      setSystemFont(o.labelTemperature, 280);
      setSystemFont(o.labelAQI3, 220);
      setSystemFont(o.labelUVNumber, 220);
    }
  } else {
    applyPadFonts(o, model);
  }

  // The bundle's font families are registered before the pixel fonts are applied, so the named
  // fonts can be found; without a "fonts" resource this step is skipped.
  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  auto pixel = [](ui::Label& label) { PublicFunction::setLabelPixelFont(label); };
  withEach<ui::Label>({o.labelLongTime, o.labelCurrentWeather, o.labelHumidity, o.labelRain,
                       o.labelWind, o.labelTemperatureRange, o.labelFeelslike, o.labelAQI,
                       o.labelAQI2, o.labelAQI4, o.labelAQID0, o.labelUV6, o.labelUV12,
                       o.labelUVMore, o.labelUV0, o.labelAQID50, o.labelAQID500},
                      pixel);
  withEach<ui::Label>({o.labelCurrentLocation, o.labelCurrentLocationSubtitle}, pixel);
  withEach<ui::Label>(o.forecastDateLabels(), pixel);
  withEach<ui::Label>(o.forecastTempLabels(), pixel);
  withEach<ui::Label>(o.hourTimeLabels(), pixel);
  withEach<ui::Label>(o.hourTempLabels(), pixel);
  // Each label keeps its current point size, already adjusted for the device above, and only its
  // family changes.
  withEach<ui::Label>({o.labelTemperature, o.labelAQI3, o.labelUVNumber}, [](ui::Label& label) {
    label.setFont(
        ui::Font::namedOrSystem(GlobalConfig::pixelNumberFontName, label.font().pointSize()));
  });
  withEach<ui::Label>(
      {o.labelAQI32, o.label12Hours, o.label24Hours, o.labelUVText}, [this](ui::Label& label) {
        // The size is 28 on a pad and 15 otherwise, applied with the label's own text, or "" when
        // it has none.
        PublicFunction::applyLabelFont(label, label.text().value_or(""), isPad_ ? 28 : 15);
      });

  // The AQI scale runs through four colours, giving 7 bands; the UV scale has two, giving 3.
  styleScale(o.viewAQIDescription,
             {ui::Color::green(), ui::Color::yellow(), ui::Color::red(), ui::Color::purple()});
  styleScale(o.viewUVDescription, {ui::Color::yellow(), ui::Color::red()});
}

}  // namespace corvane::app
