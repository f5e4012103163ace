/*
 * Drives the About screen. On load it sets fonts, the version text, fitted key images and the
 * logo's tap action. Each action key first plays the medium haptic, then opens a page, shows the
 * share sheet, composes a feedback mail or falls back to an alert, or starts or stops a music
 * track. Playing a track also reveals the mute key and the track buttons. The screen presents the
 * mail composer it builds as that composer's delegate and dismisses it when mail finishes.
 */
#include "Corvane/screens/AboutUIViewController.h"

#include <vector>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/screens/InfoTwoUIViewController.h"
#include "Corvane/screens/MusicPlayback.h"
#include "Corvane/screens/SettingUIViewController.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"

namespace corvane::app {

void AboutUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupTexts();
}

void AboutUIViewController::setupTexts() {
  setupFonts();
  if (auto label = labelVersion.lock()) label->setText(GlobalConfig::versionText());
  fitButtonImages({btnRate, btnFeedback, btnRightNavbar, btnLeftNavbar, btnMute, btnShowInfo,
                   btnShowInfoTwo, btnSetting});
  if (auto logo = iconLogo.lock()) {
    // The logo's action holds the screen weakly, so the logo does not keep the screen alive. A tap
    // after the screen is gone does nothing.
    const std::weak_ptr<AboutUIViewController> weak =
        std::static_pointer_cast<AboutUIViewController>(shared_from_this());
    logo->setTapAction([weak] {
      if (auto self = weak.lock()) self->logoTapped();
    });
  }
}

void AboutUIViewController::setupFonts() {
  // Pad sizes are set first; the pixel-font passes below run on the same labels and button
  // afterwards.
  if (isPad()) {
    if (auto label = labelAppName.lock()) label->setFont(ui::Font::system(40));
    if (auto label = labelVersion.lock()) label->setFont(ui::Font::system(18));
    if (auto button = btnWebsite.lock()) button->titleLabel()->setFont(ui::Font::system(18));
  }
  for (const auto& weak : {labelAppName, labelVersion}) {
    if (auto label = weak.lock()) PublicFunction::setLabelPixelFont(*label);
  }
  for (const auto& weak : {btnWebsite, btnMusic112, btnMusic120, btnMusic200, btnMusic220,
                           btnMusic250, btnMusic300, btnMusic400}) {
    if (auto button = weak.lock()) PublicFunction::setButtonPixelFont(*button);
  }
  // The store key's title is looked up: a Chinese one takes the Chinese pixel face.
  if (auto button = btnWebsite.lock()) {
    PublicFunction::applyFontForText(*button->titleLabel(), button->currentTitle().value_or(""));
  }
  // The name's text is set here, before its font is chosen from that text at 38 points on a pad
  // and 22 elsewhere.
  if (auto label = labelAppName.lock()) {
    label->setText(GlobalConfig::appName());
    PublicFunction::applyLabelFont(*label, GlobalConfig::appName(), isPad() ? 38 : 22);
  }
}

void AboutUIViewController::openSettings() {
  presentScreen<SettingUIViewController>(SettingUIViewController::kStoryboardIdentifier);
}

void AboutUIViewController::openInfoTwo() {
  presentScreen<InfoTwoUIViewController>(InfoTwoUIViewController::kStoryboardIdentifier);
}

void AboutUIViewController::actionWebsite() {
  playMediumImpact();
  PublicFunction::openURL(developerPageURL());
}

void AboutUIViewController::actionRate() {
  playMediumImpact();
  PublicFunction::rateApp();
}

void AboutUIViewController::actionRightNavbar() {
  playMediumImpact();
  showShareSheet();
}

std::string AboutUIViewController::shareLink(std::string_view languageCode) {
  // The match is exact, so "zhtw" and every other code get the default store's link.
  return languageCode == "zhcn" ? GlobalConfig::appStoreURLChina() : GlobalConfig::appStoreURL();
}

std::string AboutUIViewController::developerPageURL() {
  return "https://" + shared::ServiceSettings::current().storeHost + "/developer/id" +
         std::string(GlobalConfig::appStoreID);
}

