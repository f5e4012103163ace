/*
 * Loads the place index from its text form and answers reverse-geocoding lookups. fromFile maps
 * the file and passes it to fromText, which reads the countries, areas and places sections in that
 * order. It copies every name into the one NUL-separated pool names_ and refers to names by
 * offset. buildGrid then reorders places_ by one-degree cell, so that cellStart_ bounds each cell.
 * surroundings scans the cells around a point for the nearest place and its locality, placemark
 * turns these into a Placemark, and buildSearchColumns lays out the name columns that search
 * scans.
 */
#include "platform/location/PlaceIndex.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/location/PlaceRules.h"
#include "platform/location/TextLines.h"
#include "platform/location/TextMatching.h"

namespace corvane::location {

namespace {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;
using namespace placerules;
using textmatch::folded;

// The grid has 180 rows of latitude and 360 columns of longitude, 64,800 cells in all.
constexpr int kRows = 180;
constexpr int kColumns = 360;
constexpr double kCoordinateUnits = 10000.0;  // the file's ten-thousandths of a degree

int rowOf(double latitude) {
  // Row 0 starts at latitude -90. The clamp puts latitude 90 itself into row 179, together with
  // the cells just below it.
  return std::clamp(static_cast<int>(std::floor(latitude + 90.0)), 0, kRows - 1);
}

int columnOf(double longitude) {
  // Longitude 180 wraps into column 0, the same column as -180. A negative remainder, as from
  // -180.5 (floor -1, remainder -1), is mapped to column 359 on the next line.
  const int column = static_cast<int>(std::floor(longitude + 180.0)) % kColumns;
  return column < 0 ? column + kColumns : column;
}

// Cells are numbered row by row: latitude 35.68 and longitude 139.69 give row 125 and column 319,
// so the cell is 125 * 360 + 319 = 45319.
std::size_t cellOf(double latitude, double longitude) {
  return static_cast<std::size_t>(rowOf(latitude)) * kColumns +
         static_cast<std::size_t>(columnOf(longitude));
}

// An unknown letter clears ok, and the town returned then must not be used; fromText fails the
// line instead.
PlaceKind kindFromLetter(char letter, bool& ok) {
  ok = true;
  switch (letter) {
    case 'C':
      return PlaceKind::capital;
    case 'A':
      return PlaceKind::firstLevelSeat;
    case 'B':
      return PlaceKind::secondLevelSeat;
    case 'T':
      return PlaceKind::town;
    case 'S':
      return PlaceKind::section;
    default:
      ok = false;
      return PlaceKind::town;
  }
}

// Splits a line at tabs into N fields, of which the last may be left out (it is then empty);
// false for any other count.
template <std::size_t N>
bool splitFields(std::string_view line, std::array<std::string_view, N>& fields) {
  fields = {};
  std::size_t start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const auto tab = line.find('\t', start);
    const bool lastHere = tab == std::string_view::npos;
    // A missing tab is allowed only at the last field, or at the one before it when the optional
    // last field is left out; a tab at the last field means too many fields. For N = 4, three
    // fields pass with fields[3] empty, while two or five fields fail.
    if (lastHere != (i + 1 == N) && !(lastHere && i + 2 == N)) return false;
    fields[i] = line.substr(start, lastHere ? std::string_view::npos : tab - start);
    if (lastHere) return true;
    start = tab + 1;
  }
  return true;
}

template <class T>
bool readNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // True only when the whole non-empty text is one number in T's range. Trailing text, a leading
  // plus sign or overflow make it false.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

PlaceLanguage placeLanguageFor(std::string_view localization) {
  // Only the first two characters are tested, in either case, so "zhcn" and "ZH-Hans" both count
  // as Chinese.
  const bool chinese = localization.size() >= 2 &&
                       (localization[0] == 'z' || localization[0] == 'Z') &&
                       (localization[1] == 'h' || localization[1] == 'H');
  if (!chinese) return PlaceLanguage::english;
  const bool traditional =
      localization == "zhtw" || foundation::Bundle::tableNameFor(localization) == "zh-Hant";
  return traditional ? PlaceLanguage::traditionalChinese : PlaceLanguage::chinese;
}

// ---- Loading --------------------------------------------------------------------------------

const Result<std::shared_ptr<const PlaceIndex>>& PlaceIndex::shared() {
  // A function-local static is initialised once, thread-safely, on the first call. A failure is
  // kept just like a success, so later calls never retry.
  static const Result<std::shared_ptr<const PlaceIndex>> index = [] {
    const auto path = foundation::Bundle::main().pathForResource("map/places", "txt");
    if (!path) {
      return Result<std::shared_ptr<const PlaceIndex>>(
          makeError(ErrorKind::NotFound, "the place index map/places.txt is missing"));
    }
    return fromFile(*path);
  }();
  return index;
}

Result<std::shared_ptr<const PlaceIndex>> PlaceIndex::fromFile(const std::filesystem::path& file) {
  // Mapped rather than read: the file is a few megabytes, read once per process, and the pages
  // of a mapping stay the file's (the system takes them back at will) where a copy would be
  // the process's own for as long as it is parsed.
  auto failed = [](ErrorKind kind) {
    // Every failure other than NotFound is reported as Io.
    return makeError(kind == ErrorKind::NotFound ? ErrorKind::NotFound : ErrorKind::Io,
                     "the place index cannot be read");
  };
  foundation::BoundedFile opened =
      foundation::BoundedFile::open(file, foundation::DeviceDirectory::kDefaultMaxReadBytes);
  if (!opened.state()) return failed(opened.state().error().kind);
  const auto size = static_cast<std::size_t>(opened.info().st_size);
  // mmap refuses a zero length, so an empty file goes straight to the parser with empty text.
  if (size == 0) return fromText({});
  // The descriptor can be closed right after mapping, because a mapping stays valid once its
  // descriptor is closed.
  const int fd = opened.release();
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return failed(ErrorKind::Io);
  // fromText keeps no view into the text: it appends names to names_ and turns codes and folded
  // names into strings, so the mapping can be released as soon as parsing ends.
  auto index = fromText(std::string_view(static_cast<const char*>(mapped), size));
  ::munmap(mapped, size);
  return index;
}

Result<std::shared_ptr<const PlaceIndex>> PlaceIndex::fromText(std::string_view source) {
  textlines::LineReader reader(source);
  auto failure = [&reader](std::string_view what) {
    return makeError(ErrorKind::Parse, "place index, line " + std::to_string(reader.number()) +
                                           ": " + std::string(what));
  };
  auto index = std::shared_ptr<PlaceIndex>(new PlaceIndex());
  index->names_.reserve(source.size() / 3);  // about the share of names in the text
  // Offset 0 is a lone NUL, the shared empty text. store returns 0 for any empty name, so 0 also
  // means "no name" in nameZh and zh.
  index->names_.push_back('\0');
  auto store = [&index](std::string_view name) -> std::uint32_t {
    if (name.empty()) return 0;
    const auto offset = static_cast<std::uint32_t>(index->names_.size());
    index->names_.append(name);
    index->names_.push_back('\0');
    return offset;
  };
  // A Chinese name and, right behind it, its Traditional form where that is given.
  struct Chinese {
    std::uint32_t offset;
    bool hasTraditional;
  };
  auto storeChinese = [&store](std::string_view simplified, std::string_view traditional) {
    Chinese stored{store(simplified), false};
    // The Traditional text is stored only behind a stored Simplified one and only where it
    // differs, so chineseName finds it right after the Simplified text's NUL.
    stored.hasTraditional = stored.offset != 0 && !traditional.empty() && traditional != simplified;
    if (stored.hasTraditional) store(traditional);
    return stored;
  };

  auto line = reader.next();
  while (line && !line->empty() && line->front() == '#') line = reader.next();
  const auto countryCount = line ? textlines::readCount(*line, "countries") : std::nullopt;
  if (!countryCount) return failure("expected \"countries N\"");
  for (long i = 0; i < *countryCount; ++i) {
    std::array<std::string_view, 4> f;
    line = reader.next();
    // Each country needs a two-character code, a non-empty English name and the Chinese field,
    // which may be empty.
    if (!line || !splitFields(*line, f) || f[0].size() != 2 || f[1].empty()) {
      return failure("expected \"<code>\\t<English>\\t<Chinese>\"");
    }
    const std::uint32_t english = store(f[1]);
    const Chinese chinese = storeChinese(f[2], f[3]);
    index->countries_.push_back(
        {std::string(f[0]), {english, chinese.offset, chinese.hasTraditional, folded(f[1])}});
  }
  // Capping the count at 65,535 lets every country index fit the 16-bit country field of Place.
  if (index->countries_.size() > 0xFFFF) return failure("too many countries");

  line = reader.next();
  const auto areaCount = line ? textlines::readCount(*line, "areas") : std::nullopt;
  if (!areaCount) return failure("expected \"areas N\"");
  for (long i = 0; i < *areaCount; ++i) {
    std::array<std::string_view, 3> f;
    line = reader.next();
    if (!line || !splitFields(*line, f) || f[0].empty()) {
      return failure("expected \"<English>\\t<Chinese>\"");
    }
    const std::uint32_t english = store(f[0]);
    const Chinese chinese = storeChinese(f[1], f[2]);
    index->areas_.push_back({english, chinese.offset, chinese.hasTraditional, folded(f[0])});
  }

  line = reader.next();
  const auto placeCount = line ? textlines::readCount(*line, "places") : std::nullopt;
  if (!placeCount) return failure("expected \"places N\"");
  index->places_.reserve(static_cast<std::size_t>(*placeCount));
  for (long i = 0; i < *placeCount; ++i) {
    std::array<std::string_view, 10> f;
    line = reader.next();
    long latitude = 0;
    long longitude = 0;
    std::uint32_t population = 0;
    long country = 0;
    long area1 = 0;
    long area2 = 0;
    bool kindOk = false;
    // Fields 0 to 7 must all be present and valid; field 8 (Simplified) may be empty and field 9
    // absent.
    if (!line || !splitFields(*line, f) || !readNumber(f[0], latitude) ||
        !readNumber(f[1], longitude) || f[2].size() != 1 || !readNumber(f[3], population) ||
        !readNumber(f[4], country) || !readNumber(f[5], area1) || !readNumber(f[6], area2) ||
        f[7].empty()) {
      return failure("expected a place of nine or ten fields");
    }
    const PlaceKind kind = kindFromLetter(f[2][0], kindOk);
    if (!kindOk) return failure("unknown kind of place");
    // The limits are ±90 and ±180 degrees in the file's units.
    if (std::labs(latitude) > 900'000 || std::labs(longitude) > 1'800'000) {
      return failure("coordinate out of range");
    }
    const auto areas = static_cast<long>(index->areas_.size());
    // Area indices are checked against the areas already read, with -1 for none. The country bound
    // keeps countries_[place.country] in range wherever it is used.
    if (country < 0 || country >= static_cast<long>(index->countries_.size()) || area1 < -1 ||
        area1 >= areas || area2 < -1 || area2 >= areas) {
      return failure("country or area index out of range");
    }
    const std::uint32_t english = store(f[7]);
    const Chinese chinese = storeChinese(f[8], f[9]);
    // A latitude of 356895 becomes 35.6895 degrees: it is divided as a double, then narrowed to
    // float.
    index->places_.push_back(Place{
        static_cast<float>(static_cast<double>(latitude) / kCoordinateUnits),
        static_cast<float>(static_cast<double>(longitude) / kCoordinateUnits),
        population,
        english,
        chinese.offset,
        static_cast<std::int32_t>(area1),
        static_cast<std::int32_t>(area2),
        static_cast<std::uint16_t>(country),
        kind,
        chinese.hasTraditional,
    });
  }
  line = reader.next();
  // At most one empty line may follow the places. Any other line after them, a second empty one
  // included, is a Parse error.
  if ((line && !line->empty()) || reader.next()) return failure("unexpected text after the places");

  // Gives back what the size/3 guess reserved beyond need.
  index->names_.shrink_to_fit();
  // buildGrid reorders places_, so it runs only once every place has been pushed.
  index->buildGrid();
  return std::shared_ptr<const PlaceIndex>(std::move(index));
}

void PlaceIndex::buildGrid() {
  constexpr std::size_t kCells = std::size_t{kRows} * kColumns;
  // One extra entry makes cellStart_[c + 1] the end of every cell c, the last one included.
  cellStart_.assign(kCells + 1, 0);
  // Counts go one slot ahead, and the running sum below turns them into starts. Two places in cell
  // 0, none in cell 1 and one in cell 2 give [0, 2, 0, 1], then [0, 2, 2, 3], so cell 2 holds
  // places_[2, 3).
  for (const auto& place : places_) ++cellStart_[cellOf(place.latitude, place.longitude) + 1];
  for (std::size_t c = 0; c < kCells; ++c) cellStart_[c + 1] += cellStart_[c];
  // A counting sort: within a cell the file's order (most important first) holds.
  std::vector<Place> ordered(places_.size());
  // fill is the next free slot of each cell. Placing places in file order keeps that order within
  // a cell, which the tie rules in surroundings rely on.
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (const auto& place : places_)
    ordered[fill[cellOf(place.latitude, place.longitude)]++] = place;
  places_ = std::move(ordered);
}

void PlaceIndex::buildSearchColumns() const {
  // The owners are indices into places_ as buildGrid left it.
  for (std::uint32_t i = 0; i < places_.size(); ++i) {
    const Place& place = places_[i];
    english_.starts.push_back(static_cast<std::uint32_t>(english_.lines.size()));
    english_.owners.push_back(i);
    // Every place gets an English line, even an empty one, so English line i belongs to place i.
    // Only places with a Chinese name get a Chinese line.
    english_.lines += folded(text(place.nameEn));
    english_.lines += '\n';
    if (place.nameZh != 0) {
      chinese_.starts.push_back(static_cast<std::uint32_t>(chinese_.lines.size()));
      chinese_.owners.push_back(i);
      // Only the Simplified text goes into the column, so Traditional names are not scanned.
      chinese_.lines += text(place.nameZh);
      chinese_.lines += '\n';
    }
  }
}

// ---- Names ----------------------------------------------------------------------------------

std::string_view PlaceIndex::text(std::uint32_t offset) const {
  // Reads up to the next NUL, so the offset must be 0 or the start of a stored name.
  return std::string_view(names_.data() + offset);
}

std::string_view PlaceIndex::chineseName(std::uint32_t zh, bool hasTraditional,
                                         PlaceLanguage language) const {
  const std::string_view simplified = text(zh);
  if (language != PlaceLanguage::traditionalChinese || !hasTraditional) return simplified;
  // A 6-byte Simplified name at offset 100 has its Traditional form at 107, behind the NUL at 106.
  return text(zh + static_cast<std::uint32_t>(simplified.size()) + 1);
}

std::string_view PlaceIndex::nameOf(const Place& place, PlaceLanguage language) const {
  if (language != PlaceLanguage::english && place.nameZh != 0) {
    return chineseName(place.nameZh, place.hasTraditional, language);
  }
  return text(place.nameEn);
}

std::optional<std::string> PlaceIndex::namesIn(const Names& names, PlaceLanguage language) const {
  if (language != PlaceLanguage::english && names.zh != 0) {
    return std::string(chineseName(names.zh, names.hasTraditional, language));
  }
  // nullopt only for an English offset of 0, which fromText never stores for an area or a country,
  // since it rejects an empty English name there.
  if (names.en == 0) return std::nullopt;
  return std::string(text(names.en));
}

// ---- Reverse geocoding ----------------------------------------------------------------------

PlaceIndex::Surroundings PlaceIndex::surroundings(LocationCoordinate2D point) const {
  Surroundings found;
  if (!isValid(point) || places_.empty()) return found;
  const double latitude = point.latitude;
  const double longitude = point.longitude;
  // Every cell that can hold a place within reach: a band of rows, and in each row enough
  // columns for the shortest degree of longitude in the band.
  const double reachDegrees = kNameReachKilometres / kKilometresPerDegree;
  // rowOf clamps, so near a pole the band stops at row 0 or row 179.
  const int rowLow = rowOf(latitude - reachDegrees);
  const int rowHigh = rowOf(latitude + reachDegrees);
  // A degree of longitude is shortest at the band's edge farthest from the equator, so the span is
  // sized there. The cap of 89.9 keeps the cosine away from zero.
  const double widest = std::min(89.9, std::fabs(latitude) + reachDegrees);
  // If reachDegrees were 0.45 at latitude 60, widest would be 60.45 with a cosine of about 0.493,
  // giving ceil(0.913) + 1 = 2 columns either side.
  const int columnSpan = std::min(
      kColumns / 2, static_cast<int>(std::ceil(reachDegrees / std::cos(radians(widest)))) + 1);
  const int centre = columnOf(longitude);
  const double cosLatitude = std::cos(radians(latitude));
  // Within the reach of a few dozen kilometres the flat-earth distance is exact enough, and
  // far cheaper than the great circle: dense regions put thousands of places in these cells.
  auto distance = [&](const Place& place) {
    const double north = (place.latitude - latitude) * kKilometresPerDegree;
    // remainder brings the difference into [-180, 180]: a place at 179.9 seen from -179.9 lies 0.2
    // degrees west, not 359.8 east.
    double east = std::remainder(place.longitude - longitude, 360.0);
    east *= kKilometresPerDegree * cosLatitude;
    return std::sqrt(north * north + east * east);
  };

  // Each best distance starts at its limit, so only places within reach can win. A place exactly
  // at the limit wins only while nothing has yet been found.
  double nearest = kNameReachKilometres;
  double nearestTown = kNameReachKilometres;
  double nearestCity = kLargestCityReachKilometres;
  const Place* town = nullptr;
  const Place* city = nullptr;
  for (int row = rowLow; row <= rowHigh; ++row) {
    for (int offset = -columnSpan; offset <= columnSpan; ++offset) {
      // The double modulo wraps columns across the antimeridian in both directions.
      const int column = ((centre + offset) % kColumns + kColumns) % kColumns;
      const std::size_t cell =
          static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
      for (auto i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const Place& place = places_[i];
        // A cheap latitude test drops places out of reach before any square root is taken.
        if (std::fabs(place.latitude - latitude) > reachDegrees) continue;
        const double d = distance(place);
        // Ties keep the first seen, which within a cell is the more important place.
        if (d < nearest || (d == nearest && found.nearest == nullptr)) {
          nearest = d;
          found.nearest = &place;
        }
        // A section can name the point but is never taken as its town or city.
        if (place.kind == PlaceKind::section) continue;
        if (d < nearestTown || (d == nearestTown && town == nullptr)) {
          nearestTown = d;
          town = &place;
        }
        // A city counts only where its own reach, set by its kind and population, covers the
        // point; among those, the nearest wins.
        if (isCity(place.kind, place.population) &&
            d <= cityReachKilometres(place.kind, place.population) &&
            (d < nearestCity || city == nullptr)) {
          nearestCity = d;
          city = &place;
        }
      }
    }
  }
  // The locality falls back from city to town to the nearest place, which in that last case can
  // only be a section.
  found.locality = city != nullptr ? city : town != nullptr ? town : found.nearest;
  return found;
}

Placemark PlaceIndex::placemark(const Place& place, const Place* locality,
                                PlaceLanguage language) const {
  Placemark result;
  result.name = std::string(nameOf(place, language));
  if (locality != nullptr) {
    result.locality = std::string(nameOf(*locality, language));
    // When the locality is another place, the point's own place becomes the sub-locality.
    if (locality != &place) result.subLocality = result.name;
  }
  if (place.area2 >= 0) {
    result.subAdministrativeArea = namesIn(areas_[static_cast<std::size_t>(place.area2)], language);
  }
  if (place.area1 >= 0) {
    result.administrativeArea = namesIn(areas_[static_cast<std::size_t>(place.area1)], language);
  }
  const Country& country = countries_[place.country];
  result.country = namesIn(country.names, language);
  result.isoCountryCode = country.code;
  // The coordinate is the place's own, not the point that was asked about.
  result.coordinate = {place.latitude, place.longitude};
  return result;
}

std::optional<Placemark> PlaceIndex::placemarkAt(LocationCoordinate2D point,
                                                 PlaceLanguage language) const {
  const Surroundings around = surroundings(point);
  // nullopt when the point is invalid, the index is empty or no place lies within reach.
  if (around.nearest == nullptr) return std::nullopt;
  return placemark(*around.nearest, around.locality, language);
}

}  // namespace corvane::location
