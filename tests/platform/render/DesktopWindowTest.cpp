// The desktop window on a real (usually virtual) X display, skipped without one; and its
// snapshots without a window.

#include "platform/render/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"
#include "platform/maps/MapView.h"
#include "platform/render/DesktopLauncher.h"
#include "platform/render/FontMap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !DesktopWindow::displayAvailable()) {
      GTEST_SKIP() << "no display";
    }
    ASSERT_TRUE(installBundleFonts().ok());
    window = ui::Window::make();
    auto controller = std::make_shared<ui::ViewController>();
    controller->view()->setBackgroundColor(ui::Color::rgba8(30, 40, 90));
    button = ui::Button::make(ui::Rect::make(20, 100, 120, 40));
    button->setTitle("Refresh", ui::ControlState::normal);
    button->setBackgroundColor(ui::Color::white(0.3));
    button->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { ++taps; });
    controller->view()->addSubview(button);
    pager = ui::ScrollView::make(ui::Rect::make(0, 300, 390, 200));
    pager->setContentSize({390 * 3, 200});
    pager->setPagingEnabled(true);
    controller->view()->addSubview(pager);
    map = maps::MapView::make(ui::Rect::make(0, 520, 390, 300));
    map->setRegion({{35.68, 139.69}, {2, 2}}, false);
    controller->view()->addSubview(map);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
  }

  void click(int x, int y, int toX, int toY) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = toX;
    motion.motion.y = toY;
    SDL_PushEvent(&motion);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.x = toX;
    event.button.y = toY;
    SDL_PushEvent(&event);
  }

  void wheel(int x, int y, int steps) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;  // positive: away from the user
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    SDL_PushEvent(&event);
  }

  testing::TestEnvironment env;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::ScrollView> pager;
  std::shared_ptr<maps::MapView> map;
  int taps = 0;
};

TEST_F(DesktopWindowTest, clicksTapDragsPageAndSnapshotsAreWritten) {
  DesktopOptions options;
  options.scale = 2;
  options.snapshotDir = env.deviceDir() / "shots";
  auto desktop = DesktopWindow::attach(window, options);
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  env.advance(0.1);
  ASSERT_EQ((*desktop)->snapshots().size(), 1u);
  EXPECT_EQ((*desktop)->snapshots()[0].filename(), "01-ViewController.png");

  // Window pixels are points × scale; a virtual screen may be too small for twice the size.
  const int k = (*desktop)->scale();
  click(80 * k, 120 * k, 80 * k, 120 * k);
  env.advance(0.1);
  EXPECT_EQ(taps, 1);

  click(300 * k, 400 * k, 100 * k, 400 * k);  // a swipe to the left: the next page
  env.advance(0.1);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pager->contentOffset().x, 390);

  auto shot = ui::Image::fromFile((*desktop)->snapshots()[0]);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->bitmap()->width, 390 * k);

  // Beside the picture, its texts in points: the button's title within the button.
  auto path = (*desktop)->snapshots()[0];
  path += ".layout.json";
  auto text = foundation::DeviceDirectory::readFile(path);
  ASSERT_TRUE(text.ok());
  const json::Value layout = json::parse(*text);
  bool found = false;
  for (const json::Value& drawn : layout["texts"].asArray()) {
    if (drawn["text"].asText() != "Refresh") continue;
    found = true;
    const json::Value ink = drawn["ink"];
    EXPECT_GE(ink[0].asDouble(), 20);
    EXPECT_GE(ink[1].asDouble(), 100);
    EXPECT_LE(ink[0].asDouble() + ink[2].asDouble(), 140);
    EXPECT_LE(ink[1].asDouble() + ink[3].asDouble(), 140);
  }
  EXPECT_TRUE(found);
}

TEST_F(DesktopWindowTest, theWindowIconFollowsTheApplicationIcon) {
  auto& app = ui::Application::shared();
  app.resetForTesting();
  auto desktop = DesktopWindow::attach(window, DesktopOptions{});
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  EXPECT_EQ((*desktop)->iconImageName(), "AppIconClassic");
  app.setAlternateIconName("AppIconSummer");
  env.advance(0.1);
  EXPECT_EQ((*desktop)->iconImageName(), "AppIconSummer");
  app.resetForTesting();
}

