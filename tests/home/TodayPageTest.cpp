// The notification centre's page without the host, against a Today widget answering in this
// process: loaded (asked again until it loads), compact, expanded by the key, drawn again while
// up with a line only when it shows something new, and a tap that opens the app.

#include "home/TodayPage.h"

#include <gtest/gtest.h>

#include "platform/foundation/Console.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExtensionContext.h"
#include "platform/ui/Label.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;

constexpr double kExpandedHeight = 200;

// A Today widget: one line of text over a button that opens the app; it offers the expanded
// mode, where it asks for kExpandedHeight.
class TestTodayWidget final : public ui::ViewController, public ui::WidgetProviding {
 public:
  std::shared_ptr<ui::Label> label;

  void loadView() override {
    auto root = ui::View::make(ui::Rect::make(0, 0, 360, 110));
    auto open = ui::Button::make(ui::Rect::make(0, 0, 360, 110));
    open->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) {
      extensionContext()->openURL(AppLauncher::appURL() + "open");
    });
    root->addSubview(open);
    label = ui::Label::make(ui::Rect::make(10, 10, 200, 20));
    label->setText("Kyoto");
    label->setUserInteractionEnabled(false);
    root->addSubview(label);
    setView(root);
  }
  void viewDidLoad() override {
    extensionContext()->setWidgetLargestAvailableDisplayMode(ui::WidgetDisplayMode::expanded);
  }
  void widgetPerformUpdate(UpdateCompletion completion) override {
    completion(ui::WidgetUpdateResult::noData);
  }
  void widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode mode, ui::Size maximum) override {
    setPreferredContentSize(mode == ui::WidgetDisplayMode::expanded
                                ? ui::Size{maximum.width, kExpandedHeight}
                                : maximum);
  }
};

class TodayPageTest : public HostFixture {
 protected:
  TodayPageTest() { installExtension("Today", "today-widget"); }

  std::shared_ptr<extensions::ExtensionChannel> channelFor(
      const extensions::ExtensionBundleInfo& bundle) override {
    if (bundle.point != "today-widget") return HostFixture::channelFor(bundle);
    auto registry = std::make_shared<extensions::ExtensionRegistry>();
    registry->offer(std::make_shared<extensions::TodayWidgetService>([this] {
      widget = std::make_shared<TestTodayWidget>();
      return widget;
    }));
    auto channel = std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests.Today");
    return std::make_shared<FailingFirstChannel>(channel, "load", failedLoads);
  }

  void startPage() {
    page = TodayPage::make(hostEnvironment(), std::make_shared<HostSnapshots>(shotsDir(), 1));
    showInWindow(page->controller());
    page->start();
    environment.runUntilIdle();
  }
  ~TodayPageTest() override {
    if (page) page->stop();
  }

  int failedLoads = 0;
  std::shared_ptr<TestTodayWidget> widget;  // the screen the last load made
  std::shared_ptr<TodayPage> page;
};

TEST_F(TodayPageTest, showsCompactThenExpandedAndLogsOnlyWhatIsNew) {
  foundation::ConsoleCapture console;
  startPage();
  const auto screen = page->screen();
  EXPECT_FALSE(screen->modeButton()->isHidden()) << "the widget offers the expanded mode";
  EXPECT_TRUE(console.contains("corvane-home: the Today widget (compact) shows Kyoto"));
  EXPECT_DOUBLE_EQ(screen->widgetView()->frame().height(), TodayPageViewController::kCompactHeight);
  EXPECT_TRUE(fs::exists(shotsDir() / "today-compact.png"));

  // The key expands it; its picture is kept, and as its texts are the same, no line.
  console.clear();
  screen->modeButton()->sendActions(ui::ControlEvent::touchUpInside);
  environment.runUntilIdle();
  EXPECT_DOUBLE_EQ(screen->widgetView()->frame().height(), kExpandedHeight);
  EXPECT_TRUE(fs::exists(shotsDir() / "today-expanded.png"));
  // Drawn again while the page is up; a line only when the widget shows something new, and
  // that as soon as the widget changes, not at the next round.
  environment.advance(TodayPage::kRedrawSeconds);
  EXPECT_TRUE(console.lines().empty());
  environment.advance(TodayPage::kRedrawSeconds / 2);
  widget->label->setText("Oslo");
  environment.advance(2 * extensions::TodayWidgetService::kChangeCheckSeconds);
  EXPECT_TRUE(console.contains("corvane-home: the Today widget (expanded) shows Oslo"));

  window->tap(screen->widgetView()->convertToView({100, 60}, nullptr));
  environment.runUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{AppLauncher::appURL() + "open"});
}

TEST_F(TodayPageTest, aWidgetThatFailsToLoadIsAskedAgainAtDoublingWaits) {
  failedLoads = 2;
  foundation::ConsoleCapture console;
  startPage();
  EXPECT_TRUE(console.contains(
      "corvane-home: the Today widget did not load: the process ended; asking again in 1 s"));
  environment.advance(1);
  EXPECT_TRUE(console.contains("asking again in 2 s"));
  environment.advance(1.5);
  EXPECT_FALSE(console.contains("shows Kyoto"));
  environment.advance(0.5);
  EXPECT_TRUE(console.contains("corvane-home: the Today widget (compact) shows Kyoto"));
}

}  // namespace
}  // namespace corvane::home
