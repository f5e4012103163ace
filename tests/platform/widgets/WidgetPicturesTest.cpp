// Sample widgets drawn to PNG files (build/test-output/widgets) for people to look at, and
// checks of what the pictures show.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/SymbolCatalog.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/SampleWidgets.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

namespace fs = std::filesystem;

class WidgetPicturesTest : public ::testing::Test {
 protected:
  void write(const render::Surface& surface, const std::string& name) {
    const fs::path dir = CORVANE_TEST_OUTPUT_DIR;
    // create_directories does nothing when the directory already exists, so every call may make
    // it.
    fs::create_directories(dir);
    // ASSERT inside this void helper only returns from the helper, so a failed PNG write is
    // recorded while the calling test goes on.
    ASSERT_TRUE(surface.writePng(dir / (name + ".png")).ok());
  }
  corvane::testing::TestEnvironment env;
  render::WidgetRenderer renderer{3};
};

// Every text of a sample shows whole (no line dropped or cut short) inside the widget.
void expectNothingCut(const View& view, const Environment& environment) {
  // The inspector gives each text node's frame, font and resolved layout for the family's size.
  const Inspector inspector = render::WidgetRenderer::inspect(view, environment);
  const ui::Size size = familySize(environment.widgetFamily);
  for (const InspectedNode& text : inspector.findAll(NodeKind::text)) {
    SCOPED_TRACE(text.text());
    EXPECT_EQ(text.resolved().drawnLines, 0);
    // A line box keeps a tenth of its font's size as air above and below the glyphs; that
    // air may reach past the widget's edge, the glyphs may not.
    EXPECT_TRUE(testsupport::within(text.frame(), ui::Rect::make(0, 0, size.width, size.height),
                                    0.1 * text.font().size()));
  }
}

TEST_F(WidgetPicturesTest, homeWidgetSamples) {
  samples::Reading reading;
  // Two families times two OS versions give four pictures; 16 and 17 differ by the content margin
  // that starts at 17.
  for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
    for (auto os : {OSVersion{16, 0, 0}, OSVersion{17, 0, 0}}) {
      SCOPED_TRACE(std::string(familyName(family)) + " " + os.text());
      Environment e = Environment::forFamily(family);
      e.osVersion = os;
      const View widget = samples::homeWidget(reading);
      expectNothingCut(widget, e);
      // The small widget shows no medium column.
      const Inspector inspector(widget, e);
      // The humidity text must be found in the medium widget and must be absent from the small
      // one.
      EXPECT_EQ(inspector.findText(reading.humidity).has_value(),
                family == WidgetFamily::systemMedium);
      write(renderer.renderWidget(widget, e),
            "home-" + std::string(familyName(family)) + "-" + os.text());
    }
  }
}

TEST_F(WidgetPicturesTest, lockScreenAndActivitySamples) {
  samples::Reading reading;
  // Each accessory is drawn once per rendering mode, and the mode's name becomes the file suffix,
  // so the three variants sit side by side.
  for (auto mode : {WidgetRenderingMode::fullColor, WidgetRenderingMode::accented,
                    WidgetRenderingMode::vibrant}) {
    Environment c = Environment::forFamily(WidgetFamily::accessoryCircular);
    c.widgetRenderingMode = mode;
    const std::string suffix = "-" + std::string(renderingModeName(mode));
    write(renderer.renderWidget(samples::circularGauge(23, 18, 27, "23", false), c),
          "gauge" + suffix);
    // The second gauge passes values with fractions and true as its last argument; its file is
    // named gauge-ends.
    write(renderer.renderWidget(samples::circularGauge(23.6, 18.2, 27.9, "23", true), c),
          "gauge-ends" + suffix);
    write(renderer.renderWidget(samples::circularBadge(reading), c), "badge" + suffix);
    Environment r = Environment::forFamily(WidgetFamily::accessoryRectangular);
    r.widgetRenderingMode = mode;
    // Only the rectangular face is checked for cut text; the other accessories are only drawn.
    expectNothingCut(samples::rectangularFace(reading), r);
    write(renderer.renderWidget(samples::rectangularFace(reading), r), "rectangular" + suffix);
    Environment i = Environment::forFamily(WidgetFamily::accessoryInline);
    i.widgetRenderingMode = mode;
    write(renderer.renderWidget(samples::inlineFace(reading), i), "inline" + suffix);
  }
  // The activity card and the island views are drawn once, outside the mode loop, each with an
  // environment built from its presentation.
  write(renderer.renderActivityCard(samples::activityCard(reading),
                                    activityEnvironment(ActivityPresentation::lockScreen)),
        "activity-card");
  for (auto p : {ActivityPresentation::expanded, ActivityPresentation::compact,
                 ActivityPresentation::minimal}) {
    // Each file name carries the presentation's enum value, so the names follow the enum's order.
    write(renderer.renderDynamicIsland(samples::activityIsland(reading), p, activityEnvironment(p)),
          "island-" + std::to_string(static_cast<int>(p)));
  }
}

