/*
 * Tests AboutUIViewController on the ExtraScreenTest fixture, which opens screens from the
 * storyboard and records played tracks, haptics and opened URLs. Each music key replaces the track
 * that was playing, the logo always plays one fixed track, and the music page reached from this
 * screen swaps in its own track when it appears. The share key presents an activity sheet holding
 * the store link for the current language; on a pad that sheet is wrapped in a popover, and when
 * the link is not a URL the key gives only a haptic. Feedback shows an alert when there is no
 * mailto handler and a mail composer once one is registered.
 */
#include "Corvane/screens/AboutUIViewController.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/screens/InfoTwoUIViewController.h"
#include "Corvane/screens/SettingUIViewController.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "tests/Corvane/screens/ExtraScreenFixture.h"

namespace corvane::app::test {
namespace {

// Only the last music key's track plays: 250 replaces 112. Pressing a key also reveals the music
// buttons and the mute key.
TEST_F(ExtraScreenTest, musicButtonsReplaceEachOtherAndTheLogoAlwaysPlaysFourHundred) {
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(text(about->labelVersion), "Version 1.0.0");
  EXPECT_TRUE(about->viewMuiscButtons.lock()->isHidden());

  about->actionMuisc112();
  about->actionMuisc250();
  EXPECT_EQ(playing(), std::vector<std::string>{"bgm250.mp3"});
  EXPECT_FALSE(about->viewMuiscButtons.lock()->isHidden());
  EXPECT_FALSE(about->btnMute.lock()->isHidden());

  // The logo plays bgm400 whatever was playing before, and it activates the audio session.
  about->iconLogo.lock()->simulateTap();
  EXPECT_EQ(playing(), std::vector<std::string>{"bgm400.mp3"});
  EXPECT_TRUE(audio::AudioSession::sharedInstance().isActive());

  // Mute after the ambient screen switched the player off: the haptic only.
  audio::SoundPlayer::shared().setEnabled(false);
  const auto stops = audio::SoundPlayer::shared().stopNotificationCount();
  const auto before = haptics();
  about->actionMute();
  EXPECT_EQ(haptics(), before + 1);
  EXPECT_EQ(audio::SoundPlayer::shared().stopNotificationCount(), stops);

  // The music outlives the screen.
  audio::SoundPlayer::shared().setEnabled(true);
  // The track keeps playing after the screen disappears and is released, so playback does not
  // depend on the screen's lifetime.
  about->actionMuisc120();
  disappear(*about);
  about.reset();
  EXPECT_EQ(playing(), std::vector<std::string>{"bgm120.mp3"});
}

// 300 is playing, yet the presented InfoTwo page starts its own track when it appears.
TEST_F(ExtraScreenTest, theMusicPageReplacesTheTrackOnEveryAppearance) {
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  about->actionMuisc300();
  about->actionShowInfoTwo();
  env.runUntilIdle();
  auto page = std::dynamic_pointer_cast<InfoTwoUIViewController>(about->presentedViewController());
  ASSERT_TRUE(page);
  // The resource name contains a dot, and the whole of "bgm300.2" must reach the player.
  EXPECT_EQ(playing(), std::vector<std::string>{"bgm300.2.mp3"}) << "the whole name, dot and all";

  // Muting on the page stops playback. Going back afterwards neither restarts nor stops anything.
  page->actionMute();
  EXPECT_TRUE(playing().empty());
  page->actionBack();
  env.runUntilIdle();
  EXPECT_TRUE(playing().empty()) << "leaving does not start or stop anything";

  disappear(*about);
}

TEST_F(ExtraScreenTest, aMissingTrackPlaysNothingButLeavesTheSwitchOn) {
  const auto path = audio::SoundPlayer::pathForResource("bgm300.2", "mp3");
  ASSERT_TRUE(path);
  // The page's track is marked broken, so when the page appears it stops the 200 track and plays
  // nothing. It also turns the switched-off player back on.
  sound->markBroken(*path);
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  about->actionMuisc200();
  audio::SoundPlayer::shared().setEnabled(false);
  about->actionShowInfoTwo();
  env.runUntilIdle();
  EXPECT_TRUE(playing().empty()) << "the track before was stopped";
  EXPECT_TRUE(audio::SoundPlayer::shared().isEnabled());
  about->presentedViewController()->dismiss(false);
  env.runUntilIdle();
  disappear(*about);
}

TEST_F(ExtraScreenTest, theShareSheetCarriesTheStoreLinkOfTheLanguage) {
  struct Case {
    const char* localization;
    bool china;
  };
  // Only zh-Hans gets the China store link; zh-Hant and en get the other one.
  for (const Case c : {Case{"zh-Hans", true}, Case{"zh-Hant", false}, Case{"en", false}}) {
    SCOPED_TRACE(c.localization);
    useLanguage(c.localization);
    auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
    about->actionRightNavbar();
    env.runUntilIdle();
    auto sheet =
        std::dynamic_pointer_cast<ui::ActivityViewController>(about->presentedViewController());
    ASSERT_TRUE(sheet) << "on a phone the sheet itself is presented";
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    EXPECT_EQ(sheet->activityItems()[0].kind, ui::ActivityItem::Kind::url);
    EXPECT_EQ(sheet->activityItems()[0].value,
              c.china ? GlobalConfig::appStoreURLChina() : GlobalConfig::appStoreURL());
    sheet->dismiss(false);
    env.runUntilIdle();
    disappear(*about);
  }
}

TEST_F(ExtraScreenTest, theStoreKeyIsTitledInTheLanguageInItsPixelFace) {
  struct Case {
    const char* localization;
    const char* title;
    const char* family;
  };
  // English captions use the Minecraft face, and both Chinese scripts use Zpix.
  for (const Case c : {Case{"en", "More Apps", "Minecraft"}, Case{"zh-Hans", "更多应用", "Zpix"},
                       Case{"zh-Hant", "更多應用", "Zpix"}}) {
    SCOPED_TRACE(c.localization);
    useLanguage(c.localization);
    auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
    auto title = about->btnWebsite.lock()->titleLabel();
    EXPECT_EQ(title->text().value_or(""), c.title);
    EXPECT_EQ(title->font().familyName(), c.family);
    disappear(*about);
  }
}

TEST_F(ExtraScreenTest, aStoreLinkThatIsNotAURLLeavesTheShareKeyAtItsHaptic) {
  auto settings = shared::ServiceSettings::current();
  // A host containing a space cannot form a URL, so the share key gives its haptic and presents
  // nothing.
  settings.storeHost = "store corvane";
  shared::ServiceSettings::setCurrent(settings);
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  const auto before = haptics();
  about->actionRightNavbar();
  env.runUntilIdle();
  EXPECT_EQ(haptics(), before + 1);
  EXPECT_FALSE(about->presentedViewController()) << "no sheet without its link";
  disappear(*about);
  // Restores the settings so the bad host does not reach later tests.
  shared::ServiceSettings::resetCurrent();
}

// On a pad the sheet sits inside a navigation controller shown as a popover. It measures 500 by
// 600 and is anchored at a zero-size rectangle at (100, 100) in the screen's view.
TEST_F(ExtraScreenTest, onAPadTheShareSheetIsAPopoverAnchoredAtOneHundred) {
  usePad();
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  about->actionRightNavbar();
  env.runUntilIdle();
  auto navigation =
      std::dynamic_pointer_cast<ui::NavigationController>(about->presentedViewController());
  ASSERT_TRUE(navigation);
  EXPECT_EQ(navigation->modalPresentationStyle(), ui::ModalPresentationStyle::popover);
  auto sheet =
      std::dynamic_pointer_cast<ui::ActivityViewController>(navigation->topViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->preferredContentSize(), (ui::Size{500, 600}));
  auto popover = navigation->popoverPresentationController();
  ASSERT_TRUE(popover);
  EXPECT_EQ(popover->sourceView.lock(), about->view());
  EXPECT_EQ(popover->sourceRect, (ui::Rect{{100, 100}, {0, 0}}));
  navigation->dismiss(false);
  env.runUntilIdle();
  disappear(*about);
}

TEST_F(ExtraScreenTest, feedbackOpensTheComposerOrTheMailAlert) {
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  // With no mailto handler the alert appears, and its single OK action dismisses it.
  about->actionSend();
  env.runUntilIdle();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(about->presentedViewController());
  ASSERT_TRUE(alert) << "no mail program: the alert";
  EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Mail Configuration"));
  EXPECT_EQ(alert->message(), std::optional<std::string>("Please Config the Mail in Settings"));
  ASSERT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->actions()[0].title(), "OK");
  alert->actionButton(0)->sendActions(ui::ControlEvent::touchUpInside);
  env.runUntilIdle();
  EXPECT_FALSE(about->presentedViewController());

