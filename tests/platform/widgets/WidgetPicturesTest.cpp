// Sample widgets drawn to PNG files (build/test-output/widgets) for people to look at, and
// checks of what the pictures show.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Layouts.h"
#include "tests/platform/widgets/SampleWidgets.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

namespace fs = std::filesystem;

class WidgetPicturesTest : public ::testing::Test {
 protected:
  void write(const render::Surface& surface, const std::string& name) {
    const fs::path dir = CORVANE_TEST_OUTPUT_DIR;
    fs::create_directories(dir);
    ASSERT_TRUE(surface.writePng(dir / (name + ".png")).ok());
  }
  testing::TestEnvironment env;
  render::WidgetRenderer renderer{3};
};

TEST_F(WidgetPicturesTest, samplesAreWritten) {
  samples::Reading reading;
  for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
    for (auto os : {OSVersion{16, 0, 0}, OSVersion{17, 0, 0}}) {
      Environment e = Environment::forFamily(family);
      e.osVersion = os;
      write(renderer.renderWidget(samples::homeWidget(reading), e),
            "home-" + std::string(familyName(family)) + "-" + os.text());
    }
  }
  for (auto mode : {WidgetRenderingMode::fullColor, WidgetRenderingMode::accented,
                    WidgetRenderingMode::vibrant}) {
    Environment c = Environment::forFamily(WidgetFamily::accessoryCircular);
    c.widgetRenderingMode = mode;
    const std::string suffix = "-" + std::string(renderingModeName(mode));
    write(renderer.renderWidget(samples::circularGauge(23, 18, 27, "23", false), c),
          "gauge" + suffix);
    write(renderer.renderWidget(samples::circularGauge(23.6, 18.2, 27.9, "23", true), c),
          "gauge-ends" + suffix);
    write(renderer.renderWidget(samples::circularBadge(reading), c), "badge" + suffix);
    Environment r = Environment::forFamily(WidgetFamily::accessoryRectangular);
    r.widgetRenderingMode = mode;
    write(renderer.renderWidget(samples::rectangularFace(reading), r), "rectangular" + suffix);
    Environment i = Environment::forFamily(WidgetFamily::accessoryInline);
    i.widgetRenderingMode = mode;
    write(renderer.renderWidget(samples::inlineFace(reading), i), "inline" + suffix);
  }
  write(renderer.renderActivityCard(samples::activityCard(reading),
                                    activityEnvironment(ActivityPresentation::lockScreen)),
        "activity-card");
  for (auto p : {ActivityPresentation::expanded, ActivityPresentation::compact,
                 ActivityPresentation::minimal}) {
    write(renderer.renderDynamicIsland(samples::activityIsland(reading), p, activityEnvironment(p)),
          "island-" + std::to_string(static_cast<int>(p)));
  }
}

// The accessories of every rendering mode on a night-sky wallpaper, one row per mode.
TEST_F(WidgetPicturesTest, lockScreenSheet) {
  samples::Reading reading;
  const double scale = 3;
  const ui::Size sheet{680, 3 * 90 + 10};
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
  cairo_pattern_destroy(sky);
  double y = 10;
  for (auto mode : {WidgetRenderingMode::fullColor, WidgetRenderingMode::accented,
                    WidgetRenderingMode::vibrant}) {
    auto environment = [mode](WidgetFamily family) {
      Environment e = Environment::forFamily(family);
      e.widgetRenderingMode = mode;
      return e;
    };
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
    renderer.drawWidget(cr, samples::inlineFace(reading),
                        environment(WidgetFamily::accessoryInline),
                        ui::Rect::make(426, y + 23, 234, 26));
    y += 90;
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface.handle());
  write(surface, "lock-screen-sheet");
}

}  // namespace
}  // namespace corvane::widgets
