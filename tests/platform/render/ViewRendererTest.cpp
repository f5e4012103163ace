#include "platform/render/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/render/Pixels.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

using ui::Color;
using ui::Rect;

constexpr std::uint32_t kBlack = 0x000000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Pixels of `surface` inside `area` (pixels) that differ from `background`.
int inkInside(const Surface& surface, Rect area, std::uint32_t background) {
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
      count += surface.pixelRgba8(x, y) != background;
  return count;
}

// A kind of view the platform knows nothing of: a temperature trace on a scale of 0 to 10, the
// area under it filled, with a caption. It draws only through the painter.
class TraceView : public ui::View {
 public:
  static std::shared_ptr<TraceView> make(Rect frame) {
    return std::shared_ptr<TraceView>(new TraceView(frame));
  }
  void setValues(std::vector<double> values) {
    values_ = std::move(values);
    setNeedsDisplay();
  }
  void draw(ui::Painter& painter) override {
    const Rect b = bounds();
    std::vector<ui::Point> line;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      line.push_back(
          {b.x() + i * b.width() / (values_.size() - 1), b.maxY() - values_[i] / 10 * b.height()});
    }
    auto area = line;
    area.push_back({b.maxX(), b.maxY()});
    area.push_back({b.x(), b.maxY()});
    painter.fillPolygon(area, Color::green());
    painter.strokePolyline(line, Color::white(), 2);
    painter.drawText("27", Rect::make(b.x(), b.y(), 30, 12),
                     ui::TextStyle{*ui::Font::named("Minecraft", 10), Color::red()});
  }

 private:
  explicit TraceView(Rect frame) : View(frame) {}
  std::vector<double> values_{5, 5};
};

// A light that blinks by itself: on in even seconds of the clock, off in odd ones.
class BeaconView : public ui::View {
 public:
  static std::shared_ptr<BeaconView> make(Rect frame) {
    return std::shared_ptr<BeaconView>(new BeaconView(frame));
  }
  void draw(ui::Painter& painter) override {
    if (static_cast<long long>(std::floor(painter.time())) % 2 == 0) {
      painter.fillRect(bounds(), Color::white());
    }
  }
  bool animatesContent() const override { return true; }

 private:
  explicit BeaconView(Rect frame) : View(frame) {}
};

class ViewRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installBundleFonts().ok());
    root = ui::View::make(Rect::make(0, 0, 100, 60));
    root->setBackgroundColor(Color::black());
  }
  testing::TestEnvironment env;
  std::shared_ptr<ui::View> root;
  ViewRenderer renderer;
};

TEST_F(ViewRendererTest, fillsRectanglesAndRoundsCornersAtAnyScale) {
  auto box = ui::View::make(Rect::make(10, 10, 40, 20));
  box->setBackgroundColor(Color::red());
  box->layer().cornerRadius = 6;
  root->addSubview(box);
  for (double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    renderer.setScale(scale);
    Surface s = renderer.render(*root);
    EXPECT_EQ(s.width(), static_cast<int>(100 * scale));
    auto at = [&](double x, double y) { return s.pixelRgba8(int(x * scale), int(y * scale)); };
    EXPECT_EQ(at(30, 20), 0xFF0000FF);    // inside
    EXPECT_EQ(at(5, 5), kBlack);          // outside
    EXPECT_EQ(at(10.2, 10.2), kBlack);    // cut corner
    EXPECT_EQ(at(30, 10.2), 0xFF0000FF);  // straight top edge
  }
}