TEST_F(DesktopWindowTest, aDragPansAMapAndTheWheelZoomsItAboutThePointer) {
  DesktopOptions options;
  auto desktop = DesktopWindow::attach(window, options);
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  env.advance(0.1);
  const auto before = map->centerCoordinate();
  click(300, 650, 200, 650);  // to the left: what lies east comes into view
  env.advance(0.1);
  EXPECT_GT(map->centerCoordinate().longitude, before.longitude);
  EXPECT_NEAR(map->centerCoordinate().latitude, before.latitude, 1e-9);

  const ui::Point pointer{100, 600};
  const auto under = map->convert(pointer, window.get());
  const double width = map->camera().worldWidth;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.mouseX = static_cast<int>(pointer.x);
  wheel.wheel.mouseY = static_cast<int>(pointer.y);
  SDL_PushEvent(&wheel);
  env.advance(0.1);
  EXPECT_GT(map->camera().worldWidth, width);
  const auto stillUnder = map->convert(pointer, window.get());
  EXPECT_NEAR(stillUnder.longitude, under.longitude, 1e-3);
}

TEST_F(DesktopWindowTest, eachWheelStepTurnsOnePageOfAPager) {
  auto desktop = DesktopWindow::attach(window, DesktopOptions{});
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  struct Step {
    int steps;
    double offset;
  };
  // Towards the user turns to the next page, away to the previous; the ends hold.
  for (Step step :
       {Step{-1, 390}, Step{-1, 780}, Step{-1, 780}, Step{1, 390}, Step{1, 0}, Step{1, 0}}) {
    wheel(200, 400, step.steps);
    env.advance(0.1);
    EXPECT_EQ(pager->contentOffset().x, step.offset);
  }
}

TEST_F(DesktopWindowTest, theScaleIsLoweredToWhatFitsTheScreen) {
  DesktopOptions options;
  options.scale = 8;  // 3120 × 6752 pixels: no screen here holds that
  options.snapshotDir = env.deviceDir() / "shots";
  foundation::ConsoleCapture console;
  auto desktop = DesktopWindow::attach(window, options);
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  env.advance(0.1);
  ASSERT_EQ(console.lines().size(), 1u);
  // "--scale 8 does not fit the screen (W × H); the window uses --scale N". The screen is
  // read from the line: a virtual display may report another size to a later query.
  int width = 0;
  int height = 0;
  int scale = 0;
  ASSERT_EQ(std::sscanf(console.lines()[0].c_str(),
                        "--scale 8 does not fit the screen (%d × %d); the window uses --scale %d",
                        &width, &height, &scale),
            3)
      << console.lines()[0];
  EXPECT_EQ(scale, DesktopWindow::fittingScale(8, {390, 844}, width, height));
  EXPECT_EQ((*desktop)->scale(), scale);
  auto shot = ui::Image::fromFile((*desktop)->snapshots()[0]);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->bitmap()->width, 390 * scale);
}

// Rows with one delete action each.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRows(ui::TableView&, int) override { return 12; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath) override {
    auto cell = table.dequeueReusableCell("row");
    return cell ? cell : ui::TableViewCell::make("row");
  }
  std::vector<ui::ContextualAction> trailingSwipeActions(ui::TableView&, ui::IndexPath) override {
    ui::ContextualAction remove;
    remove.backgroundColor = ui::Color::red();
    return {remove};
  }
};

TEST_F(DesktopWindowTest, aRowDraggedLeftOpensAPullDownRefreshesAndTypingReachesTheField) {
  auto controller = std::make_shared<ui::ViewController>();
  auto rows = std::make_shared<Rows>();
  auto table = ui::TableView::make(ui::Rect::make(0, 100, 390, 600));
  table->setRowHeight(50);
  table->setDataSource(rows);
  table->setTableDelegate(rows);
  int refreshes = 0;
  table->setRefreshHeader(ui::RefreshHeader::make([&refreshes] { ++refreshes; }));
  auto field = ui::TextField::make(ui::Rect::make(20, 20, 300, 40));
  controller->view()->addSubview(field);
  controller->view()->addSubview(table);
  window = ui::Window::make();
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  table->reloadData();

  DesktopOptions options;
  options.keys = {{DesktopOptions::ScriptedKey::Kind::text, "東京tokyo", 0.5},
                  {DesktopOptions::ScriptedKey::Kind::backspace, {}, 0.6}};
  auto desktop = DesktopWindow::attach(window, options);
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  env.advance(0.1);
  const int k = (*desktop)->scale();

  // Row 2 (window y 225) dragged to the left by more than half its button.
  click(300 * k, 225 * k, 220 * k, 225 * k);
  env.advance(0.1);
  EXPECT_EQ(table->rowShowingSwipeActions(), (ui::IndexPath{0, 2}));
  // A click elsewhere closes it.
  click(200 * k, 500 * k, 200 * k, 500 * k);
  env.advance(0.1);
  EXPECT_FALSE(table->rowShowingSwipeActions());

  // A drag down at the top of the list, past the header's height.
  click(200 * k, 150 * k, 200 * k, 300 * k);
  env.advance(0.1);
  EXPECT_EQ(refreshes, 1);

  // Typing goes to the field once it is clicked, through the desktop's text input.
  click(100 * k, 40 * k, 100 * k, 40 * k);
  env.advance(1.0);
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(field->text(), "東京toky");
}