// Every system symbol, named, on the widget blue.
TEST_F(WidgetPicturesTest, symbolSheet) {
  // Cells are 90 by 52 points, each holding a symbol at size 32 over its name at size 8, six cells
  // to a row.
  std::vector<View> rows;
  std::vector<View> row;
  for (const std::string& name : SymbolCatalog::names()) {
    row.push_back(VStack({Image::systemName(name).font(Font::custom("Minecraft", 32)),
                          Text(name).font(Font::custom("Minecraft", 8))})
                      .frame(90, 52));
    // std::exchange moves the full row into an HStack and leaves row empty for the next six.
    if (row.size() == 6) rows.push_back(HStack(std::exchange(row, {})));
  }
  // A last row of fewer than six symbols is still added.
  if (!row.empty()) rows.push_back(HStack(std::move(row)));
  const View sheet = VStack(std::move(rows)).padding(8).background(NamedColor::named("color_blue"));
  // Width is six cells, five gaps and 8 points of padding on each side; height allows four rows of
  // 52 with three gaps.
  write(renderer.renderView(sheet, {},
                            {6 * 90 + 5 * kDefaultSpacing + 16, 4 * 52 + 3 * kDefaultSpacing + 16}),
        "symbols");
}

// The accessories of every rendering mode on a night-sky wallpaper, one row per mode.
TEST_F(WidgetPicturesTest, lockScreenSheet) {
  samples::Reading reading;
  const double scale = 3;
  // Three rows of 90 points, one per rendering mode, plus a 10-point top margin.
  const ui::Size sheet{680, 3 * 90 + 10};
  // The surface is sized in pixels, so the point size is multiplied by the scale; cairo_scale then
  // lets all drawing use points.
  render::Surface surface(static_cast<int>(sheet.width * scale),
                          static_cast<int>(sheet.height * scale));
  cairo_t* cr = cairo_create(surface.handle());
  cairo_scale(cr, scale, scale);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, sheet.width, sheet.height);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.07, 0.19);
  cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.36, 0.30, 0.55);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.75, 0.55);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  // cairo_set_source keeps its own reference to the pattern, so the pattern can be released right
  // after painting.
  cairo_pattern_destroy(sky);
  double y = 10;
  for (auto mode : {WidgetRenderingMode::fullColor, WidgetRenderingMode::accented,
                    WidgetRenderingMode::vibrant}) {
    // Each environment captures the loop's mode, so all five accessories of a row share it.
    auto environment = [mode](WidgetFamily family) {
      Environment e = Environment::forFamily(family);
      e.widgetRenderingMode = mode;
      return e;
    };
    // Each 72-point cell is followed by a 10-point gap, so x runs 10, 92 and 174, then 256 for the
    // 160-wide face and 426 for the inline one.
    renderer.drawWidget(cr, samples::circularGauge(23, 18, 27, "23", false),
                        environment(WidgetFamily::accessoryCircular),
                        ui::Rect::make(10, y, 72, 72));
    renderer.drawWidget(cr, samples::circularGauge(23.6, 18.2, 27.9, "23", true),
                        environment(WidgetFamily::accessoryCircular),
                        ui::Rect::make(92, y, 72, 72));
    renderer.drawWidget(cr, samples::circularBadge(reading),
                        environment(WidgetFamily::accessoryCircular),
                        ui::Rect::make(174, y, 72, 72));
    renderer.drawWidget(cr, samples::rectangularFace(reading),
                        environment(WidgetFamily::accessoryRectangular),
                        ui::Rect::make(256, y, 160, 72));
    // The 26-point inline face is moved down by (72 - 26) / 2 = 23 to sit centred in its 72-point
    // row.
    renderer.drawWidget(cr, samples::inlineFace(reading),
                        environment(WidgetFamily::accessoryInline),
                        ui::Rect::make(426, y + 23, 234, 26));
    y += 90;
  }
  cairo_destroy(cr);
  // Flushing after the context is destroyed makes all drawing reach the surface's pixels before
  // they are written.
  cairo_surface_flush(surface.handle());
  write(surface, "lock-screen-sheet");
}

}  // namespace
}  // namespace corvane::widgets