// The air-quality bar: green to purple left to right, 80 % opaque, a white border.
TEST_F(ViewRendererTest, drawsGradientLayersWithAlphaAndBorder) {
  auto bar = ui::View::make(Rect::make(0, 20, 100, 20));
  auto gradient = ui::GradientLayer::make();
  gradient->colors = {Color::green(), Color::yellow(), Color::red(), Color::purple()};
  gradient->startPoint = {0, 0};
  gradient->endPoint = {1, 0};
  gradient->frame = Rect::make(0, 0, 100, 20);
  bar->layer().addSublayer(gradient);
  bar->layer().cornerRadius = 6;
  bar->layer().borderWidth = 1.5;
  bar->layer().borderColor = Color::white();
  bar->setClipsToBounds(true);
  bar->setAlpha(0.8);
  root->addSubview(bar);

  Surface s = renderer.render(*root);
  // Near the ends the next colour has only just begun to mix in.
  EXPECT_TRUE(near(s.pixelRgba8(3, 30), rgba8(Color::rgba(0, 0.8, 0)), 25));
  EXPECT_TRUE(near(s.pixelRgba8(96, 30), rgba8(Color::rgba(0.5 * 0.8, 0, 0.5 * 0.8)), 25));
  EXPECT_TRUE(near(s.pixelRgba8(50, 20), rgba8(Color::white(0.8))));  // border
  EXPECT_EQ(s.pixelRgba8(0, 20), kBlack);                             // rounded corner
}

// A gradient runs in hard steps one point wide, as pixel art draws one: at any scale the
// screen pixels of one point share its colour, and the next point starts a new step.
TEST_F(ViewRendererTest, gradientsStepOncePerPointAtEveryScale) {
  struct Case {
    double scale;
    ui::Point end;  // the gradient runs from the top-left corner towards it
  } cases[] = {{1, {1, 0}}, {2, {1, 0}}, {3, {1, 0}}, {3, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "scale " << c.scale << ", to " << c.end.x << "," << c.end.y);
    auto bar = ui::View::make(Rect::make(0, 0, 40, 40));
    auto gradient = ui::GradientLayer::make();
    gradient->colors = {Color::green(), Color::yellow(), Color::red(), Color::purple()};
    gradient->startPoint = {0, 0};
    gradient->endPoint = c.end;
    gradient->frame = Rect::make(0, 0, 40, 40);
    bar->layer().addSublayer(gradient);
    ViewRenderer scaled(RenderOptions{c.scale, std::nullopt});
    const Surface s = scaled.render(*bar);

    const int step = static_cast<int>(c.scale);
    std::set<std::uint32_t> colours;
    for (int along = 0; along < s.width(); ++along) {
      auto at = [&](int i) { return c.end.x > 0 ? s.pixelRgba8(i, 7) : s.pixelRgba8(7, i); };
      colours.insert(at(along));
      EXPECT_EQ(at(along), at(along - along % step)) << "pixel " << along;
    }
    EXPECT_EQ(colours.size(), 40u);  // one step per point, each its own colour
  }
}

TEST_F(ViewRendererTest, scalesImagesByNearestNeighbour) {
  ui::Bitmap checker = ui::Bitmap::rgba(2, 2);
  for (int i : {0, 3}) std::fill_n(checker.data.begin() + i * 4, 4, std::uint8_t{255});
  auto view = ui::ImageView::make(ui::Image::fromBitmap(checker));
  view->setFrame(Rect::make(0, 0, 30, 30));
  root->addSubview(view);

  Surface s = renderer.render(*root);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) colours.insert(s.pixelRgba8(x, y));
  EXPECT_EQ(colours, (std::set<std::uint32_t>{kBlack, kWhite}));  // no blended edge pixels
  EXPECT_EQ(s.pixelRgba8(14, 14), kWhite);
  EXPECT_EQ(s.pixelRgba8(15, 14), kBlack);
  EXPECT_EQ(s.pixelRgba8(15, 15), kWhite);
}

