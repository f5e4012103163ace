#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Geocoder.h"

namespace corvane::ui {
class Label;
}

namespace corvane::app {

// Looks up the address of one point and writes it into the main screen's location title and
// subtitle.
//
// One object per lookup: the owner sets `lat` and `lng` and calls reverseGeocode(). The
// pending lookup keeps the object (and its geocoder, made on first use) alive until the
// answer has been written; the labels are held weakly. Main thread.
class ReverseGeocoding : public std::enable_shared_from_this<ReverseGeocoding> {
 public:
  static constexpr const char* kNoAddressTitle = ": (";
  // The title of a place found without a locality or a country: the screen's own placeholder,
  // as before any answer, rather than an earlier place's name over this place's weather.
  static constexpr const char* kUnnamedPlaceTitle = "--";
  static constexpr const char* kLookupFailedSubtitle = "Unable to Find Address for Location";
  static constexpr const char* kNoMatchSubtitle = "No Matching Addresses Found";

  static std::shared_ptr<ReverseGeocoding> make();

  double lat = 0;
  double lng = 0;

  // The geocoder, made by location::Geocoder::make() on first use and kept from then on.
  const std::shared_ptr<location::Geocoder>& geocoder();

  // Reverse-geocodes (lat, lng) in the preferred localisation and, when the answer arrives,
  // fills the labels that are still alive (both, or neither).
  void reverseGeocode(std::weak_ptr<ui::Label> title, std::weak_ptr<ui::Label> subtitle);

  // Writes an answer into the labels:
  //  - an error: one console line with its text; title ": (", subtitle "Unable to Find
  //    Address for Location";
  //  - placemarks: from the first, the name (else the street) goes to the subtitle and the
  //    locality (else the country) to the title; without a locality or a country the title
  //    is "--", and without a name or a street the subtitle is the title's text (never
  //    what an earlier place left there); each label's font is chosen from the text put into
  //    the *other* label;
  //  - no placemark: title ": (", subtitle "No Matching Addresses Found".
  // The title then shrinks its font to fit its width.
  void fillLocationLabels(const std::optional<std::vector<location::Placemark>>& placemarks,
                          const std::optional<foundation::Error>& error, ui::Label& title,
                          ui::Label& subtitle) const;

 private:
  ReverseGeocoding() = default;
  std::shared_ptr<location::Geocoder> geocoder_;
};

}  // namespace corvane::app
