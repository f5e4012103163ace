// The members of PublicFunction that touch views and the system services of the start-up.

#include <algorithm>
#include <cctype>
#include <numbers>
#include <string>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace corvane::app {

namespace {

// A missing family leaves the label's font as it was.
void setFamily(ui::Label& label, std::string_view family, double size) {
  // Font::named gives nothing for a family that is not installed, so the label keeps its current
  // font instead of taking a fallback.
  if (auto font = ui::Font::named(family, size)) label.setFont(*font);
}

bool isHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// What a URL parser accepts: a non-empty text of the characters URLs are made of, with every
// "%" starting an escape of two hex digits.
bool isValidURLText(std::string_view text) {
  // Letters, digits and the URL punctuation only; a space or any non-ASCII byte is refused.
  static constexpr std::string_view kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both escape digits must exist: in "a%4" the "%" at index 1 has only one character after
      // it, so the text fails.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
        return false;
      // Jumps past the two escape digits; the loop's ++i then moves on to the next character.
      i += 2;
      continue;
    }
    if (kAllowed.find(text[i]) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

void PublicFunction::setLabelPixelFont(ui::Label& label) {
  setFamily(label, GlobalConfig::pixelFontName, label.font().pointSize());
}

void PublicFunction::applyLabelFont(ui::Label& label, std::string_view text, double size) {
  if (containsChinese(text)) {
    label.setFont(ui::Font::system(size));
    // Setting the system font first makes the label's point size equal to size, so the Chinese
    // font takes that size; if that family is missing the system font stays.
    setFamily(label, GlobalConfig::cjkPixelFontName, label.font().pointSize());
    return;
  }
  setFamily(label, GlobalConfig::pixelFontName, label.font().pointSize());
}

void PublicFunction::applyFontForText(ui::Label& label, std::string_view text) {
  setFamily(label,
            containsChinese(text) ? GlobalConfig::cjkPixelFontName : GlobalConfig::pixelFontName,
            label.font().pointSize());
}

void PublicFunction::setButtonPixelFont(ui::Button& button) {
  // A button without a title label is left as it is.
  if (auto title = button.titleLabel()) setLabelPixelFont(*title);
}

void PublicFunction::startRotation(ui::View& view) {
  auto rotation = ui::BasicAnimation::make("transform.rotation.z");
  rotation->toValue = 2 * std::numbers::pi;
  rotation->duration = 0.6;
  // Cumulative with a full turn as the end value, each of the 10 repeats of 0.6 seconds starts
  // where the last ended, so the view turns ten times in 6 seconds.
  rotation->cumulative = true;
  rotation->repeatCount = 10;
  view.layer().add(rotation, "rotationAnimation");
}

std::shared_ptr<const ui::Image> PublicFunction::circleImage(
    const std::shared_ptr<const ui::Image>& image) {
  if (!image) return image;
  const ui::Size size = image->size();
  const double side = std::min(size.width, size.height);
  if (side <= 0) return image;
  // A square of the shorter side, transparent outside the oval clipped next.
  ui::ImageContext context({side, side}, /*opaque=*/false, /*scale=*/0);
  context.clipToOval(ui::Rect::make(0, 0, side, side));
  // Negative offsets centre the longer side: a 100×60 image gives side 60 and is drawn at (-20,
  // 0), cutting 20 points from each end.
  context.draw(*image, {(side - size.width) / 2, (side - size.height) / 2});
  auto circle = context.image();
  return circle ? circle : image;
}

void PublicFunction::activateAudioSession() {
  auto& session = audio::AudioSession::sharedInstance();
  // Failures are ignored on purpose: sound is a nicety, and the category must be set even
  // when activation failed.
  static_cast<void>(session.setActive(true));
  static_cast<void>(session.setCategory(audio::AudioCategory::Playback));
}

void PublicFunction::handleNotificationAuthorization(bool granted,
                                                     const std::optional<foundation::Error>&) {
  if (!granted) return;
  foundation::MainLoop::main().async(
      [] { ui::Application::shared().registerForRemoteNotifications(); });
}

bool PublicFunction::isValidURL(std::string_view text) {
  return isValidURLText(text);
}

void PublicFunction::openURL(std::string_view url) {
  if (!isValidURLText(url)) return;
  // The result of the open request is ignored.
  ui::Application::shared().open(std::string(url), [](bool) {});
}

void PublicFunction::openReviewPage() {
  openURL(GlobalConfig::reviewURL());
}

void PublicFunction::rateApp() {
  // Deferring lets the caller's current work on the main loop finish before the review page is
  // opened.
  foundation::MainLoop::main().async([] { openReviewPage(); });
}

}  // namespace corvane::app