// A screen that, like the header clock, sets a label's text on a later turn of the loop.
class LateLabelController : public ui::ViewController {
 public:
  void viewDidLoad() override {
    auto label = ui::Label::make(ui::Rect::make(20, 20, 200, 30));
    view()->addSubview(label);
    foundation::MainLoop::main().async([label] { label->setText("10:42"); });
  }
};

TEST(DesktopWindowSnapshots, aScreensFirstPictureShowsWhatItQueuedWhileLoading) {
  corvane::testing::TestEnvironment env;
  ASSERT_TRUE(installBundleFonts().ok());
  auto window = ui::Window::make();
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->makeKeyAndVisible();
  DesktopOptions options;
  options.showWindow = false;
  options.snapshotDir = env.deviceDir() / "shots";
  auto desktop = DesktopWindow::attach(window, options);
  ASSERT_TRUE(desktop.ok()) << desktop.error().message;
  env.runUntilIdle();

  // The old screen asks for a frame, then the new one comes in its place (as a tap that
  // changes a key and opens a screen does): its label is set after that frame was asked for.
  window->scheduleDisplay();
  window->setRootViewController(std::make_shared<LateLabelController>());
  env.runUntilIdle();

  ASSERT_EQ((*desktop)->snapshots().size(), 2u);
  auto path = (*desktop)->snapshots()[1];
  EXPECT_EQ(path.filename(), "02-LateLabelController.png");
  path += ".layout.json";
  auto text = foundation::DeviceDirectory::readFile(path);
  ASSERT_TRUE(text.ok());
  std::vector<std::string> drawn;
  for (const json::Value& t : json::parse(*text)["texts"].asArray()) {
    drawn.push_back(t["text"].asText());
  }
  EXPECT_EQ(drawn, std::vector<std::string>{"10:42"});
}

// Forks made while the process ran more than one thread.
std::atomic<int> forksBesideOtherThreads{0};

void countForkBesideOtherThreads() {
  std::error_code ec;
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task", ec);
  if (!ec && std::distance(begin(tasks), end(tasks)) > 1) ++forksBesideOtherThreads;
}

// A program opening a window, in a process of its own (the case runs alone, first): where the
// environment names no session bus, the display's set-up forks the process to start one. Done
// first (openDisplay), while the process has one thread, the window opened later, beside the
// program's other threads, forks nothing; a fork beside them may leave its copy waiting
// forever for a lock one of them held, and the window never opens.
TEST(DesktopDisplay, openedFirstTheWindowLaterForksNothingBesideOtherThreads) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");  // no per-user bus either
  ASSERT_EQ(pthread_atfork(countForkBesideOtherThreads, nullptr, nullptr), 0);
  corvane::testing::TestEnvironment env;
  DesktopLauncher launcher;
  launcher.openDisplay(/*headless=*/false);

  // The program's transfers and queues run from here on.
  std::promise<void> stop;
  std::thread other([done = stop.get_future()] { done.wait(); });
  ASSERT_TRUE(installBundleFonts().ok());
  auto window = ui::Window::make();
  window->setRootViewController(std::make_shared<ui::ViewController>());
  window->makeKeyAndVisible();
  launcher.attach(*window, /*headless=*/false);
  env.runUntilIdle();
  stop.set_value();
  other.join();

  EXPECT_FALSE(launcher.failed());
  EXPECT_EQ(forksBesideOtherThreads.load(), 0);
  launcher.detach();
}

}  // namespace
}  // namespace corvane::render