void AboutUIViewController::showShareSheet() {
  const std::string link = shareLink(PublicFunction::currentLanguageCode());
  // A sheet without its link would offer nothing to share: a store link that is not a URL
  // leaves the action at its haptic.
  if (!PublicFunction::isValidURL(link)) return;
  auto sheet = ui::ActivityViewController::make({ui::ActivityItem::url(link)}, {});
  // On a phone the sheet is presented as is. On a pad it is wrapped in a navigation controller
  // shown as a popover of 500 by 600 points, anchored at a zero-size rect at (100, 100) in this
  // screen's view.
  if (!isPad()) {
    present(sheet, true);
    return;
  }
  auto navigation = ui::NavigationController::make(sheet);
  navigation->setModalPresentationStyle(ui::ModalPresentationStyle::popover);
  sheet->setPreferredContentSize(kSharePopoverSize);
  // When no popover controller is returned, the wrapper is still presented, without an anchor.
  if (auto popover = navigation->popoverPresentationController()) {
    popover->sourceView = view();
    popover->sourceRect = kSharePopoverSource;
  }
  present(navigation, true);
}

void AboutUIViewController::sendFeedbackMail() {
  playMediumImpact();
  // With no mail account set up, no composer is built and the alert is shown instead.
  if (ui::MailComposeViewController::canSendMail()) {
    present(makeMailComposer(), true);
  } else {
    showMailAlert();
  }
}

std::shared_ptr<ui::MailComposeViewController> AboutUIViewController::makeMailComposer() {
  auto composer = std::make_shared<ui::MailComposeViewController>();
  // The screen is the composer's delegate, so mailComposeControllerDidFinish receives its result.
  composer->setMailComposeDelegate(
      std::static_pointer_cast<AboutUIViewController>(shared_from_this()));
  composer->setToRecipients({std::string(kFeedbackAddress)});
  composer->setSubject(GlobalConfig::feedbackMailSubject());
  composer->setMessageBody(GlobalConfig::feedbackMailBody(), false);
  return composer;
}

void AboutUIViewController::mailComposeControllerDidFinish(
    ui::MailComposeViewController& controller, ui::MailComposeResult result,
    const std::optional<foundation::Error>& /*error*/) {
  // Only cancelled and sent print a line. Other results and the error are ignored, and the
  // composer is dismissed in every case.
  if (result == ui::MailComposeResult::cancelled) foundation::Console::print("Cancel");
  if (result == ui::MailComposeResult::sent) foundation::Console::print("Sent");
  controller.dismiss(true);
}

void AboutUIViewController::showMailAlert() {
  auto alert = ui::AlertController::make(GlobalConfig::mailConfigurationTitle(),
                                         GlobalConfig::mailConfigurationMessage(),
                                         ui::AlertControllerStyle::alert);
  // The only action does nothing beyond closing the alert.
  alert->addAction(ui::AlertAction("OK", ui::AlertActionStyle::defaultStyle, [](const auto&) {}));
  present(alert, true, [] {});
}

void AboutUIViewController::playBackgroundMusic(std::string_view version) {
  MusicPlayback::play(version);
  // Once any track starts, the mute key and the track buttons are shown. Stopping does not hide
  // them again.
  if (auto button = btnMute.lock()) button->setHidden(false);
  if (auto buttons = viewMuiscButtons.lock()) buttons->setHidden(false);
}

void AboutUIViewController::musicButtonTapped(std::string_view version) {
  playMediumImpact();
  playBackgroundMusic(version);
}

void AboutUIViewController::logoTapped() {
  playMediumImpact();
  // Only the logo path activates the audio session before playing; the track keys play without it.
  PublicFunction::activateAudioSession();
  // currentBgmVersion is "400", the same track as the last music key.
  playBackgroundMusic(currentBgmVersion);
}

void AboutUIViewController::actionMute() {
  playMediumImpact();
  // Stops the player only; the mute key and the track buttons stay visible.
  MusicPlayback::stop();
}

}  // namespace corvane::app