// A picture kept in the renderer's premultiplied layout (drawn without a converted copy) reads,
// draws and composes exactly as the same picture in straight RGBA.
TEST_F(ViewRendererTest, anImageInEitherPixelLayoutReadsAndDrawsAlike) {
  ui::Bitmap straight = ui::Bitmap::rgba(4, 1);
  const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 128, 20, 40, 60, 7, 9, 9, 9, 0};
  std::copy(std::begin(pixels), std::end(pixels), straight.data.begin());
  const auto rgba = ui::Image::fromBitmap(straight);
  const auto premultiplied = ui::Image::fromBitmap(ui::Bitmap(straight).premultiplied());
  ASSERT_EQ(premultiplied->bitmap()->layout, ui::Bitmap::Layout::premultipliedArgb);

  auto drawn = [this](const std::shared_ptr<const ui::Image>& image) {
    auto view = ui::ImageView::make(image);
    view->setFrame(Rect::make(0, 0, 4, 1));
    root->addSubview(view);
    Surface s = renderer.render(*root);
    view->removeFromSuperview();
    std::vector<std::uint32_t> out;
    for (int x = 0; x < 4; ++x) out.push_back(s.pixelRgba8(x, 0));
    return out;
  };
  auto composed = [](const std::shared_ptr<const ui::Image>& image) {
    ui::ImageContext context({4, 1}, /*opaque=*/true, 1);
    context.draw(*image, {0, 0});
    std::vector<ui::Color> out;
    for (int x = 0; x < 4; ++x) out.push_back(*context.image()->pixelColor(x, 0));
    return out;
  };
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    // The alpha-7 pixel loses precision when premultiplied, and a clear one its colour.
    const auto a = *rgba->pixelColor(x, 0);
    const auto b = *premultiplied->pixelColor(x, 0);
    EXPECT_EQ(b.a, a.a);
    if (x == 3) continue;
    EXPECT_NEAR(b.r, a.r, x == 2 ? 0.1 : 1e-9);
    EXPECT_NEAR(b.g, a.g, x == 2 ? 0.1 : 1e-9);
  }
  EXPECT_EQ(drawn(premultiplied), drawn(rgba));
  const auto fromRgba = composed(rgba);
  const auto fromPremultiplied = composed(premultiplied);
  for (int x : {0, 1, 3}) EXPECT_EQ(fromPremultiplied[x], fromRgba[x]) << x;
}

TEST_F(ViewRendererTest, aspectFitLeavesBandsOutsideTheImage) {
  auto view = ui::ImageView::make(ui::Image::fromBitmap([] {
    ui::Bitmap b = ui::Bitmap::rgba(1, 1);
    b.data = {255, 0, 0, 255};
    return b;
  }()));
  view->setFrame(Rect::make(0, 0, 60, 20));
  view->setContentMode(ui::ContentMode::scaleAspectFit);
  root->addSubview(view);
  Surface s = renderer.render(*root);
  EXPECT_EQ(s.pixelRgba8(30, 10), 0xFF0000FF);
  EXPECT_EQ(s.pixelRgba8(5, 10), kBlack);
}

// Pixel fonts are drawn in hard pixels of the text colour, inside the label's frame.
TEST_F(ViewRendererTest, drawsPixelTextInsideItsLabelWithoutAntialiasing) {
  struct Case {
    const char* family;
    const char* text;
  };
  for (const Case& c :
       {Case{"PixelPlay", "27"}, Case{"Minecraft", "Sunny"}, Case{"Zpix", "紫外线指数"}}) {
    SCOPED_TRACE(c.family);
    auto label = ui::Label::make(Rect::make(10, 10, 80, 40));
    label->setFont(*ui::Font::named(c.family, 16));
    label->setText(c.text);
    label->setTextColor(Color::white());
    label->setTextAlignment(ui::TextAlignment::center);
    root->addSubview(label);

    Surface s = renderer.render(*root);
    const int total = inkInside(s, Rect::make(0, 0, 100, 60), kBlack);
    EXPECT_GT(total, 30);
    EXPECT_EQ(inkInside(s, label->frame(), kBlack), total);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) colours.insert(s.pixelRgba8(x, y));
    EXPECT_EQ(colours, (std::set<std::uint32_t>{kBlack, kWhite}));
    label->removeFromSuperview();
  }
}

