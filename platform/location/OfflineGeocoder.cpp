#include "platform/location/OfflineGeocoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::location {

namespace {

using foundation::ErrorKind;
using foundation::makeError;

constexpr double kEarthRadiusKilometres = 6371.0088;
constexpr int kLatitudeCells = 180;
constexpr int kLongitudeCells = 360;
constexpr double kKilometresPerDegree = kEarthRadiusKilometres * std::numbers::pi / 180.0;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

double distanceKilometres(double lat1, double lon1, double lat2, double lon2) {
  const double dLat = radians(lat2 - lat1);
  const double dLon = radians(lon2 - lon1);
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadiusKilometres * std::asin(std::min(1.0, std::sqrt(a)));
}

int latitudeRow(double latitude) {
  return std::clamp(static_cast<int>(std::floor(latitude + 90.0)), 0, kLatitudeCells - 1);
}

int longitudeColumn(double longitude) {
  int column = static_cast<int>(std::floor(longitude + 180.0)) % kLongitudeCells;
  return column < 0 ? column + kLongitudeCells : column;
}

std::size_t cellOf(double latitude, double longitude) {
  return static_cast<std::size_t>(latitudeRow(latitude)) * kLongitudeCells +
         static_cast<std::size_t>(longitudeColumn(longitude));
}

// The table stores numbers as text ("35.6895").
std::optional<double> number(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || !it->is_string()) return std::nullopt;
  const auto& text = it->get_ref<const std::string&>();
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string text(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ---- WorldCityIndex --------------------------------------------------------------------------

const foundation::Result<std::shared_ptr<const WorldCityIndex>>& WorldCityIndex::shared() {
  static const foundation::Result<std::shared_ptr<const WorldCityIndex>> index = [] {
    auto path = foundation::Bundle::main().pathForResource("world-cities", "json");
    if (!path) {
      return foundation::Result<std::shared_ptr<const WorldCityIndex>>(
          makeError(ErrorKind::NotFound, "the world-city table is missing"));
    }
    return fromFile(*path);
  }();
  return index;
}

foundation::Result<std::shared_ptr<const WorldCityIndex>> WorldCityIndex::fromFile(
    const std::filesystem::path& file) {
  auto bytes = foundation::DeviceDirectory::readFile(file);
  if (!bytes) return bytes.error();
  return fromText(*bytes);
}

foundation::Result<std::shared_ptr<const WorldCityIndex>> WorldCityIndex::fromText(
    std::string_view source) {
  auto rows = nlohmann::json::parse(source, nullptr, /*allow_exceptions=*/false);
  if (!rows.is_array()) {
    return makeError(ErrorKind::Parse, "the world-city table is not a JSON array");
  }
  auto index = std::shared_ptr<WorldCityIndex>(new WorldCityIndex());
  index->cities_.reserve(rows.size());
  for (const auto& row : rows) {
    if (!row.is_object()) continue;
    auto lat = number(row, "lat");
    auto lon = number(row, "lon");
    if (!lat || !lon || std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0) continue;
    index->cities_.push_back(WorldCity{text(row, "cityEn"), text(row, "cityZh"),
                                       text(row, "countryEn"), text(row, "countryZh"), *lat, *lon});
  }
  index->buildGrid();
  return std::shared_ptr<const WorldCityIndex>(std::move(index));
}

void WorldCityIndex::buildGrid() {
  constexpr std::size_t cellCount = std::size_t{kLatitudeCells} * kLongitudeCells;
  // Stable, so that of two cities at the same distance the one listed first wins.
  std::stable_sort(cities_.begin(), cities_.end(), [](const WorldCity& a, const WorldCity& b) {
    return cellOf(a.latitude, a.longitude) < cellOf(b.latitude, b.longitude);
  });
  cellStart_.assign(cellCount + 1, 0);
  for (const auto& city : cities_) ++cellStart_[cellOf(city.latitude, city.longitude) + 1];
  for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
}

const WorldCity* WorldCityIndex::nearest(double latitude, double longitude,
                                         double reachKilometres) const {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || cities_.empty()) return nullptr;
  latitude = std::clamp(latitude, -90.0, 90.0);
  longitude = std::remainder(longitude, 360.0);
  // The cells that can hold a city within reach: a band of rows, and in each row enough
  // columns for the shortest degree of longitude in the band.
  const double reachDegrees = reachKilometres / kKilometresPerDegree;
  const int rowLow = latitudeRow(latitude - reachDegrees);
  const int rowHigh = latitudeRow(latitude + reachDegrees);
  const double widestLatitude = std::min(89.9, std::fabs(latitude) + reachDegrees);
  const int columnSpan =
      std::min(kLongitudeCells / 2,
               static_cast<int>(std::ceil(reachDegrees / std::cos(radians(widestLatitude)))) + 1);
  const int centre = longitudeColumn(longitude);

  const WorldCity* best = nullptr;
  double bestDistance = reachKilometres;
  for (int row = rowLow; row <= rowHigh; ++row) {
    for (int offset = -columnSpan; offset <= columnSpan; ++offset) {
      const int column = ((centre + offset) % kLongitudeCells + kLongitudeCells) % kLongitudeCells;
      const std::size_t cell =
          static_cast<std::size_t>(row) * kLongitudeCells + static_cast<std::size_t>(column);
      for (auto i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const WorldCity& city = cities_[i];
        const double d = distanceKilometres(latitude, longitude, city.latitude, city.longitude);
        if (d <= bestDistance && (best == nullptr || d < bestDistance)) {
          best = &city;
          bestDistance = d;
        }
      }
    }
  }
  return best;
}

// ---- OfflineGeocoder -------------------------------------------------------------------------

OfflineGeocoder::OfflineGeocoder() : index_(WorldCityIndex::shared()) {}

OfflineGeocoder::OfflineGeocoder(foundation::Result<std::shared_ptr<const WorldCityIndex>> index)
    : index_(std::move(index)) {
  if (index_ && *index_ == nullptr) index_ = makeError(ErrorKind::NotFound, "no world-city table");
}

bool OfflineGeocoder::prefersChinese(std::string_view language) {
  return language.size() >= 2 && (language[0] == 'z' || language[0] == 'Z') &&
         (language[1] == 'h' || language[1] == 'H');
}

foundation::Result<std::vector<Placemark>> OfflineGeocoder::placemarks(
    double latitude, double longitude, std::string_view language) const {
  if (!index_) return index_.error();
  const WorldCity* city = (*index_)->nearest(latitude, longitude, kReachKilometres);
  if (city == nullptr) return std::vector<Placemark>{};
  const bool chinese = prefersChinese(language);
  const std::string& cityName = chinese && !city->cityZh.empty() ? city->cityZh : city->cityEn;
  const std::string& country =
      chinese && !city->countryZh.empty() ? city->countryZh : city->countryEn;
  Placemark placemark;
  placemark.name = cityName;
  placemark.locality = cityName;
  if (!country.empty()) placemark.country = country;
  return std::vector<Placemark>{std::move(placemark)};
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
