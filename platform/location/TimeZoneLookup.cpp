/*
 * Finds a coordinate's time zone by nearest-neighbour search over a list of places. fromText
 * checks the text form and stores each place in float radians with its latitude's cosine.
 * buildGrid then sorts the places into one-degree cells indexed by cellStart_. zoneIdentifier
 * searches outward from the query's cell in square rings, comparing haversine values, and stops
 * once lower bounds show no unvisited cell can hold a nearer place within reach. bundled and
 * shared hand out one loaded instance through a weakly held cache.
 */
#include "platform/location/TimeZoneLookup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/location/TextLines.h"

namespace corvane::location {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;
using textlines::LineReader;
using textlines::readCount;
using textlines::readIntegers;

namespace {

constexpr double kEarthRadiusKilometres = 6371.0088;
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Cells are one degree wide: row 0 starts at latitude -90 and column 0 at longitude -180.
constexpr int kZoneRows = 180;
constexpr int kZoneColumns = 360;
constexpr double kHundredths = 100.0;

int zoneRowOf(double latitudeDegrees) {
  // Latitude 90 itself is clamped into the top row, 179; latitude 35.68 gives row 125.
  return std::clamp(static_cast<int>(std::floor(latitudeDegrees)) + 90, 0, kZoneRows - 1);
}

int zoneColumnOf(double longitudeDegrees) {
  const int column = static_cast<int>(std::floor(longitudeDegrees)) + 180;
  // C++ % keeps the dividend's sign, so the second modulo lifts negatives. Longitude 180 gives
  // 360, which wraps to column 0.
  return ((column % kZoneColumns) + kZoneColumns) % kZoneColumns;
}

// Into [-180, 180).
double wrapLongitude(double degrees) {
  double wrapped = std::fmod(degrees + 180.0, 360.0);
  // fmod keeps the sign too. So 190 gives fmod(370, 360) = 10, then -170; -190 gives -10 + 360 =
  // 350, then 170.
  if (wrapped < 0) wrapped += 360.0;
  return wrapped - 180.0;
}

}  // namespace

Result<TimeZoneLookup> TimeZoneLookup::fromText(std::string_view text) {
  LineReader reader(text);
  auto failure = [&reader](std::string_view what) {
    return makeError(ErrorKind::Parse, "time-zone data, line " + std::to_string(reader.number()) +
                                           ": " + std::string(what));
  };

  auto line = reader.next();
  while (line && !line->empty() && line->front() == '#') line = reader.next();
  const auto zoneCount = line ? readCount(*line, "zones") : std::nullopt;
  if (!zoneCount) return failure("expected \"zones N\"");
  // Zone indexes are stored as uint16_t, so a larger count could not be referenced.
  if (*zoneCount > std::numeric_limits<std::uint16_t>::max()) return failure("too many zones");

  TimeZoneLookup lookup;
  lookup.zones_.reserve(static_cast<std::size_t>(*zoneCount));
  for (long i = 0; i < *zoneCount; ++i) {
    line = reader.next();
    if (!line || line->empty() || line->find(' ') != std::string_view::npos) {
      return failure("expected a zone identifier");
    }
    lookup.zones_.emplace_back(*line);
  }

  line = reader.next();
  const auto placeCount = line ? readCount(*line, "places") : std::nullopt;
  if (!placeCount) return failure("expected \"places N\"");
  lookup.places_.reserve(static_cast<std::size_t>(*placeCount));
  for (long i = 0; i < *placeCount; ++i) {
    line = reader.next();
    long fields[3] = {0, 0, 0};
    if (!line || !readIntegers(*line, fields)) return failure("expected \"<lat> <lon> <zone>\"");
    const auto [latitude, longitude, zone] = fields;
    // Values are in hundredths of a degree: 9000 is 90° and 18000 is 180°, both ends inclusive.
    if (latitude < -9000 || latitude > 9000 || longitude < -18000 || longitude > 18000) {
      return failure("coordinate out of range");
    }
    // Checked here so that zoneIdentifier can index zones_ with a place's zone without testing it.
    if (zone < 0 || zone >= *zoneCount) return failure("zone index out of range");
    const double latitudeRadians = static_cast<double>(latitude) / kHundredths * kRadiansPerDegree;
    lookup.places_.push_back(Place{
        static_cast<float>(latitudeRadians),
        static_cast<float>(static_cast<double>(longitude) / kHundredths * kRadiansPerDegree),
        static_cast<float>(std::cos(latitudeRadians)),
        static_cast<std::uint16_t>(zone),
    });
  }
  // LineReader already drops a trailing newline, so this admits one blank line; any line after it,
  // even an empty one, fails.
  line = reader.next();
  if (line && !line->empty()) return failure("unexpected text after the places");
  if (reader.next()) return failure("unexpected text after the places");

  lookup.buildGrid();
  return lookup;
}

Result<TimeZoneLookup> TimeZoneLookup::fromFile(const std::filesystem::path& file) {
  auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) return text.error();
  return fromText(*text);
}