// A pixel font is drawn, and measured, at the whole multiple of a grid of its faces nearest to
// the size asked, the same at every scale.
TEST_F(ViewRendererTest, pixelFontsDrawAndMeasureAtTheirSnappedSize) {
  struct Case {
    double scale;
    double asked;
    double drawnAs;
  } cases[] = {{1, 11, 10}, {2, 11, 10}, {3, 17, 16}, {1, 25, 24}, {3, 25, 24}, {2, 31, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked << " pt at " << c.scale << "x");
    ViewRenderer scaled(RenderOptions{c.scale, std::nullopt});
    auto picture = [&](double size) {
      auto label = ui::Label::make(Rect::make(0, 0, 140, 40));
      label->setBackgroundColor(Color::black());
      label->setFont(*ui::Font::named("Minecraft", size));
      label->setText("Tokyo 20");
      label->setTextColor(Color::white());
      const Surface s = scaled.render(*label);
      std::vector<std::uint32_t> pixels;
      for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) pixels.push_back(s.pixelRgba8(x, y));
      return pixels;
    };
    EXPECT_EQ(picture(c.asked), picture(c.drawnAs));
    EXPECT_DOUBLE_EQ(
        ui::Label::measureWidth("Tokyo 20", *ui::Font::named("Minecraft", c.asked)),
        TextPainter::shared().measureWidth("Tokyo 20", *ui::Font::named("Minecraft", c.drawnAs)));
    // A widget's block snaps as a label does: its box is that of the snapped size.
    const auto block = [](double size) {
      return TextPainter::shared().measureBlock("Tokyo 20", *ui::Font::named("Minecraft", size), -1,
                                                0);
    };
    EXPECT_EQ(block(c.asked).size, block(c.drawnAs).size);
  }
  // A width is the same at every scale.
  ViewRenderer once(RenderOptions{1, std::nullopt});
  const double atOne = ui::Label::measureWidth("Tokyo 20", *ui::Font::named("Minecraft", 13));
  ViewRenderer thrice(RenderOptions{3, std::nullopt});
  EXPECT_DOUBLE_EQ(ui::Label::measureWidth("Tokyo 20", *ui::Font::named("Minecraft", 13)), atOne);
  // The system font is not a pixel font: its size stays.
  EXPECT_LT(ui::Label::measureWidth("Tokyo 20", ui::Font::system(15)),
            ui::Label::measureWidth("Tokyo 20", ui::Font::system(16)));
}

TEST_F(ViewRendererTest, shrinksTextToFitTheWidthAndClipsOrTruncatesOthers) {
  auto fitted = ui::Label::make(Rect::make(0, 0, 40, 30));
  fitted->setFont(*ui::Font::named("Minecraft", 20));
  fitted->setText("Partly Cloudy");
  fitted->setTextColor(Color::white());
  fitted->setAdjustsFontSizeToFitWidth(true);
  fitted->setMinimumScaleFactor(0.1);
  root->addSubview(fitted);
  EXPECT_LT(fitted->effectivePointSize(), 20);
  Surface s = renderer.render(*root);
  EXPECT_GT(inkInside(s, Rect::make(0, 0, 40, 30), kBlack), 10);
  EXPECT_EQ(inkInside(s, Rect::make(40, 0, 60, 60), kBlack), 0);
}