  std::vector<std::string> mailed;
  // Once a mailto handler is registered, the composer is offered instead of the alert.
  system::URLOpener::shared().registerHandler("mailto", [&mailed](const std::string& url) {
    mailed.push_back(url);
    return true;
  });
  about->actionSend();
  auto composer =
      std::dynamic_pointer_cast<ui::MailComposeViewController>(about->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->toRecipients(),
            std::vector<std::string>{std::string(AboutUIViewController::kFeedbackAddress)});
  EXPECT_EQ(composer->subject(), "Corvane - Feedback");
  // rfind with position 0 checks a prefix: six newlines, then the app name and version.
  EXPECT_EQ(composer->messageBody().rfind("\n\n\n\n\n\nCorvane,Version 1.0.0,", 0), 0u);
  EXPECT_FALSE(composer->isBodyHTML());
  // On screen, the composer hands the draft over; the delegate hears it and dismisses it.
  composer.reset();
  env.runUntilIdle();
  EXPECT_EQ(mailed.size(), 1u);
  EXPECT_FALSE(about->presentedViewController());
  disappear(*about);
}

TEST_F(ExtraScreenTest, storeLinksOpenThroughTheURLOpener) {
  auto about = open<AboutUIViewController>(AboutUIViewController::kStoryboardIdentifier);
  about->actionRate();
  EXPECT_TRUE(opened.empty()) << "the review page opens on a later turn";
  env.runUntilIdle();
  about->actionWebsite();
  env.runUntilIdle();
  ASSERT_EQ(opened.size(), 2u);
  // Rate opens the write-review page, and Website opens developerPageURL.
  EXPECT_NE(opened[0].find("/app/id6499000001?action=write-review"), std::string::npos);
  EXPECT_EQ(opened[1], AboutUIViewController::developerPageURL());

  // Setting presents SettingUIViewController, which is dismissed before the screen disappears.
  about->actionSetting();
  env.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<SettingUIViewController>(about->presentedViewController()));
  about->presentedViewController()->dismiss(false);
  env.runUntilIdle();
  disappear(*about);
}

}  // namespace
}  // namespace corvane::app::test
