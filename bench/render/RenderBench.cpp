// Time to draw a phone screen laid out like the main weather screen (header, large pixel
// digits, two paging panels with 10 daily and 24 hourly forecast rows, gradient scales and
// icons): a full frame, and a frame after one label changed.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace {

using namespace corvane;
using ui::Rect;

// Builds a centred white label in the given family and size and adds it to the parent; it returns
// the label so that a caller can keep one, as makeScreen does for the clock, and change its text
// later.
std::shared_ptr<ui::Label> label(ui::View& parent, Rect frame, const char* family, double size,
                                 std::string text) {
  auto l = ui::Label::make(frame);
  l->setFont(ui::Font::namedOrSystem(family, size));
  l->setText(std::move(text));
  l->setTextColor(ui::Color::white());
  l->setTextAlignment(ui::TextAlignment::center);
  parent.addSubview(l);
  return l;
}

// Adds an image view that scales the named picture to fit its frame without changing its aspect
// ratio.
void icon(ui::View& parent, Rect frame, const char* name) {
  auto view = ui::ImageView::make(frame);
  view->setImageNamed(name);
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  parent.addSubview(view);
}

// Adds a bar filled by a gradient running left to right, with rounded corners, a white border and
// 0.8 opacity, so each frame has to blend it over the background.
void scale(ui::View& parent, Rect frame, std::vector<ui::Color> colours) {
  auto bar = ui::View::make(frame);
  auto gradient = ui::GradientLayer::make();
  gradient->colors = std::move(colours);
  gradient->startPoint = {0, 0};
  gradient->endPoint = {1, 0};
  // The gradient's frame starts at 0, 0 in the bar's own coordinates, so it covers the bar
  // wherever the bar sits in its parent.
  gradient->frame = Rect::make(0, 0, frame.width(), frame.height());
  bar->layer().addSublayer(gradient);
  bar->layer().cornerRadius = 6;
  bar->layer().borderWidth = 1.5;
  bar->layer().borderColor = ui::Color::white();
  // Clipping cuts the square-cornered gradient layer to the bar's rounded corners.
  bar->setClipsToBounds(true);
  bar->setAlpha(0.8);
  parent.addSubview(bar);
}

// The clock is kept apart from the root so that afterOneLabelChanged can change its text between
// frames.
struct Screen {
  std::shared_ptr<ui::View> root;
  std::shared_ptr<ui::Label> clock;
};