TEST_F(ViewRendererTest, honoursScrollOffsetsAndPageDots) {
  auto scroll = ui::ScrollView::make(Rect::make(0, 0, 100, 40));
  scroll->setContentSize({200, 40});
  for (int page = 0; page < 2; ++page) {
    auto content = ui::View::make(Rect::make(page * 100, 0, 100, 40));
    content->setBackgroundColor(page == 0 ? Color::red() : Color::blue());
    scroll->addSubview(content);
  }
  scroll->setClipsToBounds(true);
  auto dots = ui::PageControl::make(Rect::make(0, 40, 100, 20));
  dots->setNumberOfPages(2);
  root->addSubview(scroll);
  root->addSubview(dots);

  EXPECT_EQ(renderer.render(*root).pixelRgba8(50, 20), 0xFF0000FF);
  scroll->setContentOffset({100, 0});
  dots->setCurrentPage(1);
  Surface s = renderer.render(*root);
  EXPECT_EQ(s.pixelRgba8(50, 20), 0x0000FFFF);
  EXPECT_GT(inkInside(s, Rect::make(0, 40, 100, 20), kBlack), 0);
  EXPECT_EQ(s.pixelRgba8(56, 50), kWhite);  // the current (second) dot is the bright one
  EXPECT_NE(s.pixelRgba8(42, 50), kWhite);
}

// Keyed animations show their value at the clock's time; the spinner moves on by itself.
TEST_F(ViewRendererTest, showsAnimationsAtTheClocksTime) {
  auto fading = ui::View::make(Rect::make(0, 0, 20, 20));
  fading->setBackgroundColor(Color::white());
  auto fade = ui::BasicAnimation::make("opacity");
  fade->fromValue = 0;
  fade->toValue = 1;
  fade->duration = 2;
  fading->layer().add(fade, "fade");
  auto spinner = ui::ActivityIndicatorView::make(Rect::make(40, 0, 20, 20));
  spinner->setColor(Color::white());
  root->addSubview(fading);
  root->addSubview(spinner);

  env.advance(1);
  EXPECT_TRUE(near(renderer.render(*root).pixelRgba8(10, 10), rgba8(Color::white(0.5))));
  EXPECT_TRUE(ViewRenderer::isAnimating(*root, foundation::MainLoop::main().now()));
  env.advance(2);
  EXPECT_EQ(renderer.render(*root).pixelRgba8(10, 10), kWhite);
  EXPECT_FALSE(ViewRenderer::isAnimating(*root, foundation::MainLoop::main().now()));

  spinner->startAnimating();
  EXPECT_TRUE(ViewRenderer::isAnimating(*root, foundation::MainLoop::main().now()));
  const Surface first = renderer.render(*root);
  env.advance(0.1);
  const Surface later = renderer.render(*root);
  int changed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 40; x < 60; ++x) changed += first.pixelRgba8(x, y) != later.pixelRgba8(x, y);
  EXPECT_GT(changed, 0);
}

TEST_F(ViewRendererTest, redrawIsNeededOnlyAfterAChange) {
  auto label = ui::Label::make(Rect::make(0, 0, 100, 20));
  root->addSubview(label);
  EXPECT_TRUE(ViewRenderer::needsDisplay(*root));
  renderer.render(*root);
  EXPECT_FALSE(ViewRenderer::needsDisplay(*root));
  label->setText("12:30");
  EXPECT_TRUE(ViewRenderer::needsDisplay(*root));
}

// The trace sits in a clipping panel at (10, 10), 60 points wide; the trace is 80 wide.
TEST_F(ViewRendererTest, drawsAViewKindOfItsOwnInItsPlaceClippedAndAgainAfterAChange) {
  auto panel = ui::View::make(Rect::make(10, 10, 60, 40));
  panel->setClipsToBounds(true);
  auto trace = TraceView::make(Rect::make(0, 0, 80, 40));
  panel->addSubview(trace);
  root->addSubview(panel);

  Surface s = renderer.render(*root);
  EXPECT_EQ(s.pixelRgba8(30, 40), 0x00FF00FF);  // under the level line at half the scale
  EXPECT_EQ(s.pixelRgba8(30, 30), kWhite);      // the line itself
  EXPECT_EQ(s.pixelRgba8(30, 25), kBlack);      // above it
  EXPECT_EQ(s.pixelRgba8(75, 40), kBlack);      // past the panel's edge
  int caption = 0;
  for (int y = 10; y < 22; ++y)
    for (int x = 10; x < 40; ++x) caption += s.pixelRgba8(x, y) == 0xFF0000FF;
  EXPECT_GT(caption, 5);
  EXPECT_FALSE(ViewRenderer::needsDisplay(*root));

  // Rising from 0 to 10: a quarter of the way along, the line is at a quarter of the scale.
  trace->setValues({0, 10});
  EXPECT_TRUE(ViewRenderer::needsDisplay(*root));
  s = renderer.render(*root);
  EXPECT_EQ(s.pixelRgba8(30, 45), 0x00FF00FF);
  EXPECT_EQ(s.pixelRgba8(30, 37), kBlack);
}

