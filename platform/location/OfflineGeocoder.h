#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Geocoder.h"
#include "platform/location/PlaceIndex.h"

namespace corvane::location {

// Reverse geocoding without a network, from the place index: a point within reach of a place
// gets one placemark (PlaceIndex::placemarkAt: the nearest place as its name, the town or city
// it belongs to as its locality, the administrative areas and the country); a point beyond
// reach of every place (the open sea) gets an empty list, not an error. Names are Chinese for a
// language that starts with "zh" (the app's "zhcn"/"zhtw" codes as well as "zh-Hans"/"zh-Hant")
// where the data have them, in Traditional characters for "zhtw" and the "zh-Hant" tables
// (placeLanguageFor), English otherwise.
//
// Answers arrive on the main loop. The bundle's index is loaded on the first request, not before,
// and on a thread of its own: reading its few megabytes takes longer than a frame, and the
// screen that asked (the main screen's title, at launch) must not wait for it. Requests made
// meanwhile are answered, in order, once it is in. An index that cannot be loaded answers every
// request with its error.
class OfflineGeocoder final : public Geocoder {
 public:
  // Over the bundle's shared index.
  OfflineGeocoder() = default;
  // Over a given index, or a failed load whose error every request then gets (tests).
  explicit OfflineGeocoder(foundation::Result<std::shared_ptr<const PlaceIndex>> index);

  void reverseGeocode(double latitude, double longitude, std::string language,
                      Completion completion) override;

  // The same answer, computed at once (no main loop involved; loads the bundle's index on the
  // calling thread when it is not in yet).
  foundation::Result<std::vector<Placemark>> placemarks(double latitude, double longitude,
                                                        std::string_view language) const;

 private:
  const foundation::Result<std::shared_ptr<const PlaceIndex>>& index() const;

  std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index_;
};

}  // namespace corvane::location
