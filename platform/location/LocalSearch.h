#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Coordinate.h"
#include "platform/location/MapItem.h"
#include "platform/location/PlaceIndex.h"

namespace corvane::location {

// What to look for: a free-text query ("tokyo", "paris, france", "北京") and the region to
// look in (none: the whole world).
struct LocalSearchRequest {
  std::optional<std::string> naturalLanguageQuery;
  std::optional<CoordinateRegion> region;
};

// What a search found: the map items, best first, and the region that holds them all.
struct LocalSearchResponse {
  std::vector<MapItem> mapItems;
  CoordinateRegion boundingRegion;
};

// One search of the map for places, made for one request and started once. Lives in a
// std::shared_ptr (make()). Main thread only.
//
// start() completes exactly once, always later and on the main loop, never inside the call:
// with a response that holds at least one map item, or with an error (NotFound when nothing
// matches, InvalidInput for an empty query, the index's own error when it cannot be loaded).
// Only places inside the request's region are found, as a map search of the region shown.
// cancel() before the answer drops it: the completion never runs. A search holds its
// completion, and what it captures, until it has run or been cancelled.
class LocalSearch : public std::enable_shared_from_this<LocalSearch> {
 public:
  using Completion = std::function<void(std::optional<LocalSearchResponse> response,
                                        std::optional<foundation::Error> error)>;
  using Factory = std::function<std::shared_ptr<LocalSearch>(const LocalSearchRequest& request)>;

  // A search from the installed factory; by default one over the bundle's place index, whose
  // names follow the preferred localisation of the main bundle.
  static std::shared_ptr<LocalSearch> make(LocalSearchRequest request);
  // Installs the factory make() uses (tests install one that returns fakes); an empty one
  // restores the default.
  static void setFactory(Factory factory);

  virtual ~LocalSearch() = default;
  LocalSearch(const LocalSearch&) = delete;
  LocalSearch& operator=(const LocalSearch&) = delete;

  const LocalSearchRequest& request() const { return request_; }
  // Between start() and the completion (or cancel()).
  bool isSearching() const { return static_cast<bool>(completion_); }

  // Starting a search that was started before is a programmer's mistake.
  void start(Completion completion);
  void cancel() { completion_ = nullptr; }

 protected:
  explicit LocalSearch(LocalSearchRequest request) : request_(std::move(request)) {}
  // Called by start(); the subclass answers through finish(), later.
  virtual void begin() = 0;
  // Delivers the answer on the next turn of the main loop, unless cancelled by then.
  void finish(std::optional<LocalSearchResponse> response, std::optional<foundation::Error> error);

 private:
  LocalSearchRequest request_;
  Completion completion_;
  bool started_ = false;
};

// The search over a place index: PlaceIndex::search of the query within the region, computed
// on the main loop's next turn (the first search loads the shared index there).
class PlaceIndexSearch final : public LocalSearch {
 public:
  // `index` nullopt: the bundle's shared index. `language` is a localisation identifier for
  // the names ("en", "zh-Hans").
  static std::shared_ptr<PlaceIndexSearch> create(
      LocalSearchRequest request, std::string language,
      std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index = std::nullopt);

 private:
  PlaceIndexSearch(LocalSearchRequest request, std::string language,
                   std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index);
  void begin() override;

  std::string language_;
  std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index_;
};

// A search for tests: it answers only when the test says so.
class FakeLocalSearch final : public LocalSearch {
 public:
  static std::shared_ptr<FakeLocalSearch> create(LocalSearchRequest request);

  // Answers (on the next turn) with these items; false when not searching or answered before.
  bool succeed(std::vector<MapItem> items);
  // Answers with no response and a NotFound error; false as above.
  bool fail(std::string message = "no places found");

 private:
  explicit FakeLocalSearch(LocalSearchRequest request) : LocalSearch(std::move(request)) {}
  void begin() override {}
  bool answered_ = false;
};

// The smallest region that holds every item's coordinate (a point region for one item; the
// longitudes are compared as they are, not across the 180th meridian).
CoordinateRegion boundingRegion(const std::vector<MapItem>& items);

}  // namespace corvane::location
