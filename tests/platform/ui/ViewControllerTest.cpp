/*
 * Tests view controller presentation through a window and the test environment's run loop. Each
 * test builds controllers, presents, dismisses, pushes or pops them, and drains the loop with
 * runUntilIdle before it checks. RecordingController writes each life-cycle call into a shared
 * Log, so the tests can compare the exact order of the load, appear and disappear calls across
 * controllers. What the log holds before the loop runs is what happened inside the call; anything
 * that shows up only afterwards, completions included, was deferred. Storyboard scenes are
 * registered through the static registerScene before a board can instantiate them.
 */
#include "platform/ui/ViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

using Log = std::vector<std::string>;

// Records every life-cycle call as "<name>.<call>".
class RecordingController : public ViewController {
 public:
  // log_ is a reference, so the Log passed in must outlive the controller; every test here passes
  // the fixture's member.
  RecordingController(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  Log& log_;
};

// A controller class unrelated to RecordingController, used to show that a typed instantiate
// refuses a scene of another class.
class OtherController : public ViewController {};

class ViewControllerTest : public ::testing::Test {
 protected:
  // Members are built before each test body runs, so the loop that runUntilIdle drains exists
  // before any window or controller does.
  testing::TestEnvironment env;
  Log log;
};

TEST_F(ViewControllerTest, presentDismissAndPresentAgainRunTheLifeCycleInOrder) {
  auto window = Window::make();
  auto main = std::make_shared<RecordingController>("main", log);
  window->setRootViewController(main);
  window->makeKeyAndVisible();
  env.runUntilIdle();
  // Once the loop has run, becoming key and visible has loaded the root's view and given it a full
  // appearance.
  EXPECT_EQ(log, (Log{"main.load", "main.willAppear", "main.didAppear"}));

  // Two rounds: after a dismiss, main can present a fresh controller and get the same sequence
  // again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    log.clear();
    auto about = std::make_shared<RecordingController>("about", log);
    about->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    bool presented = false;
    main->present(about, true, [&] { presented = true; });
    // Inside the call, present loads the new view first, then sends main's will-disappear, then
    // about's will-appear; the did-calls wait for the loop.
    EXPECT_EQ(log, (Log{"about.load", "main.willDisappear", "about.willAppear"}));
    EXPECT_FALSE(presented);  // completions never run inside the call
    env.runUntilIdle();
    EXPECT_TRUE(presented);
    // After the loop, about finishes appearing before main finishes disappearing.
    EXPECT_EQ(log, (Log{"about.load", "main.willDisappear", "about.willAppear", "about.didAppear",
                        "main.didDisappear"}));
    EXPECT_EQ(main->presentedViewController(), about);
    EXPECT_EQ(about->presentingViewController(), main);
    EXPECT_EQ(window->topViewController(), about);

    log.clear();
    about->dismiss(true);
    env.runUntilIdle();
    // Dismissal mirrors presentation: the leaving screen's will-call comes first and its did-call
    // last, with main's whole appearance in between.
    EXPECT_EQ(log, (Log{"about.willDisappear", "main.willAppear", "main.didAppear",
                        "about.didDisappear"}));
    EXPECT_EQ(main->presentedViewController(), nullptr);
    EXPECT_EQ(about->presentingViewController(), nullptr);
    EXPECT_EQ(window->topViewController(), main);
    // The dismissed view is no longer in any window.
    EXPECT_FALSE(about->view()->window());
  }
}

TEST_F(ViewControllerTest, touchesGoToThePresentedScreenUntilItIsDismissed) {
  auto window = Window::make();
  auto main = std::make_shared<ViewController>();
  auto about = std::make_shared<ViewController>();
  Log taps;
  main->view()->setTapAction([&] { taps.push_back("main"); });
  about->view()->setTapAction([&] {
    taps.push_back("about");
    about->dismiss(true);  // a screen's close button dismisses it from inside the touch
  });
  window->setRootViewController(main);
  window->makeKeyAndVisible();
  about->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
  // fullScreen makes the presented view fill the window's bounds, as the next check shows.
  main->present(about, true);
  EXPECT_EQ(about->view()->frame(), window->bounds());

  // The first tap hits about, whose action dismisses it. The expected log shows the second tap at
  // the same point reaching main.
  window->tap({100, 100});
  window->tap({100, 100});
  env.runUntilIdle();
  EXPECT_EQ(taps, (Log{"about", "main"}));
}

