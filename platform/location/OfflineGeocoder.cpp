#include "platform/location/OfflineGeocoder.h"

#include <utility>

#include "platform/foundation/MainLoop.h"

namespace corvane::location {

OfflineGeocoder::OfflineGeocoder(foundation::Result<std::shared_ptr<const PlaceIndex>> index)
    : index_(std::move(index)) {
  if (*index_ && **index_ == nullptr) {
    index_ = foundation::makeError(foundation::ErrorKind::NotFound, "no place index");
  }
}

const foundation::Result<std::shared_ptr<const PlaceIndex>>& OfflineGeocoder::index() const {
  return index_ ? *index_ : PlaceIndex::shared();
}

foundation::Result<std::vector<Placemark>> OfflineGeocoder::placemarks(
    double latitude, double longitude, std::string_view language) const {
  const auto& index = this->index();
  if (!index) return index.error();
  auto placemark = (*index)->placemarkAt({latitude, longitude}, placeLanguageFor(language));
  if (!placemark) return std::vector<Placemark>{};
  return std::vector<Placemark>{std::move(*placemark)};
}

void OfflineGeocoder::reverseGeocode(double latitude, double longitude, std::string language,
                                     Completion completion) {
  auto answer = placemarks(latitude, longitude, language);
  foundation::MainLoop::main().async(
      [completion = std::move(completion), answer = std::move(answer)]() mutable {
        if (answer) {
          completion(std::move(answer.value()), std::nullopt);
        } else {
          completion(std::nullopt, answer.error());
        }
      });
}

}  // namespace corvane::location
