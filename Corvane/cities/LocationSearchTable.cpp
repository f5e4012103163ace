/*
 * Drives the add-city search results. In map mode each text update starts a local search over the
 * map's region, and its items replace the rows. In worldwide mode updates and the search key queue
 * one table search per main-loop turn, reading the bar's text when it runs. The table search is
 * built at once from a table given in Dependencies, or else comes from CityData when ready, the
 * newest query waiting in waitingQuery_ until then. Both modes fill matchingItems, which the table
 * methods read alike; choosing a row hands its placemark to the receiver and dismisses.
 */
#include "Corvane/cities/LocationSearchTable.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/LocalSearch.h"
#include "platform/ui/Font.h"

namespace corvane::app {

namespace {

const ui::Color kRowText = ui::Color::rgba8(0xf2, 0xf4, 0xff);
const ui::Color kRowDetail = ui::Color::rgba8(0xa8, 0xb2, 0xe0);
const ui::Color kListBackground = ui::Color::rgba8(0x12, 0x17, 0x39, 0xf2);
const ui::Color kSeparator = ui::Color::rgba8(0xff, 0xff, 0xff, 0x28);

}  // namespace

std::shared_ptr<LocationSearchTable> LocationSearchTable::make(Dependencies dependencies) {
  if (!dependencies.languageCode) dependencies.languageCode = &PublicFunction::currentLanguageCode;
  if (!dependencies.isNotchedPhone) dependencies.isNotchedPhone = &PublicFunction::isNotchedPhone;
  // Read before dependencies is moved into the table, which leaves the argument unusable.
  const bool ownTable = dependencies.worldCities != nullptr;
  auto table =
      std::shared_ptr<LocationSearchTable>(new LocationSearchTable(std::move(dependencies)));
  if (!ownTable) {
    // The city data's search, loaded on a worker if need be: a text typed before it comes is
    // searched once it is here.
    std::weak_ptr<LocationSearchTable> weak = table;
    // Held weakly, so a table closed before the data arrives is not kept alive and gets no call.
    CityData::whenReady([weak](const std::shared_ptr<const CityData::Loaded>& data) {
      if (auto self = weak.lock()) self->searchReady(data);
    });
  }
  return table;
}

LocationSearchTable::LocationSearchTable(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      worldSearch_(dependencies_.worldCities
                       ? std::make_shared<const WorldCitySearch>(dependencies_.worldCities)
                       : nullptr) {}

void LocationSearchTable::searchReady(std::shared_ptr<const CityData::Loaded> data) {
  cityData_ = std::move(data);
  // The loaded data's search is used from now on; cityData_ keeps the loaded data alive with it.
  worldSearch_ = cityData_->search;
  // The newest query typed before the data came runs now, cleared first so it runs once.
  if (auto waiting = std::exchange(waitingQuery_, std::nullopt)) runWorldSearch(*waiting);
}

void LocationSearchTable::loadView() {
  ui::TableViewController::loadView();
  auto table = tableView.lock();
  table->setBackgroundColor(kListBackground);
  table->separatorColor = kSeparator;
  table->setRowHeight(kRowHeight);
  table->registerCell(std::string(kCellIdentifier), [] {
    auto cell =
        ui::TableViewCell::make(std::string(kCellIdentifier), ui::TableViewCellStyle::subtitle);
    cell->setBackgroundColor(std::nullopt);
    cell->textLabel()->setFont(ui::Font::system(17));
    cell->textLabel()->setTextColor(kRowText);
    cell->detailTextLabel()->setFont(ui::Font::system(13));
    cell->detailTextLabel()->setTextColor(kRowDetail);
    return cell;
  });
}

void LocationSearchTable::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
}

// ---- Search --------------------------------------------------------------------------------

void LocationSearchTable::updateSearchResults(ui::SearchController& controller) {
  auto map = mapView.lock();
  const auto& bar = controller.searchBar();
  const std::optional<std::string> text = bar ? bar->text() : std::nullopt;
  // Nothing happens without a map, even in worldwide mode, or without text in the bar.
  if (!map || !text) return;
  // On a notched phone the automatic inset is turned off and a fixed top inset of 45 points set
  // instead, on every update.
  if (dependencies_.isNotchedPhone()) {
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto table = tableView.lock()) table->contentInset = {kNotchedTopInset, 0, 0, 0};
  }
  // Worldwide, a map search's answer would only be thrown away: the table answers.
  if (isWorldwide.value_or(false)) {
    queueWorldSearch(bar);
    return;
  }
  location::LocalSearchRequest request;
  request.naturalLanguageQuery = *text;
  request.region = map->region();
  // The callback holds the table and the bar weakly, so a pending search keeps neither alive.
  std::weak_ptr<LocationSearchTable> weak =
      std::static_pointer_cast<LocationSearchTable>(shared_from_this());
  std::weak_ptr<ui::SearchBar> weakBar = bar;
  location::LocalSearch::make(std::move(request))
      ->start([weak, weakBar](std::optional<location::LocalSearchResponse> response,
                              std::optional<foundation::Error>) {
        auto self = weak.lock();
        // A failed search, with no response, leaves the rows as they were.
        if (!self || !response) return;
        // Turned worldwide while the map searched: the table answers instead.
        if (self->isWorldwide.value_or(false)) {
          self->queueWorldSearch(weakBar);
          return;
        }
        // The map items become SearchRows through its one-argument constructor, replacing any
        // table matches.
        self->matchingItems = std::move(response->mapItems);
        self->reload();
      });
}

