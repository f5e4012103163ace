#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/location/Placemark.h"

namespace corvane::location {

// A place a map search found: its placemark and a name to show. A plain value; two map items
// are equal when their names and their placemarks' coordinates are equal, whatever else the
// placemarks hold (the same place found twice is one place).
class MapItem {
 public:
  explicit MapItem(Placemark placemark) : placemark_(std::move(placemark)) {}

  const Placemark& placemark() const { return placemark_; }
  // The item's own name, else its placemark's.
  std::optional<std::string> name() const { return name_ ? name_ : placemark_.name; }
  // Names the item; a placemark without a name of its own (one made from an address) takes the
  // same name, so that whoever receives the placemark sees what the list showed.
  void setName(std::optional<std::string> name) {
    if (!placemark_.name || placemark_.name == name_) placemark_.name = name;
    name_ = std::move(name);
  }

  friend bool operator==(const MapItem& a, const MapItem& b) {
    return a.name() == b.name() && a.placemark_.coordinate == b.placemark_.coordinate;
  }

 private:
  Placemark placemark_;
  std::optional<std::string> name_;
};

}  // namespace corvane::location