TEST_F(ViewRendererTest, aViewKindThatMovesByItselfKeepsFramesComingWhileShown) {
  auto beacon = BeaconView::make(Rect::make(0, 0, 10, 10));
  root->addSubview(beacon);
  auto now = [] { return foundation::MainLoop::main().now(); };
  EXPECT_TRUE(ViewRenderer::isAnimating(*root, now()));
  const bool evenSecond = static_cast<long long>(std::floor(now())) % 2 == 0;
  EXPECT_EQ(renderer.render(*root).pixelRgba8(5, 5), evenSecond ? kWhite : kBlack);
  env.advance(1);
  EXPECT_EQ(renderer.render(*root).pixelRgba8(5, 5), evenSecond ? kBlack : kWhite);
  beacon->setHidden(true);
  EXPECT_FALSE(ViewRenderer::isAnimating(*root, now()));
}

// A screen presented over another is drawn as opaque bands; the log keeps only what shows of
// the screen beneath, also where a text lies across the seam of two bands.
TEST_F(ViewRendererTest, theLogLeavesOutWhatOpaqueBandsHideTogether) {
  const ui::TextStyle style{*ui::Font::named("Minecraft", 10), Color::white()};
  auto label = [&](const char* text, double y) {
    auto l = ui::Label::make(Rect::make(10, y, 60, 16));
    l->setText(text);
    l->setFont(style.font);
    root->addSubview(l);
  };
  label("seam", 22);   // across the seam of the two opaque bands
  label("faint", 42);  // partly under the translucent band
  auto screen = ui::View::make(Rect::make(0, 0, 100, 60));
  for (const auto& [y, height, alpha] :
       {std::tuple{0.0, 30.0, 1.0}, {30.0, 20.0, 1.0}, {50.0, 10.0, 0.5}}) {
    auto band = ui::View::make(Rect::make(0, y, 100, height));
    band->setBackgroundColor(Color::rgba(0, 0, 0.3, alpha));
    screen->addSubview(band);
  }
  auto title = ui::Label::make(Rect::make(10, 4, 80, 16));
  title->setText("shown");
  title->setFont(style.font);
  screen->addSubview(title);
  root->addSubview(screen);

  for (double scale : {1.0, 2.0}) {
    DrawingLog log;
    DrawingLog::Scope scope(log);
    renderer.setScale(scale);
    renderer.render(*root);
    std::set<std::string> texts;
    for (const DrawingLog::Text& text : log.texts) texts.insert(text.string);
    EXPECT_EQ(texts, (std::set<std::string>{"faint", "shown"})) << "scale " << scale;
  }
}

TEST_F(ViewRendererTest, writesPngFiles) {
  const auto file = env.deviceDir() / "shot.png";
  ASSERT_TRUE(renderToPng(*root, file, 2).ok());
  auto image = ui::Image::fromFile(file);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bitmap()->width, 200);
  EXPECT_EQ(image->pixelColor(0, 0), Color::black());
  EXPECT_FALSE(renderToPng(*root, env.deviceDir() / "missing" / "shot.png").ok());
}

}  // namespace
}  // namespace corvane::render