Screen makeScreen() {
  // Installed before the first label asks for a font by its family name.
  render::installBundleFonts();
  Screen s;
  s.root = ui::View::make(Rect::make(0, 0, 390, 844));
  s.root->setBackgroundColor(ui::Color::rgba8(38, 52, 110));
  s.clock = label(*s.root, Rect::make(150, 14, 90, 20), "Minecraft", 15, "02:05");
  icon(*s.root, Rect::make(340, 14, 30, 20), "028-battery-3");
  label(*s.root, Rect::make(20, 50, 350, 30), "Minecraft", 22, "Shanghai");
  label(*s.root, Rect::make(20, 80, 350, 20), "Minecraft", 14, "Huangpu, Shanghai");
  label(*s.root, Rect::make(20, 110, 240, 200), "PixelPlay", 150, "24");
  icon(*s.root, Rect::make(270, 130, 90, 90), "031-cloudy-2");
  icon(*s.root, Rect::make(270, 230, 60, 60), "duck");
  const char* details[] = {"Partly Cloudy", "65 %", "20 % + 0.0", "NNE 12", "18 ~ 28", "26"};
  // Six details in two columns and three rows: x is 20 or 200 from i % 2 and y is 320, 350 or 380
  // from i / 2; for example, i = 3 gives 200, 350.
  for (int i = 0; i < 6; ++i) {
    label(*s.root, Rect::make(20 + (i % 2) * 180, 320 + (i / 2) * 30, 170, 24), "Minecraft", 17,
          details[i]);
  }
  auto pager = ui::ScrollView::make(Rect::make(0, 420, 390, 300));
  // The content is five pages of 390 points (1950 in all). Only the first two pages get views:
  // daily at x 0 and hourly at x 390.
  pager->setContentSize({390 * 5, 300});
  // At offset 0 the hourly page lies beyond the pager's 390-point width, and clipping keeps it out
  // of view.
  pager->setClipsToBounds(true);
  s.root->addSubview(pager);
  auto daily = ui::View::make(Rect::make(0, 0, 390, 300));
  auto hourly = ui::View::make(Rect::make(390, 0, 390, 300));
  pager->addSubview(daily);
  pager->addSubview(hourly);
  for (int i = 0; i < 10; ++i) {
    label(*daily, Rect::make(10, 10 + i * 28, 100, 24), "Minecraft", 15, "Mon 12");
    icon(*daily, Rect::make(170, 10 + i * 28, 24, 24), "031-rain-1");
    label(*daily, Rect::make(260, 10 + i * 28, 120, 24), "Minecraft", 15, "18 ~ 28");
  }
  // A grid of 6 columns and 4 rows. For i = 7, the column is 1 and the row is 1, so x = 72 and y =
  // 80; the icon sits 20 points and the temperature 46 points below the hour.
  for (int i = 0; i < 24; ++i) {
    const double x = 10 + (i % 6) * 62;
    const double y = 10 + (i / 6) * 70;
    label(*hourly, Rect::make(x, y, 60, 18), "Minecraft", 13, std::to_string(i) + ":00");
    icon(*hourly, Rect::make(x + 18, y + 20, 24, 24), "031-sun");
    label(*hourly, Rect::make(x, y + 46, 60, 18), "Minecraft", 13, "23");
  }
  auto panel = ui::View::make(Rect::make(0, 730, 390, 100));
  s.root->addSubview(panel);
  // A second family with non-Latin text, so that the frame also draws those glyphs.
  label(*panel, Rect::make(10, 0, 200, 20), "Zpix", 15, "空气质量指数");
  label(*panel, Rect::make(220, 0, 160, 50), "PixelPlay", 40, "42");
  scale(*panel, Rect::make(10, 30, 200, 12),
        {ui::Color::green(), ui::Color::yellow(), ui::Color::red(), ui::Color::purple()});
  scale(*panel, Rect::make(10, 70, 200, 12), {ui::Color::yellow(), ui::Color::red()});
  auto dots = ui::PageControl::make(Rect::make(0, 700, 390, 20));
  // Five dots, one for each of the pager's five page widths.
  dots->setNumberOfPages(5);
  s.root->addSubview(dots);
  return s;
}

void fullScreen(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  Screen s = makeScreen();
  // The argument, 1 or 2, is both the renderer's scale and the multiplier of the surface's size,
  // so at 2 the surface is 780 x 1688.
  render::ViewRenderer renderer(render::RenderOptions{static_cast<double>(state.range(0)), {}});
  render::Surface surface(390 * static_cast<int>(state.range(0)),
                          844 * static_cast<int>(state.range(0)));
  renderer.renderInto(surface, *s.root);  // fonts and images warm
  for (auto _ : state) {
    // Marking the root makes every iteration draw the whole tree and not only what changed.
    s.root->setNeedsDisplay();
    renderer.renderInto(surface, *s.root);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(fullScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The clock of the header changes every frame: the new text has to be laid out anew.
void afterOneLabelChanged(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  Screen s = makeScreen();
  render::ViewRenderer renderer;
  render::Surface surface(390, 844);
  renderer.renderInto(surface, *s.root);
  int minute = 0;
  for (auto _ : state) {
    ++minute;
    // The suffix is the whole counter, so no two iterations set the same text: minute 1 gives
    // "02:11.1" and minute 50 gives "02:10.50". Unlike fullScreen, the root is not marked here.
    s.clock->setText("02:" + std::to_string(10 + minute % 50) + "." + std::to_string(minute));
    renderer.renderInto(surface, *s.root);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(afterOneLabelChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