void LocationSearchTable::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  // In map mode the search key does nothing more; the text updates have already searched.
  if (!isWorldwide.value_or(false)) return;
  queueWorldSearch(std::static_pointer_cast<ui::SearchBar>(bar.shared_from_this()));
}

void LocationSearchTable::queueWorldSearch(std::weak_ptr<ui::SearchBar> bar) {
  std::weak_ptr<LocationSearchTable> weak =
      std::static_pointer_cast<LocationSearchTable>(shared_from_this());
  // The text as the bar holds it when the block runs; keys typed before then add nothing to
  // the search already queued, which reads their text.
  if (worldSearchQueued_) return;
  worldSearchQueued_ = true;
  foundation::MainLoop::main().async([weak, bar] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before running, so the next update can queue again.
    self->worldSearchQueued_ = false;
    // A bar that is gone ends it; a bar with no text searches the empty text, which runWorldSearch
    // turns away.
    if (auto searchBar = bar.lock()) self->runWorldSearch(searchBar->text().value_or(""));
  });
}

void LocationSearchTable::runWorldSearch(const std::string& text) {
  // Shorter text, such as a single letter or one Chinese character, leaves the rows as they are.
  if (!isWorldSearchQuery(text)) return;
  if (!worldSearch_ && !cityData_) {
    // Only the latest text is kept, replacing any earlier one.
    waitingQuery_ = text;
    return;
  }
  matchingItems = searchTable(text);
  reload();
}

SearchRows LocationSearchTable::searchTable(std::string_view query) const {
  // Empty rows when there is no search, e.g. loaded data that holds none.
  if (!worldSearch_) return {};
  // The language is read on every search, so a change applies to the next one.
  std::string language = dependencies_.languageCode();
  auto found = worldSearch_->matches(query, language);
  return SearchRows(worldSearch_, std::move(found), std::move(language));
}

void LocationSearchTable::reload() {
  if (auto table = tableView.lock()) table->reloadData();
}

// ---- Table ---------------------------------------------------------------------------------

int LocationSearchTable::numberOfRows(ui::TableView&, int) {
  return static_cast<int>(matchingItems.size());
}

std::shared_ptr<ui::TableViewCell> LocationSearchTable::cellForRow(ui::TableView& table,
                                                                   ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(std::string(kCellIdentifier));
  // A failed dequeue or a row the list no longer holds gives the cell back unfilled.
  if (!cell || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= matchingItems.size())
    return cell;
  const location::Placemark& placemark =
      matchingItems[static_cast<std::size_t>(indexPath.row)].placemark();
  auto title = cell->textLabel();
  auto detail = cell->detailTextLabel();
  title->setText(placemark.name.value_or(""));
  detail->setText(parseAddress(placemark));
  const std::string family(GlobalConfig::pixelFontName);
  // Keeps the point size the registered cell set, only the family changes.
  title->setFont(ui::Font::namedOrSystem(family, title->font().pointSize()));
  detail->setFont(ui::Font::namedOrSystem(family, detail->font().pointSize()));
  return cell;
}

void LocationSearchTable::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
  // A row the list no longer holds is not a choice.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= matchingItems.size()) return;
  // A copy, so it stays valid whatever the receiver does to matchingItems.
  const location::Placemark placemark =
      matchingItems[static_cast<std::size_t>(indexPath.row)].placemark();
  if (auto receiver = handleMapSearchDelegate.lock()) receiver->showSelectedPlacemark(placemark);
  dismiss(true);
}

}  // namespace corvane::app
