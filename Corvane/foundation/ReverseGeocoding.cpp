/*
 * Reverse-geocodes a point held on the object and fills the location title and subtitle with the
 * answer. reverseGeocode makes the geocoder on first use, captures a shared pointer to the object
 * and weak pointers to the labels in the completion, and hands the answer to fillLocationLabels
 * only when both labels still exist.
 */
#include "Corvane/foundation/ReverseGeocoding.h"

#include <utility>

#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/LanguageCode.h"
#include "platform/foundation/Console.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Label.h"

namespace corvane::app {

namespace {

// The first present text of the two.
const std::optional<std::string>& firstPresent(const std::optional<std::string>& preferred,
                                               const std::optional<std::string>& fallback) {
  // Returns a reference to one of the arguments, so the result lives only as long as the placemark
  // it came from.
  return preferred ? preferred : fallback;
}

}  // namespace

std::shared_ptr<ReverseGeocoding> ReverseGeocoding::make() {
  return std::shared_ptr<ReverseGeocoding>(new ReverseGeocoding());
}

const std::shared_ptr<location::Geocoder>& ReverseGeocoding::geocoder() {
  if (!geocoder_) geocoder_ = location::Geocoder::make();
  return geocoder_;
}

void ReverseGeocoding::reverseGeocode(std::weak_ptr<ui::Label> title,
                                      std::weak_ptr<ui::Label> subtitle) {
  // The completion holds this object until the answer is written, as the lookup's owner
  // usually lets go of it right after asking.
  geocoder()->reverseGeocode(
      lat, lng, shared::preferredLocalization(),
      [self = shared_from_this(), title = std::move(title), subtitle = std::move(subtitle)](
          std::optional<std::vector<location::Placemark>> placemarks,
          std::optional<foundation::Error> error) {
        const auto titleLabel = title.lock();
        const auto subtitleLabel = subtitle.lock();
        // Both labels or neither: if either has gone, the answer is dropped.
        if (!titleLabel || !subtitleLabel) return;
        self->fillLocationLabels(placemarks, error, *titleLabel, *subtitleLabel);
      });
}

void ReverseGeocoding::fillLocationLabels(
    const std::optional<std::vector<location::Placemark>>& placemarks,
    const std::optional<foundation::Error>& error, ui::Label& title, ui::Label& subtitle) const {
  const bool pad = system::DeviceModel::isPad(system::DeviceModel::current());
  if (error) {
    foundation::Console::print("Unable to Reverse Geocode Location (" + error->message + ")");
    title.setText(kNoAddressTitle);
    subtitle.setText(kLookupFailedSubtitle);
  } else if (placemarks && !placemarks->empty()) {
    // A label this place leaves without a text of its own would keep an earlier place's.
    const location::Placemark& place = placemarks->front();
    // Example: name absent, thoroughfare "Main St", locality absent, country "France" gives title
    // "France" and subtitle "Main St".
    const auto& street = firstPresent(place.name, place.thoroughfare);
    const auto& city = firstPresent(place.locality, place.country);
    const std::string titleText = city ? *city : std::string(kUnnamedPlaceTitle);
    const std::string subtitleText = street ? *street : titleText;
    subtitle.setText(subtitleText);
    // The title's font follows the subtitle text and the subtitle's font the title text; with no
    // Chinese in that text the size argument is not used and the label keeps its point size.
    PublicFunction::applyLabelFont(title, subtitleText, pad ? 26 : 13);
    title.setText(titleText);
    PublicFunction::applyLabelFont(subtitle, titleText, pad ? 24 : 12);
  } else {
    title.setText(kNoAddressTitle);
    subtitle.setText(kNoMatchSubtitle);
  }
  title.setAdjustsFontSizeToFitWidth(true);
}

}  // namespace corvane::app
