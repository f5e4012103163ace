/*
 * Loads the world's land and border shapes from a little-endian binary file into one immutable
 * map, projecting each stored point once as it is read. fromBytes runs a bounds-checked byte
 * reader through the header, then through each level's polygons and lines. Every ring's points are
 * appended to one shared point array, and ringStarts_ records where each ring begins. shared()
 * keeps a single instance alive only while callers hold it, and levelFor picks a level by the
 * world's drawn width.
 */
#include "platform/maps/WorldMap.h"

#include <cstring>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/maps/MapCamera.h"

namespace corvane::maps {

namespace {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

constexpr double kUnitsPerDegree = 100.0;

// Reads little-endian values from the bytes; every read past the end fails the reader.
class ByteReader {
 public:
  // The view is not copied, so the bytes must outlive the reader.
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  template <class T>
  bool read(T& value) {
    // position_ never passes the size, so this subtraction cannot wrap.
    if (bytes_.size() - position_ < sizeof(T)) {
      ok_ = false;
      return false;
    }
    // The files and every machine Corvane runs on are little-endian.
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return true;
  }
  bool ok() const { return ok_; }
  bool atEnd() const { return position_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// A stored point as a unit map point. Longitudes are not wrapped: shapes that cross the 180th
// meridian run past it (x above 1), and the painter draws the world side by side.
MapPoint project(std::int16_t lon, std::int16_t lat) {
  // Only the y of this projection is kept; x is linear in longitude. For example, lon 18000 is 180
  // degrees, giving (180 + 180) / 360 = 1, and -18000 gives 0.
  const MapPoint p = mapPointFor({lat / kUnitsPerDegree, 0});
  return {(lon / kUnitsPerDegree + 180) / 360, p.y};
}

}  // namespace

Result<std::shared_ptr<const WorldMap>> WorldMap::shared() {
  // Held weakly: the shapes are a few megabytes that only the map's screens need.
  static std::mutex mutex;
  static std::weak_ptr<const WorldMap> held;
  // The lock is held through the load, so callers that arrive together wait for one load instead
  // of each reading the file.
  std::lock_guard lock(mutex);
  if (auto map = held.lock()) return map;
  const auto path = foundation::Bundle::main().pathForResource("map/world", "bin");
  if (!path) {
    return Result<std::shared_ptr<const WorldMap>>(
        makeError(ErrorKind::NotFound, "the map shapes map/world.bin are missing"));
  }
  auto loaded = fromFile(*path);
  // Only a success is remembered, so after a failure each call tries the file again.
  if (loaded) held = *loaded;
  return loaded;
}

Result<std::shared_ptr<const WorldMap>> WorldMap::fromFile(const std::filesystem::path& file) {
  auto bytes = foundation::DeviceDirectory::readFile(file);
  if (!bytes) return bytes.error();
  return fromBytes(*bytes);
}

Result<std::shared_ptr<const WorldMap>> WorldMap::fromBytes(std::string_view bytes) {
  auto failure = [](const char* what) {
    return makeError(ErrorKind::Parse, std::string("map shapes: ") + what);
  };
  ByteReader in(bytes);
  char magic[4] = {};
  std::uint8_t version = 0;
  std::uint8_t levelCount = 0;
  std::uint16_t spare = 0;
  if (!in.read(magic) || std::memcmp(magic, "CVMP", 4) != 0) return failure("not a map file");
  if (!in.read(version) || version != 1) return failure("unknown version");
  if (!in.read(levelCount) || !in.read(spare) || levelCount == 0) return failure("no levels");

  // The constructor is private, which make_shared cannot reach.
  auto map = std::shared_ptr<WorldMap>(new WorldMap());
  // One ring of points, projected; its start goes into ringStarts_.
  auto readRing = [&]() {
    std::uint32_t count = 0;
    // Each point takes four bytes, so a count above the input's length cannot be met and is turned
    // down before any point is read.
    if (!in.read(count) || count > bytes.size()) return false;
    // This records the ring's first index in points_ before its points are appended.
    map->ringStarts_.push_back(static_cast<std::uint32_t>(map->points_.size()));
    for (std::uint32_t i = 0; i < count; ++i) {
      std::int16_t lon = 0;
      std::int16_t lat = 0;
      if (!in.read(lon) || !in.read(lat)) return false;
      const auto p = project(lon, lat);
      map->points_.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    return true;
  };
  auto readShape = [&](bool polygon, Shape& shape) {
    std::int16_t box[4] = {};
    // Lines keep this default of one ring; only polygons store a ring count.
    std::uint16_t rings = 1;
    if (!in.read(box) || (polygon && !in.read(rings))) return false;
    const auto low = project(box[0], box[3]);
    const auto high = project(box[2], box[1]);
    shape = {static_cast<float>(low.x),
             static_cast<float>(low.y),
             static_cast<float>(high.x),
             static_cast<float>(high.y),
             static_cast<std::uint32_t>(map->ringStarts_.size()),
             rings};
    for (std::uint16_t r = 0; r < rings; ++r) {
      if (!readRing()) return false;
    }
    return true;
  };

  for (std::uint8_t l = 0; l < levelCount; ++l) {
    std::uint32_t minWidth = 0;
    std::uint32_t polygons = 0;
    std::uint32_t lines = 0;
    // The counts are bounded before the resizes below, so a corrupt count cannot make them
    // allocate billions of shapes.
    if (!in.read(minWidth) || !in.read(polygons) || !in.read(lines) || polygons > bytes.size() ||
        lines > bytes.size()) {
      return failure("truncated level");
    }
    Level level{static_cast<double>(minWidth), {}, {}};
    level.land.resize(polygons);
    level.borders.resize(lines);
    for (auto& shape : level.land) {
      if (!readShape(true, shape)) return failure("truncated polygon");
    }
    for (auto& shape : level.borders) {
      if (!readShape(false, shape)) return failure("truncated line");
    }
    map->levels_.push_back(std::move(level));
  }
  if (!in.atEnd()) return failure("unexpected bytes after the last level");
  // This is a closing entry, so ringStart(r + 1) holds for the last ring too. For rings of 3 and 4
  // points, ringStarts_ is {0, 3, 7}.
  map->ringStarts_.push_back(static_cast<std::uint32_t>(map->points_.size()));
  return std::shared_ptr<const WorldMap>(std::move(map));
}

const WorldMap::Level& WorldMap::levelFor(double worldWidth) const {
  // levels_ is never empty, because fromBytes rejects a level count of zero.
  const Level* best = &levels_.front();
  for (const auto& level : levels_) {
    // This keeps the last qualifying level in file order, and the first level when none qualifies.
    // With minimum widths 0, 1000 and 4000, a width of 2500 picks the second.
    if (worldWidth >= level.minWorldWidth) best = &level;
  }
  return *best;
}

}  // namespace corvane::maps
