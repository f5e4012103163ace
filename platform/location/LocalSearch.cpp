/*
 * Runs a local place search that answers once, later, on the main loop. make() asks the installed
 * factory first; otherwise it builds a PlaceIndexSearch in the bundle's first preferred
 * localisation, or "en" when there is none. start() stores the completion and calls the subclass's
 * begin(), and a subclass answers through finish(), which posts the answer with a strong reference
 * to the search. PlaceIndexSearch does its work on a later turn against an injected or shared
 * PlaceIndex, and FakeLocalSearch lets a test answer by hand.
 */
#include "platform/location/LocalSearch.h"

#include <algorithm>
#include <utility>

#include "platform/base/Check.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::location {

namespace {

using foundation::ErrorKind;
using foundation::makeError;

LocalSearch::Factory& installedSearchFactory() {
  static LocalSearch::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<LocalSearch> LocalSearch::make(LocalSearchRequest request) {
  if (const auto& factory = installedSearchFactory()) {
    if (auto search = factory(request)) return search;
  }
  const auto languages = foundation::Bundle::main().preferredLocalizations();
  return PlaceIndexSearch::create(std::move(request), languages.empty() ? "en" : languages.front());
}

void LocalSearch::setFactory(Factory factory) {
  installedSearchFactory() = std::move(factory);
}

void LocalSearch::start(Completion completion) {
  // A second start is a checked failure, since it would overwrite completion_.
  CORVANE_CHECK(!started_, "a local search runs once");
  started_ = true;
  completion_ = std::move(completion);
  begin();
}

void LocalSearch::finish(std::optional<LocalSearchResponse> response,
                         std::optional<foundation::Error> error) {
  // The block keeps the search alive until it answers, as callers rarely keep it themselves.
  foundation::MainLoop::main().async([self = shared_from_this(), response = std::move(response),
                                      error = std::move(error)]() mutable {
    auto completion = std::move(self->completion_);
    // Cleared explicitly because a moved-from std::function is left in an unspecified state; this
    // runs the completion at most once and releases its captures.
    self->completion_ = nullptr;
    if (completion) completion(std::move(response), std::move(error));
  });
}

// Builds the smallest latitude/longitude box around the items. For example, points at (10, 30) and
// (20, 50) give centre (15, 40) and span (10, 20); a single item gives span 0, and no items give
// the default region.
CoordinateRegion boundingRegion(const std::vector<MapItem>& items) {
  if (items.empty()) return {};
  auto [south, north] = std::pair{90.0, -90.0};
  auto [west, east] = std::pair{180.0, -180.0};
  for (const auto& item : items) {
    const auto& c = item.placemark().coordinate;
    south = std::min(south, c.latitude);
    north = std::max(north, c.latitude);
    west = std::min(west, c.longitude);
    east = std::max(east, c.longitude);
  }
  return {{(south + north) / 2, (west + east) / 2}, {north - south, east - west}};
}

// ---- PlaceIndexSearch -----------------------------------------------------------------------

std::shared_ptr<PlaceIndexSearch> PlaceIndexSearch::create(
    LocalSearchRequest request, std::string language,
    std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index) {
  return std::shared_ptr<PlaceIndexSearch>(
      new PlaceIndexSearch(std::move(request), std::move(language), std::move(index)));
}

PlaceIndexSearch::PlaceIndexSearch(
    LocalSearchRequest request, std::string language,
    std::optional<foundation::Result<std::shared_ptr<const PlaceIndex>>> index)
    : LocalSearch(std::move(request)), language_(std::move(language)), index_(std::move(index)) {}

void PlaceIndexSearch::begin() {
  // The work itself waits for the next turn too, so a search cancelled at once costs nothing.
  foundation::MainLoop::main().async([self = std::static_pointer_cast<PlaceIndexSearch>(
                                          shared_from_this())] {
    // Returns without answering when the search is no longer searching by the time this turn runs.
    if (!self->isSearching()) return;
    const auto& query = self->request().naturalLanguageQuery;
    // A missing query, or one holding only spaces, tabs and newlines, is refused.
    if (!query || query->find_first_not_of(" \t\n") == std::string::npos) {
      self->finish(std::nullopt, makeError(ErrorKind::InvalidInput, "the search text is empty"));
      return;
    }
    // An index passed to create() takes precedence over the shared one; either Result may hold a
    // load error or a null pointer.
    const auto& index = self->index_ ? *self->index_ : PlaceIndex::shared();
    if (!index || *index == nullptr) {
      // A null index with no error becomes NotFound; a failed load passes on its own error.
      self->finish(std::nullopt,
                   index ? makeError(ErrorKind::NotFound, "no place index") : index.error());
      return;
    }
    auto items =
        (*index)->search(*query, self->request().region, placeLanguageFor(self->language_));
    // An empty hit list is reported as NotFound, never as an empty success.
    if (items.empty()) {
      self->finish(std::nullopt, makeError(ErrorKind::NotFound, "no places found"));
      return;
    }
    LocalSearchResponse response{std::move(items), {}};
    response.boundingRegion = boundingRegion(response.mapItems);
    self->finish(std::move(response), std::nullopt);
  });
}

// ---- FakeLocalSearch ------------------------------------------------------------------------

std::shared_ptr<FakeLocalSearch> FakeLocalSearch::create(LocalSearchRequest request) {
  return std::shared_ptr<FakeLocalSearch>(new FakeLocalSearch(std::move(request)));
}

bool FakeLocalSearch::succeed(std::vector<MapItem> items) {
  // Answers only once: after succeed or fail, or once the search has stopped, both calls return
  // false.
  if (!isSearching() || answered_) return false;
  answered_ = true;
  LocalSearchResponse response{std::move(items), {}};
  response.boundingRegion = boundingRegion(response.mapItems);
  finish(std::move(response), std::nullopt);
  return true;
}

bool FakeLocalSearch::fail(std::string message) {
  if (!isSearching() || answered_) return false;
  answered_ = true;
  finish(std::nullopt, makeError(ErrorKind::NotFound, std::move(message)));
  return true;
}

}  // namespace corvane::location
