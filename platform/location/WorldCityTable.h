#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::location {

// One record of the world-city table as the table holds it: eight texts, the coordinates as
// decimal text ("35.6895").
struct WorldCityRecord {
  std::string id;
  std::string cityEn;
  std::string cityZh;
  std::string countryCode;
  std::string countryEn;
  std::string countryZh;
  std::string lat;
  std::string lon;

  // The coordinates in degrees when both are plain decimals on the globe; nothing otherwise.
  std::optional<double> latitude() const;
  std::optional<double> longitude() const;
};

// The world-city table the app carries: the bundle resource "world-cities.json", a JSON array
// of records whose members are the eight texts of WorldCityRecord, in that order. The one
// reader of that file: the app's configuration and the city search take the table from here.
// Immutable; any thread may read it.
class WorldCityTable {
 public:
  static constexpr std::array<std::string_view, 8> kMembers = {
      "id", "cityEn", "cityZh", "countryCode", "countryEn", "countryZh", "lat", "lon"};

  // The bundle's table, read on first use and kept for as long as somebody holds it: asked for
  // again after every holder let go, it is read again (thread-safe). Fails with NotFound when
  // the resource is missing and with Parse when it is not a JSON array.
  static foundation::Result<std::shared_ptr<const WorldCityTable>> bundled();

  // A table from its JSON text. Lenient: an element that is not an object is left out and a
  // member that is missing or not text reads as empty. Text that is not a JSON array: Parse.
  static foundation::Result<std::shared_ptr<const WorldCityTable>> fromText(std::string text);
  static foundation::Result<std::shared_ptr<const WorldCityTable>> fromFile(
      const std::filesystem::path& file);

  // Checks the form strictly: an array of objects with exactly the eight text members in
  // order, and no id twice. The number of records, or a Parse error naming the first bad one.
  static foundation::Result<std::size_t> checkForm(std::string_view text);

  // The JSON text the table was read from.
  const std::string& text() const { return text_; }
  const std::vector<WorldCityRecord>& records() const { return records_; }

 private:
  WorldCityTable() = default;

  std::string text_;
  std::vector<WorldCityRecord> records_;
};

}  // namespace corvane::location
