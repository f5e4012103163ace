#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/location/Coordinate.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/MapCamera.h"

namespace corvane::maps {

using location::Location;

// Something a map marks at a coordinate, with an optional title and subtitle for its callout.
// Annotations live in std::shared_ptr; a map view holds the ones added to it. Main thread only.
class Annotation {
 public:
  virtual ~Annotation() = default;
  virtual LocationCoordinate2D coordinate() const = 0;
  virtual std::optional<std::string> title() const { return std::nullopt; }
  virtual std::optional<std::string> subtitle() const { return std::nullopt; }
};

// A plain annotation whose parts the app sets.
class PointAnnotation : public Annotation {
 public:
  static std::shared_ptr<PointAnnotation> make(LocationCoordinate2D coordinate = {},
                                               std::optional<std::string> title = std::nullopt,
                                               std::optional<std::string> subtitle = std::nullopt);

  LocationCoordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(LocationCoordinate2D coordinate) { coordinate_ = coordinate; }
  std::optional<std::string> title() const override { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  std::optional<std::string> subtitle() const override { return subtitle_; }
  void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }

 protected:
  PointAnnotation() = default;

 private:
  LocationCoordinate2D coordinate_;
  std::optional<std::string> title_;
  std::optional<std::string> subtitle_;
};

// The device's own position on a map: one per map view, the same object for the map's life.
// Its coordinate is that of the last fix (0, 0 before the first); its title reads
// kDefaultTitle until the app changes it.
class UserLocation final : public Annotation {
 public:
  static constexpr const char* kDefaultTitle = "My Location";

  static std::shared_ptr<UserLocation> make();

  LocationCoordinate2D coordinate() const override {
    return location_ ? location_->coordinate : LocationCoordinate2D{};
  }
  std::optional<std::string> title() const override { return title_; }
  void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
  std::optional<std::string> subtitle() const override { return subtitle_; }
  void setSubtitle(std::optional<std::string> subtitle) { subtitle_ = std::move(subtitle); }

  // The last fix; nullopt until the map has one.
  const std::optional<Location>& location() const { return location_; }
  // Whether the map is following the device now.
  bool isUpdating() const { return updating_; }

  // The map view's side.
  void setLocation(std::optional<Location> location) { location_ = std::move(location); }
  void setUpdating(bool updating) { updating_ = updating; }

 private:
  UserLocation() = default;
  std::optional<Location> location_;
  std::optional<std::string> title_ = std::string(kDefaultTitle);
  std::optional<std::string> subtitle_;
  bool updating_ = false;
};

}  // namespace corvane::maps
