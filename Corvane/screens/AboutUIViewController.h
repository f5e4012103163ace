#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_ABOUT_OUTLETS(X) \
  X(ui::View, viewLayer1)        \
  X(ui::Button, btnRightNavbar)  \
  X(ui::Button, btnLeftNavbar)   \
  X(ui::Button, btnRate)         \
  X(ui::Label, labelVersion)     \
  X(ui::Button, btnFeedback)     \
  X(ui::Button, btnWebsite)      \
  X(ui::Label, labelAppName)     \
  X(ui::ImageView, iconLogo)     \
  X(ui::Button, btnMute)         \
  X(ui::View, viewMuiscButtons)  \
  X(ui::Button, btnMusic112)     \
  X(ui::Button, btnMusic120)     \
  X(ui::Button, btnMusic200)     \
  X(ui::Button, btnMusic220)     \
  X(ui::Button, btnMusic250)     \
  X(ui::Button, btnMusic300)     \
  X(ui::Button, btnMusic400)     \
  X(ui::Button, btnShowInfo)     \
  X(ui::Button, btnShowInfoTwo)  \
  X(ui::Button, btnSetting)

// The About screen, opened by the main screen's settings key: the app's name and version, the
// settings hub and the music page, the maker's store page, the review page, a share sheet with
// the store link, a feedback mail (or an alert when no mail program is set up), seven music
// tracks, the logo that plays track "400", mute and close. The music belongs to the sound
// player and outlives the screen. It is the delegate of the mail composer it presents.
// Main thread.
class AboutUIViewController : public DetailUIViewController,
                              public ui::MailComposeViewControllerDelegate {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "AboutUIViewController";
  static constexpr std::string_view currentBgmVersion = "400";
  // The one recipient of the feedback mail.
  static constexpr std::string_view kFeedbackAddress = "feedback@corvane.app";
  // The share sheet's size and anchor on a pad, in points.
  static constexpr ui::Size kSharePopoverSize{500, 600};
  static constexpr ui::Rect kSharePopoverSource{{100, 100}, {0, 0}};

  CORVANE_SCENE_OUTLETS(CORVANE_ABOUT_OUTLETS)

  void viewDidLoad() override;

  // ---- Actions ----------------------------------------------------------------------------
  void actionLeftNavbar() { actionBack(); }
  void actionSetting() { openSettings(); }
  void actionShowInfoTwo() { openInfoTwo(); }
  void actionShowInfo() { playMediumImpact(); }
  void actionWebsite();
  void actionRate();
  void actionRightNavbar();
  void actionSend() { sendFeedbackMail(); }
  void actionMute();
  void actionMuisc112() { musicButtonTapped("112"); }
  void actionMuisc120() { musicButtonTapped("120"); }
  void actionMuisc200() { musicButtonTapped("200"); }
  void actionMuisc220() { musicButtonTapped("220"); }
  void actionMuisc250() { musicButtonTapped("250"); }
  void actionMuisc300() { musicButtonTapped("300"); }
  void actionMuisc400() { musicButtonTapped("400"); }
  void logoTapped();

  void mailComposeControllerDidFinish(ui::MailComposeViewController& controller,
                                      ui::MailComposeResult result,
                                      const std::optional<foundation::Error>& error) override;

  // ---- Steps ------------------------------------------------------------------------------
  void setupTexts();
  void setupFonts();
  void openSettings();
  void openInfoTwo();
  void showShareSheet();
  void sendFeedbackMail();
  std::shared_ptr<ui::MailComposeViewController> makeMailComposer();
  void showMailAlert();
  void playBackgroundMusic(std::string_view version);
  void musicButtonTapped(std::string_view version);

  // The store link the share sheet carries for a language code: the China store's for "zhcn",
  // the default store's for every other.
  static std::string shareLink(std::string_view languageCode);
  // The maker's page in the store.
  static std::string developerPageURL();
};

}  // namespace corvane::app