std::shared_ptr<const TimeZoneLookup> TimeZoneLookup::bundled() {
  // The lock stays held while loading, so concurrent first callers read the file once.
  static std::mutex mutex;
  static std::weak_ptr<const TimeZoneLookup> held;
  std::lock_guard lock(mutex);
  if (auto lookup = held.lock()) return lookup;
  auto lookup = [] {
    const auto path = foundation::Bundle::main().pathForResource("timezones/places", "txt");
    if (!path) {
      foundation::Console::print(
          "time-zone data timezones/places.txt is missing from the resources");
      // A failed load gives an empty lookup that answers GMT. It is cached like a good one, so
      // loading is not retried while somebody holds it.
      return std::make_shared<const TimeZoneLookup>(TimeZoneLookup());
    }
    auto loaded = fromFile(*path);
    if (!loaded) {
      foundation::Console::print(loaded.error().message);
      return std::make_shared<const TimeZoneLookup>(TimeZoneLookup());
    }
    return std::make_shared<const TimeZoneLookup>(std::move(loaded).value());
  }();
  held = lookup;
  return lookup;
}

const TimeZoneLookup& TimeZoneLookup::shared() {
  // This holds a strong reference for the life of the process, which keeps bundled()'s weak cache
  // alive, so later bundled() calls return this same instance.
  static const std::shared_ptr<const TimeZoneLookup> instance = bundled();
  return *instance;
}

void TimeZoneLookup::buildGrid() {
  auto cellOf = [](const Place& place) {
    const double latitude = static_cast<double>(place.latitudeRadians) / kRadiansPerDegree;
    const double longitude = static_cast<double>(place.longitudeRadians) / kRadiansPerDegree;
    return zoneRowOf(latitude) * kZoneColumns + zoneColumnOf(wrapLongitude(longitude));
  };
  // Counting sort: cellStart_[c + 1] first counts cell c's places, then the running sum turns the
  // counts into start offsets, with the last entry equal to the place count.
  cellStart_.assign(kZoneRows * kZoneColumns + 1, 0);
  for (const auto& place : places_) ++cellStart_[static_cast<std::size_t>(cellOf(place)) + 1];
  for (std::size_t cell = 1; cell < cellStart_.size(); ++cell)
    cellStart_[cell] += cellStart_[cell - 1];
  std::vector<Place> ordered(places_.size());
  // fill[c] is cell c's next free slot; places keep their input order within a cell.
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const auto& place : places_)
    ordered[fill[static_cast<std::size_t>(cellOf(place))]++] = place;
  places_ = std::move(ordered);
}

