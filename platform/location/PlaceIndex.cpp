#include "platform/location/PlaceIndex.h"

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/location/TextLines.h"

namespace corvane::location {

namespace {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

constexpr double kEarthRadiusKilometres = 6371.0088;
constexpr double kKilometresPerDegree = kEarthRadiusKilometres * std::numbers::pi / 180.0;
constexpr int kRows = 180;
constexpr int kColumns = 360;
constexpr double kCoordinateUnits = 10000.0;  // the file's ten-thousandths of a degree

// A place counts as a city, which the places around it belong to, when it is a seat of the
// first two levels or has this many inhabitants; a city's reach grows with the cube root of
// its size, from kCityReachKilometres at 100,000 inhabitants, within the bounds below.
constexpr std::uint32_t kCityPopulation = 15000;
constexpr double kCityReachKilometres = 8.0;
constexpr double kLargestCityReachKilometres = 40.0;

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

int rowOf(double latitude) {
  return std::clamp(static_cast<int>(std::floor(latitude + 90.0)), 0, kRows - 1);
}

int columnOf(double longitude) {
  const int column = static_cast<int>(std::floor(longitude + 180.0)) % kColumns;
  return column < 0 ? column + kColumns : column;
}

std::size_t cellOf(double latitude, double longitude) {
  return static_cast<std::size_t>(rowOf(latitude)) * kColumns +
         static_cast<std::size_t>(columnOf(longitude));
}

// Lower case by Unicode rules (the root locale's), so that "TOKYO", "Tokyo" and "tokyo" are
// one name and "ÅLESUND" meets "ålesund". ASCII text takes the short way.
std::string folded(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Traditional characters written as Simplified ones, as the index keeps its Chinese names, so
// that "東京" finds 东京. Text without Chinese comes back as it is.
std::string simplified(const std::string& text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text;
  }
  // A transliterator is not safe to share between threads; each thread makes its own, once.
  thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (!transliterator) return text;
  auto unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  transliterator->transliterate(unicode);
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

// Cuts folded text into words at white space and at commas (also the full-width and the
// ideographic enumeration comma).
std::vector<std::string> wordsOf(const std::string& text) {
  static constexpr std::array<std::string_view, 7> kSeparators = {" ",
                                                                  "\t",
                                                                  "\n",
                                                                  ",",
                                                                  "\xEF\xBC\x8C",   // ，
                                                                  "\xE3\x80\x81",   // 、
                                                                  "\xE3\x80\x80"};  // 　
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const auto separator =
        std::find_if(kSeparators.begin(), kSeparators.end(),
                     [&](std::string_view s) { return text.compare(i, s.size(), s) == 0; });
    if (separator == kSeparators.end()) {
      word += text[i++];
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
    i += separator->size();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// How well a name matches: the lower the better.
enum class MatchClass { exact, prefix, wordStart, inside };

MatchClass classify(std::string_view name, std::string_view needle) {
  if (name == needle) return MatchClass::exact;
  if (name.substr(0, needle.size()) == needle) return MatchClass::prefix;
  for (auto at = name.find(needle, 1); at != std::string_view::npos;
       at = name.find(needle, at + 1)) {
    const char before = name[at - 1];
    if (before == ' ' || before == '-' || before == '\'' || before == '(' || before == '/') {
      return MatchClass::wordStart;
    }
  }
  return MatchClass::inside;
}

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

// Splits a line at tabs into exactly N fields; false for any other count.
template <std::size_t N>
bool splitFields(std::string_view line, std::array<std::string_view, N>& fields) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const auto tab = line.find('\t', start);
    if ((tab == std::string_view::npos) != (i + 1 == N)) return false;
    fields[i] = line.substr(start, i + 1 == N ? std::string_view::npos : tab - start);
    start = tab + 1;
  }
  return true;
}

template <class T>
bool readNumber(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// How much a place counts when ranking search results and choosing a locality: its population,
// or for a seat whose population the data lack, a typical size of its rank.
double importanceOf(PlaceKind kind, std::uint32_t population) {
  if (population > 0) return population;
  switch (kind) {
    case PlaceKind::capital:
      return 1'000'000;
    case PlaceKind::firstLevelSeat:
      return 100'000;
    case PlaceKind::secondLevelSeat:
      return 20'000;
    case PlaceKind::town:
      return 1'000;
    case PlaceKind::section:
      return 500;
  }
  return 0;
}

bool isCity(PlaceKind kind, std::uint32_t population) {
  return kind == PlaceKind::capital || kind == PlaceKind::firstLevelSeat ||
         kind == PlaceKind::secondLevelSeat ||
         (kind == PlaceKind::town && population >= kCityPopulation);
}

double cityReachKilometres(PlaceKind kind, std::uint32_t population) {
  return std::clamp(kCityReachKilometres * std::cbrt(importanceOf(kind, population) / 100'000.0),
                    kCityReachKilometres, kLargestCityReachKilometres);
}

}  // namespace

PlaceLanguage placeLanguageFor(std::string_view localization) {
  const bool chinese = localization.size() >= 2 &&
                       (localization[0] == 'z' || localization[0] == 'Z') &&
                       (localization[1] == 'h' || localization[1] == 'H');
  return chinese ? PlaceLanguage::chinese : PlaceLanguage::english;
}

// ---- Loading --------------------------------------------------------------------------------

const Result<std::shared_ptr<const PlaceIndex>>& PlaceIndex::shared() {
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
  auto text = foundation::DeviceDirectory::readFile(file);
  if (!text) return text.error();
  return fromText(*text);
}

Result<std::shared_ptr<const PlaceIndex>> PlaceIndex::fromText(std::string_view source) {
  textlines::LineReader reader(source);
  auto failure = [&reader](std::string_view what) {
    return makeError(ErrorKind::Parse, "place index, line " + std::to_string(reader.number()) +
                                           ": " + std::string(what));
  };
  auto index = std::shared_ptr<PlaceIndex>(new PlaceIndex());
  index->names_.push_back('\0');
  auto store = [&index](std::string_view name) -> std::uint32_t {
    if (name.empty()) return 0;
    const auto offset = static_cast<std::uint32_t>(index->names_.size());
    index->names_.append(name);
    index->names_.push_back('\0');
    return offset;
  };

  auto line = reader.next();
  while (line && !line->empty() && line->front() == '#') line = reader.next();
  const auto countryCount = line ? textlines::readCount(*line, "countries") : std::nullopt;
  if (!countryCount) return failure("expected \"countries N\"");
  for (long i = 0; i < *countryCount; ++i) {
    std::array<std::string_view, 3> f;
    line = reader.next();
    if (!line || !splitFields(*line, f) || f[0].size() != 2 || f[1].empty()) {
      return failure("expected \"<code>\\t<English>\\t<Chinese>\"");
    }
    index->countries_.push_back({std::string(f[0]), {store(f[1]), store(f[2]), folded(f[1])}});
  }
  if (index->countries_.size() > 0xFFFF) return failure("too many countries");

  line = reader.next();
  const auto areaCount = line ? textlines::readCount(*line, "areas") : std::nullopt;
  if (!areaCount) return failure("expected \"areas N\"");
  for (long i = 0; i < *areaCount; ++i) {
    std::array<std::string_view, 2> f;
    line = reader.next();
    if (!line || !splitFields(*line, f) || f[0].empty()) {
      return failure("expected \"<English>\\t<Chinese>\"");
    }
    index->areas_.push_back({store(f[0]), store(f[1]), folded(f[0])});
  }

  line = reader.next();
  const auto placeCount = line ? textlines::readCount(*line, "places") : std::nullopt;
  if (!placeCount) return failure("expected \"places N\"");
  index->places_.reserve(static_cast<std::size_t>(*placeCount));
  for (long i = 0; i < *placeCount; ++i) {
    std::array<std::string_view, 9> f;
    line = reader.next();
    long latitude = 0;
    long longitude = 0;
    std::uint32_t population = 0;
    long country = 0;
    long area1 = 0;
    long area2 = 0;
    bool kindOk = false;
    if (!line || !splitFields(*line, f) || !readNumber(f[0], latitude) ||
        !readNumber(f[1], longitude) || f[2].size() != 1 || !readNumber(f[3], population) ||
        !readNumber(f[4], country) || !readNumber(f[5], area1) || !readNumber(f[6], area2) ||
        f[7].empty()) {
      return failure("expected a place of nine fields");
    }
    const PlaceKind kind = kindFromLetter(f[2][0], kindOk);
    if (!kindOk) return failure("unknown kind of place");
    if (std::labs(latitude) > 900'000 || std::labs(longitude) > 1'800'000) {
      return failure("coordinate out of range");
    }
    const auto areas = static_cast<long>(index->areas_.size());
    if (country < 0 || country >= static_cast<long>(index->countries_.size()) || area1 < -1 ||
        area1 >= areas || area2 < -1 || area2 >= areas) {
      return failure("country or area index out of range");
    }
    index->places_.push_back(Place{
        static_cast<float>(static_cast<double>(latitude) / kCoordinateUnits),
        static_cast<float>(static_cast<double>(longitude) / kCoordinateUnits),
        population,
        store(f[7]),
        store(f[8]),
        static_cast<std::int32_t>(area1),
        static_cast<std::int32_t>(area2),
        static_cast<std::uint16_t>(country),
        kind,
    });
  }
  line = reader.next();
  if ((line && !line->empty()) || reader.next()) return failure("unexpected text after the places");

  index->buildGrid();
  index->buildSearchColumns();
  return std::shared_ptr<const PlaceIndex>(std::move(index));
}

void PlaceIndex::buildGrid() {
  constexpr std::size_t kCells = std::size_t{kRows} * kColumns;
  // Stable, so that within a cell the file's order (most important first) holds.
  std::stable_sort(places_.begin(), places_.end(), [](const Place& a, const Place& b) {
    return cellOf(a.latitude, a.longitude) < cellOf(b.latitude, b.longitude);
  });
  cellStart_.assign(kCells + 1, 0);
  for (const auto& place : places_) ++cellStart_[cellOf(place.latitude, place.longitude) + 1];
  for (std::size_t c = 0; c < kCells; ++c) cellStart_[c + 1] += cellStart_[c];
}

void PlaceIndex::buildSearchColumns() {
  for (std::uint32_t i = 0; i < places_.size(); ++i) {
    const Place& place = places_[i];
    english_.starts.push_back(static_cast<std::uint32_t>(english_.lines.size()));
    english_.owners.push_back(i);
    english_.lines += folded(text(place.nameEn));
    english_.lines += '\n';
    if (place.nameZh != 0) {
      chinese_.starts.push_back(static_cast<std::uint32_t>(chinese_.lines.size()));
      chinese_.owners.push_back(i);
      chinese_.lines += text(place.nameZh);
      chinese_.lines += '\n';
    }
  }
}

// ---- Names ----------------------------------------------------------------------------------

std::string_view PlaceIndex::text(std::uint32_t offset) const {
  return std::string_view(names_.data() + offset);
}

std::string_view PlaceIndex::nameOf(const Place& place, PlaceLanguage language) const {
  if (language == PlaceLanguage::chinese && place.nameZh != 0) return text(place.nameZh);
  return text(place.nameEn);
}

std::optional<std::string> PlaceIndex::namesIn(const Names& names, PlaceLanguage language) const {
  if (language == PlaceLanguage::chinese && names.zh != 0) return std::string(text(names.zh));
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
  const int rowLow = rowOf(latitude - reachDegrees);
  const int rowHigh = rowOf(latitude + reachDegrees);
  const double widest = std::min(89.9, std::fabs(latitude) + reachDegrees);
  const int columnSpan = std::min(
      kColumns / 2, static_cast<int>(std::ceil(reachDegrees / std::cos(radians(widest)))) + 1);
  const int centre = columnOf(longitude);
  const double cosLatitude = std::cos(radians(latitude));
  // Within the reach of a few dozen kilometres the flat-earth distance is exact enough, and
  // far cheaper than the great circle: dense regions put thousands of places in these cells.
  auto distance = [&](const Place& place) {
    const double north = (place.latitude - latitude) * kKilometresPerDegree;
    double east = std::remainder(place.longitude - longitude, 360.0);
    east *= kKilometresPerDegree * cosLatitude;
    return std::sqrt(north * north + east * east);
  };

  double nearest = kNameReachKilometres;
  double nearestTown = kNameReachKilometres;
  double nearestCity = kLargestCityReachKilometres;
  const Place* town = nullptr;
  const Place* city = nullptr;
  for (int row = rowLow; row <= rowHigh; ++row) {
    for (int offset = -columnSpan; offset <= columnSpan; ++offset) {
      const int column = ((centre + offset) % kColumns + kColumns) % kColumns;
      const std::size_t cell =
          static_cast<std::size_t>(row) * kColumns + static_cast<std::size_t>(column);
      for (auto i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const Place& place = places_[i];
        if (std::fabs(place.latitude - latitude) > reachDegrees) continue;
        const double d = distance(place);
        // Ties keep the first seen, which within a cell is the more important place.
        if (d < nearest || (d == nearest && found.nearest == nullptr)) {
          nearest = d;
          found.nearest = &place;
        }
        if (place.kind == PlaceKind::section) continue;
        if (d < nearestTown || (d == nearestTown && town == nullptr)) {
          nearestTown = d;
          town = &place;
        }
        if (isCity(place.kind, place.population) &&
            d <= cityReachKilometres(place.kind, place.population) &&
            (d < nearestCity || city == nullptr)) {
          nearestCity = d;
          city = &place;
        }
      }
    }
  }
  found.locality = city != nullptr ? city : town != nullptr ? town : found.nearest;
  return found;
}

Placemark PlaceIndex::placemark(const Place& place, const Place* locality,
                                PlaceLanguage language) const {
  Placemark result;
  result.name = std::string(nameOf(place, language));
  if (locality != nullptr) {
    result.locality = std::string(nameOf(*locality, language));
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
  result.coordinate = {place.latitude, place.longitude};
  return result;
}

std::optional<Placemark> PlaceIndex::placemarkAt(LocationCoordinate2D point,
                                                 PlaceLanguage language) const {
  const Surroundings around = surroundings(point);
  if (around.nearest == nullptr) return std::nullopt;
  return placemark(*around.nearest, around.locality, language);
}

// ---- Search ---------------------------------------------------------------------------------

bool PlaceIndex::qualifiersMatch(const Place& place, const std::vector<std::string>& words,
                                 std::size_t first) const {
  const Country& country = countries_[place.country];
  for (std::size_t w = first; w < words.size(); ++w) {
    const std::string& word = words[w];
    auto inNames = [&](const Names& names) {
      return names.folded.find(word) != std::string::npos ||
             (names.zh != 0 && text(names.zh).find(word) != std::string_view::npos);
    };
    const bool matches =
        inNames(country.names) || folded(country.code) == word ||
        (place.area1 >= 0 && inNames(areas_[static_cast<std::size_t>(place.area1)])) ||
        (place.area2 >= 0 && inNames(areas_[static_cast<std::size_t>(place.area2)]));
    if (!matches) return false;
  }
  return true;
}

std::vector<MapItem> PlaceIndex::search(std::string_view query,
                                        const std::optional<CoordinateRegion>& region,
                                        PlaceLanguage language) const {
  const std::vector<std::string> words = wordsOf(folded(query));
  struct Candidate {
    std::uint32_t place;
    MatchClass match;
    double importance;
    double distance;
  };
  std::vector<Candidate> candidates;
  // All the words as a name first; then fewer and fewer leading words as the name, the others
  // naming its area or country.
  for (std::size_t nameWords = words.size(); nameWords > 0 && candidates.empty(); --nameWords) {
    std::string needle = words[0];
    for (std::size_t w = 1; w < nameWords; ++w) needle += " " + words[w];
    std::vector<bool> seen(places_.size());
    const std::string needleZh = simplified(needle);
    for (const NameColumn* column : {&english_, &chinese_}) {
      const std::string& wanted = column == &chinese_ ? needleZh : needle;
      const char* begin = column->lines.data();
      const char* end = begin + column->lines.size();
      // memmem scans the whole column at memory speed; a hit is mapped back to its line.
      std::size_t line = 0;
      for (const char* at = begin; at < end;) {
        const void* hit =
            memmem(at, static_cast<std::size_t>(end - at), wanted.data(), wanted.size());
        if (hit == nullptr) break;
        const auto offset = static_cast<std::uint32_t>(static_cast<const char*>(hit) - begin);
        // Hits come in order, so the line of this one is at or after the last one's.
        while (line + 1 < column->starts.size() && column->starts[line + 1] <= offset) ++line;
        const std::uint32_t start = column->starts[line];
        const std::uint32_t stop = line + 1 < column->starts.size()
                                       ? column->starts[line + 1] - 1
                                       : static_cast<std::uint32_t>(column->lines.size() - 1);
        at = begin + stop + 1;  // one hit per name is enough

        const std::uint32_t owner = column->owners[line];
        const Place& place = places_[owner];
        if (region && !region->contains({place.latitude, place.longitude})) continue;
        if (seen[owner] || !qualifiersMatch(place, words, nameWords)) continue;
        seen[owner] = true;
        const std::string_view name(begin + start, stop - start);
        candidates.push_back(
            {owner, classify(name, wanted), importanceOf(place.kind, place.population),
             region ? distanceKilometres(region->center.latitude, region->center.longitude,
                                         place.latitude, place.longitude)
                    : 0.0});
      }
    }
  }
  const auto best =
      candidates.begin() + static_cast<std::ptrdiff_t>(std::min(kMaxResults, candidates.size()));
  std::partial_sort(candidates.begin(), best, candidates.end(),
                    [](const Candidate& a, const Candidate& b) {
                      if (a.match != b.match) return a.match < b.match;
                      if (a.importance != b.importance) return a.importance > b.importance;
                      if (a.distance != b.distance) return a.distance < b.distance;
                      return a.place < b.place;
                    });
  std::vector<MapItem> items;
  for (auto candidate = candidates.begin(); candidate != best; ++candidate) {
    const Place& place = places_[candidate->place];
    // A city is its own locality; a smaller place belongs to the town or city around it.
    const Place* locality = isCity(place.kind, place.population)
                                ? &place
                                : surroundings({place.latitude, place.longitude}).locality;
    MapItem item(placemark(place, locality, language));
    item.setName(std::string(nameOf(place, language)));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace corvane::location