TEST_F(ViewControllerTest, aSheetLeavesThePresenterOnScreenAndASecondPresentationIsRefused) {
  auto main = std::make_shared<RecordingController>("main", log);
  // beginAppearance marks main as appearing without any window; the log is then cleared of main's
  // own calls.
  main->beginAppearance(false);
  log.clear();
  auto sheet = std::make_shared<RecordingController>("sheet", log);
  // The default style, unlike fullScreen, leaves main on screen: the expected log has no
  // main.willDisappear.
  main->present(sheet, false);
  // A second present while sheet is still presented is refused: "second" never loads, and sheet
  // stays presented.
  main->present(std::make_shared<RecordingController>("second", log), false);
  env.runUntilIdle();
  EXPECT_EQ(log, (Log{"sheet.load", "sheet.willAppear", "sheet.didAppear"}));
  EXPECT_EQ(main->presentedViewController(), sheet);
}

TEST_F(ViewControllerTest, scenesAreNewInstancesCheckedByClass) {
  // The factory runs on every instantiate, so each call yields a new controller that shares the
  // fixture's log.
  Storyboard::registerScene("Main", "AboutUIViewController",
                            [this] { return std::make_shared<RecordingController>("about", log); });
  const Storyboard board("Main");

  auto first = board.instantiate<RecordingController>("AboutUIViewController");
  auto second = board.instantiate<RecordingController>("AboutUIViewController");
  ASSERT_TRUE(first);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->storyboardName(), "Main");
  EXPECT_TRUE(log.empty()) << "instantiating does not load the view";

  // The typed form returns nullptr when the scene's controller is not of the requested class.
  EXPECT_EQ(board.instantiate<OtherController>("AboutUIViewController"), nullptr);
  EXPECT_EQ(board.instantiateViewController("NoSuchScene"), nullptr);
  // Scenes are found by board name and identifier together, so the same identifier under another
  // board finds nothing.
  EXPECT_EQ(Storyboard("Other").instantiateViewController("AboutUIViewController"), nullptr);
  EXPECT_EQ(board.instantiateInitialViewController(), nullptr);
}

TEST_F(ViewControllerTest, aSceneViewBuiltByItsFactoryStillLoadsOnce) {
  Storyboard::registerScene(
      "Main", "Main",
      [this] {
        auto c = std::make_shared<RecordingController>("main", log);
        c->setView(View::make(Rect::make(0, 0, 390, 844)));
        return c;
      },
      true);
  auto c = Storyboard("Main").instantiateInitialViewController();
  ASSERT_TRUE(c);
  auto view = c->view();
  // view() hands back the view the factory set and builds no other, yet viewDidLoad still runs
  // exactly once, on the first access.
  EXPECT_EQ(c->view(), view);
  EXPECT_EQ(view->frame().width(), 390);
  EXPECT_EQ(log, Log{"main.load"});
}

TEST_F(ViewControllerTest, navigationPushAndPopMoveAppearanceBetweenTops) {
  auto root = std::make_shared<RecordingController>("root", log);
  auto nav = NavigationController::make(root);
  // The root must already be appearing so that the push has an appearance to move off it.
  nav->beginAppearance(false);
  env.runUntilIdle();
  log.clear();

  auto detail = std::make_shared<RecordingController>("detail", log);
  nav->pushViewController(detail, true);
  env.runUntilIdle();
  // Push order: the old top starts to disappear before the new one loads, and it finishes
  // disappearing last.
  EXPECT_EQ(log, (Log{"root.willDisappear", "detail.load", "detail.willAppear", "detail.didAppear",
                      "root.didDisappear"}));
  EXPECT_EQ(detail->navigationController(), nav);
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  log.clear();
  // popViewController returns the controller it removed, and the pop sequence mirrors the push.
  EXPECT_EQ(nav->popViewController(true), detail);
  env.runUntilIdle();
  EXPECT_EQ(log, (Log{"detail.willDisappear", "root.willAppear", "root.didAppear",
                      "detail.didDisappear"}));
  EXPECT_EQ(nav->popViewController(true), nullptr) << "the root stays";
  EXPECT_EQ(detail->navigationController(), nullptr);
}

