// A declarative view hosted in a screen's view tree: drawn in the app's render pass where the
// host stands, made again after a change, and following the window's touches as taps and
// drags.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/render/ViewRenderer.h"
#include "platform/ui/HostingView.h"
#include "platform/ui/Window.h"
#include "platform/widgets/HostingContent.h"
#include "platform/widgets/Layouts.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

using ui::Color;
using ui::Point;
using ui::Rect;

const Color kRed = Color::rgba8(255, 0, 0);
const Color kBlue = Color::rgba8(0, 0, 255);

class WidgetHostingTest : public ::testing::Test {
 protected:
  WidgetHostingTest() {
    window->makeKeyAndVisible();
    auto root = ui::View::make(Rect::make(0, 0, 390, 844));
    root->setBackgroundColor(Color::white());
    host = ui::HostingView::make(content, Rect::make(40, 100, 200, 100));
    root->addSubview(host);
    window->addSubview(root);
  }

  // A colour filling the host: taps and drags on it are written down.
  widgets::View body() {
    return widgets::View(colour)
        .onTapGesture([this](Point p) { taps.push_back(p); })
        .onDragGesture(10, [this](Point p) { drags.push_back(p); });
  }

  Color colour = kRed;
  std::vector<Point> taps;
  std::vector<Point> drags;
  testing::TestEnvironment env;
  ViewRenderer renderer;
  std::shared_ptr<widgets::HostingContent> content =
      widgets::HostingContent::make([this] { return body(); });
  std::shared_ptr<ui::HostingView> host;
  std::shared_ptr<ui::Window> window = ui::Window::make();
};

TEST_F(WidgetHostingTest, theViewIsDrawnWhereTheHostStandsAndAgainAfterAChange) {
  Surface before = renderer.render(*window);
  EXPECT_EQ(before.pixel(45, 105), kRed);
  EXPECT_EQ(before.pixel(235, 195), kRed);
  EXPECT_EQ(before.pixel(35, 105), Color::white());
  EXPECT_EQ(before.pixel(245, 195), Color::white());

  colour = kBlue;
  content->bodyChanged();
  EXPECT_TRUE(host->needsDisplay());
  EXPECT_EQ(renderer.render(*window).pixel(140, 150), kBlue);
}

TEST_F(WidgetHostingTest, aShortTouchIsATapAndALongerOneADragInTheViewsCoordinates) {
  renderer.render(*window);
  window->tap({50, 120});
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0], (Point{10, 20}));

  window->touchDown({50, 120});
  window->touchMove({55, 120});  // not yet the drag's distance
  window->touchMove({70, 120});
  window->touchMove({90, 130});
  window->touchUp({90, 130});
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_EQ(drags, (std::vector<Point>{{30, 20}, {50, 30}}));
}

}  // namespace
}  // namespace corvane::render