std::string TimeZoneLookup::zoneIdentifier(double latitude, double longitude) const {
  // An empty places_ also covers a default-constructed lookup, whose cellStart_ is empty and must
  // not be indexed.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || places_.empty()) {
    return std::string(kOpenSeaZone);
  }
  const double latitudeDegrees = std::clamp(latitude, -90.0, 90.0);
  const double longitudeDegrees = wrapLongitude(longitude);
  const int row = zoneRowOf(latitudeDegrees);
  const int column = zoneColumnOf(longitudeDegrees);
  const double phi = latitudeDegrees * kRadiansPerDegree;
  const double lambda = longitudeDegrees * kRadiansPerDegree;
  const double cosPhi = std::cos(phi);
  // 500 km is about 0.0785 radians, or 4.5°, so maxRowSpan is 5 + 1 = 6 rows.
  const double reach = kReachKilometres / kEarthRadiusKilometres;  // radians
  // Rows farther than this in latitude lie beyond reach whatever their longitude.
  const int maxRowSpan = static_cast<int>(std::ceil(reach / kRadiansPerDegree)) + 1;

  // Compared by haversine, which grows with the distance, so no arc sine per place.
  double bestHaversine = std::numeric_limits<double>::infinity();
  int bestZone = -1;
  auto visit = [&](int cellRow, int cellColumn) {
    if (cellRow < 0 || cellRow >= kZoneRows) return;
    const auto cell = static_cast<std::size_t>(
        cellRow * kZoneColumns + ((cellColumn % kZoneColumns) + kZoneColumns) % kZoneColumns);
    for (auto i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
      const Place& place = places_[i];
      const double sinHalfLat = std::sin((static_cast<double>(place.latitudeRadians) - phi) / 2);
      // No longitude wrapping is needed: sin² of half the difference repeats every 360°, so places
      // 359° apart count as 1° apart.
      const double sinHalfLon =
          std::sin((static_cast<double>(place.longitudeRadians) - lambda) / 2);
      const double haversine =
          sinHalfLat * sinHalfLat +
          cosPhi * static_cast<double>(place.cosLatitude) * sinHalfLon * sinHalfLon;
      // The strict comparison keeps the first of equally near places.
      if (haversine < bestHaversine) {
        bestHaversine = haversine;
        bestZone = place.zone;
      }
    }
  };
  auto bestAngle = [&] {
    // 2·asin(√h) gives the central angle in radians; the min guards against an h slightly above 1
    // from rounding.
    return bestZone < 0 ? std::numeric_limits<double>::infinity()
                        : 2 * std::asin(std::min(1.0, std::sqrt(bestHaversine)));
  };

  // Rings of one-degree cells around the point's cell, until no unvisited cell can hold a
  // place nearer than the best so far (or within reach at all).
  for (int ring = 0; ring <= kZoneColumns / 2; ++ring) {
    // Ring r is the border of the square of 2r+1 cells around the point's cell. Its rows are
    // capped at maxRowSpan because farther rows cannot be within reach.
    const int rowSpan = std::min(ring, maxRowSpan);
    if (ring == 0) {
      visit(row, column);
    } else {
      for (int dr = -rowSpan; dr <= rowSpan; ++dr) {
        if (ring < kZoneColumns / 2) visit(row + dr, column - ring);  // at 180 both sides meet
        visit(row + dr, column + ring);
      }
      if (ring <= maxRowSpan) {
        for (int dc = -ring + 1; dc < ring; ++dc) {
          visit(row - ring, column + dc);
          visit(row + ring, column + dc);
        }
      }
    }

    // Lower bounds on the distance to any place outside the visited block.
    const double infinity = std::numeric_limits<double>::infinity();
    // A latitude gap is a lower bound on surface distance, and a block that reaches the pole row
    // has nothing beyond it. For example, at latitude 35.68 (row 125) with rowSpan 2, the south
    // edge is at 33°, 2.68° away.
    const double south = row - rowSpan <= 0
                             ? infinity
                             : (latitudeDegrees - (row - rowSpan - 90)) * kRadiansPerDegree;
    const double north = row + rowSpan >= kZoneRows - 1
                             ? infinity
                             : ((row + rowSpan + 1 - 90) - latitudeDegrees) * kRadiansPerDegree;
    // This is the block's western edge, unwrapped; its eastern edge lies 2·ring+1 degrees farther.
    // At longitude 139.69 (column 319) with ring 1, the edges are 138 and 141, so the gap is 1.31.
    const double cellWest = column - ring - 180;
    const double lonGapDegrees =
        std::min(longitudeDegrees - cellWest, cellWest + 2 * ring + 1 - longitudeDegrees);
    // A place at least this far east or west lies beyond the meridian at that longitude
    // gap; past a quarter turn only the way over the pole remains.
    double eastWest = infinity;
    // At ring 180 the block spans every column, so nothing lies east or west of it.
    if (ring < kZoneColumns / 2) {
      eastWest = lonGapDegrees >= 90
                     ? std::numbers::pi / 2 - std::abs(phi)
                     : std::asin(cosPhi * std::sin(lonGapDegrees * kRadiansPerDegree));
    }
    // Stops once every unvisited place is at least as far as the best found, or beyond reach.
    if (std::min({south, north, eastWest}) >= std::min(bestAngle(), reach)) break;
  }

  // bestZone stays -1 when no visited cell held a place.
  if (bestZone < 0 || bestAngle() > reach) return std::string(kOpenSeaZone);
  return zones_[static_cast<std::size_t>(bestZone)];
}

}  // namespace corvane::location