// Popovers on a pad's window: beside their source where there is room, inside the window
// always.
TEST(PopoverPresentationController, placesThePopoverBesideItsSourceInsideTheWindow) {
  const Rect window = Rect::make(0, 0, 1024, 1366);
  auto root = View::make(window);
  auto source = View::make(Rect::make(0, 0, 1024, 1366));
  root->addSubview(source);
  struct Case {
    const char* name;
    Rect sourceRect;
    Size content;
    Rect expected;
  };
  // The expectations fit a 10-point margin inside the window and a 12-point gap from the source.
  // First case: centred on x = 100, the 500-wide popover would start at -150, so it moves to 10,
  // and below the point it starts at 100 + 12 = 112. Second case: the key's middle is at 512, so x
  // = 512 - 250 = 362, and y = 80 + 12 = 92.
  const Case cases[] = {
      {"below the point, moved right to the margin",
       Rect::make(100, 100, 0, 0),
       {500, 600},
       Rect::make(10, 112, 500, 600)},
      {"centred under a key",
       Rect::make(462, 40, 100, 40),
       {300, 200},
       Rect::make(362, 92, 300, 200)},
      {"above when there is no room below",
       Rect::make(900, 1300, 40, 40),
       {500, 600},
       Rect::make(514, 688, 500, 600)},
      {"as low as the window allows when neither side has room",
       Rect::make(500, 700, 0, 0),
       {400, 1000},
       Rect::make(300, 356, 400, 1000)},
      {"shrunk to the window",
       Rect::make(0, 0, 0, 0),
       {2000, 3000},
       Rect::make(10, 10, 1004, 1346)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopoverPresentationController popover;
    popover.sourceView = source;
    popover.sourceRect = c.sourceRect;
    // Third case: 920 - 250 = 670 is pulled back to 1024 - 10 - 500 = 514, and placing it above
    // gives 1300 - 12 - 600 = 688. Fourth case: 1000 high fits on neither side, so it sits at 1366
    // - 10 - 1000 = 356. Fifth case: it shrinks to 1004 by 1346 at (10, 10).
    EXPECT_EQ(popover.frameInWindow(window, c.content), c.expected);
  }
  PopoverPresentationController unanchored;
  // With no source view the popover is centred: (1024 - 500) / 2 = 262 and (1366 - 600) / 2 = 383.
  EXPECT_EQ(unanchored.frameInWindow(window, {500, 600}), Rect::make(262, 383, 500, 600));
}

// A navigation controller shown as a popover: sized by its screen, over a backdrop that
// dismisses it, with the presenter left on screen.
TEST_F(ViewControllerTest, aPopoverTakesItsScreensSizeAndATapBesideItDismissesIt) {
  auto window = Window::make(Window::sizeFor(DeviceIdiom::pad));
  auto main = std::make_shared<RecordingController>("main", log);
  window->setRootViewController(main);
  window->makeKeyAndVisible();
  env.runUntilIdle();
  log.clear();

  auto content = std::make_shared<RecordingController>("content", log);
  content->setPreferredContentSize({500, 600});
  auto nav = NavigationController::make(content);
  // A popover presentation controller exists only once the style is popover.
  EXPECT_EQ(nav->popoverPresentationController(), nullptr);
  nav->setModalPresentationStyle(ModalPresentationStyle::popover);
  auto popover = nav->popoverPresentationController();
  ASSERT_TRUE(popover);
  popover->sourceView = main->view();
  popover->sourceRect = Rect::make(100, 100, 0, 0);
  main->present(nav, true);
  env.runUntilIdle();
  window->layoutIfNeeded();
  // The navigation controller's view takes content's preferred size and lands where the first
  // placement case did; content fills it from (0, 0).
  EXPECT_EQ(nav->view()->frame(), Rect::make(10, 112, 500, 600));
  EXPECT_EQ(content->view()->frame(), Rect::make(0, 0, 500, 600));
  // main gets no disappearance calls, because a popover leaves its presenter on screen.
  EXPECT_EQ(log, (Log{"content.load", "content.willAppear", "content.didAppear"}));

  window->tap({200, 300});  // on the popover: stays
  EXPECT_EQ(main->presentedViewController(), nav);
  // (900, 1300) lies outside the popover's frame, so it hits the backdrop, which dismisses the
  // popover.
  window->tap({900, 1300});
  env.runUntilIdle();
  EXPECT_EQ(main->presentedViewController(), nullptr);
  EXPECT_EQ(window->subviews().size(), 1u) << "the backdrop goes with the popover";
  EXPECT_TRUE(main->isAppearing());

  // Dismissing from the screen inside dismisses its navigation controller.
  main->present(nav, false);
  content->dismiss(false);
  env.runUntilIdle();
  EXPECT_EQ(main->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace corvane::ui
