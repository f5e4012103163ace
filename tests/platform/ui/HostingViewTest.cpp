/*
 * Tests HostingView, which sizes, draws and passes touches to a HostedContent. RecordingContent
 * writes each call it receives as a string, and the fixture places the host at (20,100) with size
 * 200×120 inside a full-window root view. The content is laid out at the host's size, and again
 * only after a frame change or an invalidate. Touches are moved into content coordinates by
 * subtracting the host's origin, and moves and ends reach the content only when it accepted the
 * touch in touchBegan.
 */
#include "platform/ui/HostingView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Painter.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

// Content that writes down what its host asks of it, and takes touches left of x = 50.
class RecordingContent final : public HostedContent {
 public:
  std::vector<std::string> calls;

  void layout(Size size) override {
    calls.push_back("layout " + std::to_string(static_cast<int>(size.width)) + "x" +
                    std::to_string(static_cast<int>(size.height)));
  }
  void draw(Painter&) override { calls.emplace_back("draw"); }
  bool touchBegan(Point p) override {
    calls.push_back("began " + at(p));
    return p.x < 50;
  }
  void touchMoved(Point p) override { calls.push_back("moved " + at(p)); }
  void touchEnded(Point p) override { calls.push_back("ended " + at(p)); }
  void touchCancelled() override { calls.emplace_back("cancelled"); }
  // Calls the protected invalidate so a test can mark the content as changed from outside.
  void change() { invalidate(); }

 private:
  static std::string at(Point p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
};

class HostingViewTest : public ::testing::Test {
 protected:
  // The window is made key before the views are added, so window touches are routed through it.
  HostingViewTest() {
    window->makeKeyAndVisible();
    auto root = View::make(Rect::make(0, 0, 390, 844));
    root->addSubview(host);
    window->addSubview(root);
  }

  testing::TestEnvironment env;
  std::shared_ptr<RecordingContent> content = std::make_shared<RecordingContent>();
  // Built from content, which is declared earlier and so already exists; the constructor body then
  // uses both host and window.
  std::shared_ptr<HostingView> host = HostingView::make(content, Rect::make(20, 100, 200, 120));
  std::shared_ptr<Window> window = Window::make();
};

TEST_F(HostingViewTest, theContentIsLaidOutInTheHostsSizeAgainOnlyAfterAChange) {
  window->layoutIfNeeded();
  host->layoutIfNeeded();
  // Two layout passes give a single content layout at the host's size.
  EXPECT_EQ(content->calls, (std::vector<std::string>{"layout 200x120"}));

  content->calls.clear();
  host->setFrame(Rect::make(20, 100, 300, 80));
  // The frame change gives one layout at 300×80. The invalidate then sets needsDisplay and gives a
  // second layout at the same size.
  host->layoutIfNeeded();
  content->change();
  EXPECT_TRUE(host->needsDisplay());
  host->layoutIfNeeded();
  EXPECT_EQ(content->calls, (std::vector<std::string>{"layout 300x80", "layout 300x80"}));
}

TEST_F(HostingViewTest, windowTouchesReachTheContentInItsOwnCoordinates) {
  // In window coordinates; minus the host's origin (20,100) these become 10,10, then 25,30, then
  // 40,50.
  window->touchDown({30, 110});
  window->touchMove({45, 130});
  window->touchUp({60, 150});
  // Moves and the end of a touch the content declined go nowhere.
  window->touchDown({120, 110});
  // 120,110 arrives as 100,10, which the content declines, so this move and the following up are
  // dropped.
  window->touchMove({130, 110});
  window->touchUp({130, 110});
  // 25,105 arrives as 5,5 and is accepted, so the cancel is passed on.
  window->touchDown({25, 105});
  window->touchCancel();
  // The first layout happens while the first touch is dispatched, because nothing laid the window
  // out beforehand.
  EXPECT_EQ(content->calls,
            (std::vector<std::string>{"layout 200x120", "began 10,10", "moved 25,30", "ended 40,50",
                                      "began 100,10", "began 5,5", "cancelled"}));
}

TEST_F(HostingViewTest, aHostingControllersViewIsAClearHostOfItsContent) {
  auto controller = HostingController::make(content);
  auto view = controller->hostingView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->content(), content);
  EXPECT_EQ(view->backgroundColor(), Color::clear());
  EXPECT_TRUE(view->handlesTouches());
}

}  // namespace
}  // namespace corvane::ui
