// The live activity's pictures without the host: the newest content state wins even when an
// older state's pictures come back last, and an ended activity leaves the lock screen.

#include "home/LiveActivityPresenter.h"

#include <gtest/gtest.h>

#include "platform/foundation/Console.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Keeps the extension's answers until the test lets them through, in the order it picks.
class HeldChannel final : public extensions::ExtensionChannel {
 public:
  explicit HeldChannel(std::shared_ptr<extensions::ExtensionChannel> inner)
      : inner_(std::move(inner)) {}
  void request(std::string_view service, std::string_view method, json::Value arguments,
               Done done) override {
    inner_->request(
        service, method, std::move(arguments),
        [this, done = std::move(done)](extensions::ReplyResult answer) mutable {
          held.emplace_back([done = std::move(done), answer = std::move(answer)] { done(answer); });
        });
  }
  std::vector<std::function<void()>> held;  // in the order the answers came

 private:
  std::shared_ptr<extensions::ExtensionChannel> inner_;
};

system::LiveActivity activityShowing(const std::string& text) {
  system::LiveActivity activity;
  activity.id = "A";
  activity.attributesType = "TestActivityAttributes";
  activity.attributes = json::Value::object();
  activity.contentState = json::Value::object({{"text", text}});
  return activity;
}

class LiveActivityPresenterTest : public HostFixture {
 protected:
  LiveActivityPresenterTest() {
    screen = LockScreenViewController::make({});
    showInWindow(screen);
    presenter =
        LiveActivityPresenter::make(std::make_shared<extensions::WidgetExtensionClient>(channel),
                                    screen, std::make_shared<HostSnapshots>(shotsDir(), 1), 1);
  }

  std::shared_ptr<HeldChannel> channel = std::make_shared<HeldChannel>(widgetChannel());
  std::shared_ptr<LockScreenViewController> screen;
  std::shared_ptr<LiveActivityPresenter> presenter;
};

TEST_F(LiveActivityPresenterTest, theNewestStateWinsWhateverOrderItsPicturesComeIn) {
  foundation::ConsoleCapture console;
  presenter->show(activityShowing("one"));
  environment.runUntilIdle();
  presenter->show(activityShowing("two"));
  environment.runUntilIdle();
  ASSERT_EQ(channel->held.size(), 6u) << "three presentations of each state";

  // The second state's pictures first, then the first state's late ones.
  for (std::size_t i = 3; i < 6; ++i) channel->held[i]();
  for (std::size_t i = 0; i < 3; ++i) channel->held[i]();
  EXPECT_EQ(screen->cardTexts(), Strings{"card two"});
  EXPECT_EQ(screen->islandTexts(), (Strings{"lead two", "trail"}));
  std::size_t logged = 0;
  for (const auto& line : console.lines()) {
    if (line.find("the live activity shows its") != std::string::npos) ++logged;
  }
  EXPECT_EQ(logged, 3u) << "the dropped pictures are neither shown nor logged";
  EXPECT_TRUE(fs::exists(shotsDir() / "activity-lockScreen.png"));

  presenter->show(std::nullopt);
  EXPECT_TRUE(screen->cardView()->isHidden());
  EXPECT_TRUE(screen->islandView()->isHidden());
}

}  // namespace
}  // namespace corvane::home
