/*
 * Tests the settings hub and the pages it opens. Captions take the pixel font at 22 points on a
 * pad, or the Chinese pixel font at 18 points on a phone in Chinese, while a few labels keep their
 * scene size or text. Each hub row with a page presents that page full-screen with one medium
 * haptic, pausing the header's timer until the page goes back. Rows with no page, and a row whose
 * scene has been removed, present nothing.
 */
#include "Corvane/screens/AppIconUIViewController.h"
#include "Corvane/screens/IconIntroUIViewController.h"
#include "Corvane/screens/IndexIntroUIViewController.h"
#include "Corvane/screens/SettingUIViewController.h"
#include "Corvane/screens/ThemeUIViewController.h"
#include "tests/Corvane/screens/ExtraScreenFixture.h"

namespace corvane::app::test {
namespace {

using Hub = SettingUIViewController;

// On a pad the three row captions switch to the pixel font at 22 points. The temperature-unit
// caption takes the font family but not the size.
TEST_F(ExtraScreenTest, hubCaptionsFollowThePadAndPixelRulesButTheUnitRowKeepsItsSize) {
  usePad();
  auto hub = open<Hub>(Hub::kStoryboardIdentifier);
  EXPECT_EQ(text(hub->labelIndexIntro), "Index Introduction");
  for (const auto& label : {hub->labelGuidance, hub->labelTheme, hub->labelNotification}) {
    EXPECT_EQ(family(label), "Minecraft");
    EXPECT_EQ(size(label), 22);
  }
  EXPECT_EQ(family(hub->labelTemperatureUnit), "Minecraft");
  EXPECT_NE(size(hub->labelTemperatureUnit), 22) << "the unit caption keeps its scene size";
  disappear(*hub);
}

TEST_F(ExtraScreenTest, chineseCaptionsTakeTheChinesePixelFontAtThePhoneSize) {
  // Simplified Chinese moves the hub's captions to Zpix at 18 points, because no pad is set and
  // the device counts as a phone.
  useLanguage("zh-Hans");
  auto hub = open<Hub>(Hub::kStoryboardIdentifier);
  EXPECT_EQ(text(hub->labelTheme), "主题");
  for (const auto& label : {hub->labelTheme, hub->labelTemperatureUnit}) {
    EXPECT_EQ(family(label), "Zpix");
    EXPECT_EQ(size(label), 18);
  }
  // Several screens stay open at once, and each is made to disappear at the end to balance the
  // appear that open performed.
  auto icons = open<IconIntroUIViewController>(IconIntroUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(family(icons->labelIconIntro), "Zpix");
  EXPECT_EQ(family(icons->labelInfo9), "Zpix");
  auto index = open<IndexIntroUIViewController>(IndexIntroUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(family(index->labelInfo21), "Zpix");
  // Left-hand labels keep their scene text and stay in the Latin pixel font even in Chinese.
  EXPECT_EQ(text(index->labelInfo20), "PM2.5") << "left-hand labels keep their scene texts";
  EXPECT_EQ(family(index->labelInfo20), "Minecraft");
  auto theme = open<ThemeUIViewController>(ThemeUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(text(theme->labelTheme1), "夜空") << "the theme names are looked up too";
  EXPECT_EQ(family(theme->labelTheme1), "Zpix");
  EXPECT_EQ(size(theme->labelTheme1), 20) << "at the scene's size";
  for (auto* screen : std::initializer_list<ui::ViewController*>{hub.get(), icons.get(),
                                                                 index.get(), theme.get()}) {
    disappear(*screen);
  }
}

TEST_F(ExtraScreenTest, introPagesOnAPadAreAllTwentyTwoPoints) {
  usePad();
  auto index = open<IndexIntroUIViewController>(IndexIntroUIViewController::kStoryboardIdentifier);
  for (const auto& label : {index->labelIndexIntro, index->labelInfo10, index->labelInfo61}) {
    EXPECT_EQ(size(label), 22);
    EXPECT_EQ(family(label), "Minecraft");
  }
  disappear(*index);
}

TEST_F(ExtraScreenTest, hubRowsOpenTheirPagesAndTheHeaderTimerRestartsOnReturn) {
  auto hub = open<Hub>(Hub::kStoryboardIdentifier);
  auto header = hub->headerView.lock();
  // Pairs each tappable row view with the scene identifier of the page it should present.
  struct Row {
    std::weak_ptr<ui::View> view;
    std::string_view identifier;
  };
  const Row rows[] = {{hub->viewTheme, ThemeUIViewController::kStoryboardIdentifier},
                      {hub->viewAppIcon, AppIconUIViewController::kStoryboardIdentifier},
                      {hub->viewIconIntro, IconIntroUIViewController::kStoryboardIdentifier},
                      {hub->viewIndexIntro, IndexIntroUIViewController::kStoryboardIdentifier}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.identifier);
    const auto before = haptics();
    // The row must accept the tap. The rows checked after the loop refuse it.
    EXPECT_TRUE(row.view.lock()->simulateTap());
    // Presentation completes on a later main-queue turn, so the queue is drained before looking
    // for the presented page.
    env.runUntilIdle();
    auto page = std::dynamic_pointer_cast<DetailUIViewController>(hub->presentedViewController());
    ASSERT_TRUE(page);
    // Exactly one medium impact is counted for each row opened.
    EXPECT_EQ(haptics(), before + 1);
    EXPECT_EQ(page->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
    // The header's timer is cleared while the page is shown. Going back must create a valid timer
    // again, or the next row's check fails.
    EXPECT_FALSE(header->automaticScheduleTimer1) << "the hub's timer stops under the page";
    page->actionBack();
    env.runUntilIdle();
    EXPECT_FALSE(hub->presentedViewController());
    ASSERT_TRUE(header->automaticScheduleTimer1);
    EXPECT_TRUE(header->automaticScheduleTimer1->isValid());
  }

  const auto before = haptics();
  // These rows and the theme page's first row take no tap. So the haptic count and the presented
  // page are unchanged afterwards.
  EXPECT_FALSE(hub->viewTemperatureUnit.lock()->simulateTap());
  EXPECT_FALSE(hub->viewNotification.lock()->simulateTap());
  auto theme = ui::Storyboard::main().instantiate<ThemeUIViewController>(
      ThemeUIViewController::kStoryboardIdentifier);
  appear(*theme);
  EXPECT_FALSE(theme->viewTheme1.lock()->simulateTap());
  env.runUntilIdle();
  EXPECT_EQ(haptics(), before);
  EXPECT_FALSE(hub->presentedViewController());
  disappear(*theme);
  disappear(*hub);
}

TEST_F(ExtraScreenTest, aRowWhoseSceneIsMissingGivesOnlyTheHaptic) {
  auto hub = open<Hub>(Hub::kStoryboardIdentifier);
  // The scene is removed after the hub is open, so the row's tap still gives its haptic, but
  // creating the page fails and nothing is presented.
  ui::Storyboard::unregisterScene(ui::Storyboard::kMainName,
                                  ThemeUIViewController::kStoryboardIdentifier);
  const auto before = haptics();
  hub->viewTheme.lock()->simulateTap();
  env.runUntilIdle();
  EXPECT_EQ(haptics(), before + 1);
  EXPECT_FALSE(hub->presentedViewController());
  disappear(*hub);
}

}  // namespace
}  // namespace corvane::app::test
