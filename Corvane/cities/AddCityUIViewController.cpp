/*
 * A screen for adding a city. On load it puts the map on a region chosen by language, asks for one
 * location fix, and builds a search controller whose results table reports a chosen placemark back
 * through showSelectedPlacemark. That pins the place. The pin's callout check key calls
 * confirmPlace, which swaps the key for a spinner, writes a new city row through addSelectedPlace
 * and closes the screen. Map shapes come from CityData, either at once or later through whenReady,
 * and cityData_ holds them while the screen lives. Callbacks capture weak pointers, so a closed
 * screen ignores them.
 */
#include "Corvane/cities/AddCityUIViewController.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/maps/AnnotationView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Storyboard.h"

namespace corvane::app {

using foundation::Console;

namespace {

const ui::Color kWhite = ui::Color::rgba8(0xff, 0xff, 0xff);

}  // namespace

// The constructor is protected, so make is the way to build one. The result must live in a
// shared_ptr because setup calls shared_from_this.
std::shared_ptr<AddCityUIViewController> AddCityUIViewController::make(Dependencies dependencies) {
  return std::shared_ptr<AddCityUIViewController>(
      new AddCityUIViewController(std::move(dependencies)));
}

AddCityUIViewController::AddCityUIViewController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {
  // A non-null injected manager is used as it is; a null one means a new LocationManager made
  // here.
  locationManager_ = dependencies_.locationManager ? dependencies_.locationManager
                                                   : location::LocationManager::make();
}

// Opened on first use, then the same instance for the rest of the screen's life.
DatabaseUtility& AddCityUIViewController::db() {
  if (!db_) db_.emplace();
  return *db_;
}

// ---- Life cycle ---------------------------------------------------------------------------

void AddCityUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  setupUI();
}

void AddCityUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // The header is told when the screen shows and hides; a header outlet that is already gone is
  // skipped.
  if (auto header = headerView.lock()) header->screenWillAppear();
}

void AddCityUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
}

// The map is set up before the location request so that the first fix can move it. setDelegate
// gets a shared pointer to this screen. If permission is granted only after
// requestWhenInUseAuthorization, locationManagerDidChangeAuthorization starts the request again.
void AddCityUIViewController::setupUI() {
  setupMapRegion();
  auto self = std::static_pointer_cast<AddCityUIViewController>(shared_from_this());
  locationManager_->setDelegate(std::static_pointer_cast<location::LocationManagerDelegate>(self));
  locationManager_->setDesiredAccuracy(location::kLocationAccuracyBest);
  locationManager_->requestWhenInUseAuthorization();
  requestOneLocation();
  setupSearch();
  // Back and worldwide icons are scaled to fit their buttons; missing outlets or image views are
  // skipped.
  for (const auto& button : {btnBack.lock(), btnWorldwide.lock()}) {
    if (button && button->imageView()) {
      button->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
    }
  }
}

void AddCityUIViewController::setupMapRegion() {
  auto map = mapView.lock();
  if (!map) return;
  map->setDelegate(std::static_pointer_cast<maps::MapViewDelegate>(
      std::static_pointer_cast<AddCityUIViewController>(shared_from_this())));
  // The map is drawn at once, its land once the city data brings the shapes.
  cityData_ = CityData::current();
  map->setShapes(cityData_ ? cityData_->map : nullptr);
  if (!cityData_) {
    // Only a weak pointer is captured, so a screen closed before the load ends is not kept alive,
    // and the callback then does nothing.
    std::weak_ptr<AddCityUIViewController> weak =
        std::static_pointer_cast<AddCityUIViewController>(shared_from_this());
    CityData::whenReady([weak](const std::shared_ptr<const CityData::Loaded>& data) {
      auto self = weak.lock();
      if (!self) return;
      self->cityData_ = data;
      if (auto shown = self->mapView.lock()) shown->setShapes(data->map);
    });
  }
  const std::string language = PublicFunction::currentLanguageCode();
  // Both Chinese codes get the region the class comment calls China; every other language gets the
  // whole-world region. Neither change is animated.
  if (language == "zhcn" || language == "zhtw") {
    map->setRegion({{28, 104}, {55, 67}}, false);
  } else {
    map->setRegion({{0, 0}, {180, 360}}, false);
  }
}

void AddCityUIViewController::setupSearch() {
  // The results table is chosen in this order: the injected one, then the storyboard's scene when
  // this screen has a storyboard name, else a plain LocationSearchTable::make().
  locationSearchTable = dependencies_.searchTable;
  if (!locationSearchTable && !storyboardName().empty()) {
    locationSearchTable =
        ui::Storyboard(storyboardName())
            .instantiate<LocationSearchTable>(LocationSearchTable::kStoryboardIdentifier);
  }
  if (!locationSearchTable) locationSearchTable = LocationSearchTable::make();
  // The same table is the results controller, the results updater and the bar's delegate, so
  // typing and bar events all reach it.
  resultSearchController = ui::SearchController::make(locationSearchTable);
  resultSearchController->setSearchResultsUpdater(locationSearchTable);
  const auto& bar = resultSearchController->searchBar();
  bar->setDelegate(locationSearchTable);
  bar->setPlaceholder(GlobalConfig::searchPlaceholder());
  bar->setSearchBarStyle(ui::SearchBarStyle::minimal);
  bar->setTintColor(kWhite);
  bar->barStyle = ui::BarStyle::defaultStyle;
  bar->setShowsCancelButton(false);
  bar->showsSearchResultsButton = false;
  bar->showsBookmarkButton = false;
  bar->showsScopeBar = false;
  // sizeToFit runs before the bar's height is read below to size the container.
  bar->sizeToFit();
  // The typed text is white in the pixel font at the field's existing point size, and the
  // placeholder is white at 60% opacity in the same font.
  if (const auto& field = bar->searchTextField()) {
    field->setTextColor(kWhite);
    field->setFont(ui::Font::namedOrSystem(GlobalConfig::pixelFontName, field->font().pointSize()));
    if (const auto& placeholder = field->placeholderLabel()) {
      placeholder->setTextColor(kWhite.withAlpha(0.6));
      placeholder->setFont(
          ui::Font::namedOrSystem(GlobalConfig::pixelFontName, placeholder->font().pointSize()));
    }
  }
  // The bar spans the container's full width. The container keeps its origin and width but takes
  // exactly the bar's height.
  if (auto container = searchView.lock()) {
    bar->setFrame(ui::Rect::make(0, 0, container->bounds().width(), bar->bounds().height()));
    container->addSubview(bar);
    const ui::Rect frame = container->frame();
    container->setFrame(
        ui::Rect::make(frame.x(), frame.y(), frame.width(), bar->bounds().height()));
  }
  resultSearchController->hidesNavigationBarDuringPresentation = false;
  resultSearchController->dimsBackgroundDuringPresentation = true;
  definesPresentationContext = true;
  // The table gets the map to search around, and this screen as its HandleMapSearch delegate, so a
  // chosen result comes back through showSelectedPlacemark. Worldwide search starts off.
  locationSearchTable->mapView = mapView;
  locationSearchTable->handleMapSearchDelegate =
      std::static_pointer_cast<AddCityUIViewController>(shared_from_this());
  locationSearchTable->isWorldwide = false;
}

// ---- Actions ------------------------------------------------------------------------------

void AddCityUIViewController::actionBack() {
  playMediumImpact();
  dismiss(true);
}

// An unset isWorldwide counts as off. The button shows the new state, so going from off to on sets
// kWorldwideOnImage and the flag becomes true. Without a search table only the haptic plays.
void AddCityUIViewController::toggleWorldwide() {
  playMediumImpact();
  if (!locationSearchTable) return;
  const bool worldwide = locationSearchTable->isWorldwide.value_or(false);
  if (auto button = btnWorldwide.lock()) {
    button->setImage(ui::Image::named(worldwide ? kWorldwideOffImage : kWorldwideOnImage),
                     ui::ControlState::normal);
  }
  locationSearchTable->isWorldwide = !worldwide;
}

void AddCityUIViewController::showSelectedPlacemark(const location::Placemark& placemark) {
  auto map = mapView.lock();
  if (!map) return;
  // Every annotation the map lists is removed before the new pin is added. The new pin's callout
  // and selection come from viewForAnnotation and didAddAnnotationViews.
  map->removeAnnotations(map->annotations());
  auto annotation = maps::PointAnnotation::make(placemark.coordinate, placemark.name);
  if (placemark.locality && placemark.administrativeArea) {
    annotation->setSubtitle(*placemark.locality + " " + *placemark.administrativeArea);
  }
  Console::print(placemark.description());
  map->addAnnotation(annotation);
  // The map zooms, animated, to a kPlaceSpanDegrees square around the place.
  map->setRegion({placemark.coordinate, {kPlaceSpanDegrees, kPlaceSpanDegrees}}, true);
}

// The check key is hidden and a spinner of the same kAccessorySide size takes its place. When
// there is no map or no view for the annotation, the place is saved all the same.
void AddCityUIViewController::confirmPlace(const std::shared_ptr<maps::Annotation>& annotation) {
  playMediumImpact();
  auto map = mapView.lock();
  auto view = map ? map->viewFor(*annotation) : nullptr;
  if (view) {
    if (const auto& check = view->leftCalloutAccessoryView()) check->setHidden(true);
    auto spinner = ui::ActivityIndicatorView::make(
        ui::Rect::make(0, 0, kAccessorySide, kAccessorySide), ui::ActivityIndicatorStyle::medium);
    view->setLeftCalloutAccessoryView(spinner);
    spinner->startAnimating();
  }
  addSelectedPlace(*annotation);
}

// The row is built from the annotation alone. The title becomes the city, the subtitle the
// country, and "title,subtitle" the detail: title Lyon with subtitle "Lyon Rhône" gives "Lyon,Lyon
// Rhône". A missing title or subtitle reads as empty. Weather fields start blank with the icon
// "blank". insertCity runs between the header spinner going on and off, and then the screen
// closes.
void AddCityUIViewController::addSelectedPlace(const maps::Annotation& annotation) {
  setSpinner(true);
  const location::LocationCoordinate2D at = annotation.coordinate();
  Console::print(shared::decimalText(at.latitude) + "," + shared::decimalText(at.longitude));
  const std::string title = annotation.title().value_or("");
  const std::string subtitle = annotation.subtitle().value_or("");
  CityValues row;
  row.latitude = at.latitude;
  row.longitude = at.longitude;
  row.location_city = title;
  row.location_country = subtitle;
  row.location_detail = title + "," + subtitle;
  row.is_current_location = false;
  row.is_show_location_detail = true;
  row.temperature_uint = "metric";
  row.weather_description = "";
  row.weather_icon = "blank";
  db().insertCity(row);
  setSpinner(false);
  dismiss(true);
}

void AddCityUIViewController::setSpinner(bool spinning) {
  if (auto header = headerView.lock()) header->setLoading(spinning);
}

// ---- Location -----------------------------------------------------------------------------

void AddCityUIViewController::requestOneLocation() {
  locationManager_->startUpdatingLocation();
}

void AddCityUIViewController::locationManagerDidChangeAuthorization(
    location::LocationManager& manager) {
  // Only when-in-use asks again; "always" does not.
  if (manager.authorizationStatus() == location::LocationAuthorizationStatus::AuthorizedWhenInUse) {
    requestOneLocation();
  }
}

// Updates stop before the empty check, so even an empty delivery ends the request. The map then
// moves, animated, to the first location.
void AddCityUIViewController::didUpdateLocations(location::LocationManager& manager,
                                                 const std::vector<location::Location>& locations) {
  // One fix is all the screen wants.
  manager.stopUpdatingLocation();
  if (locations.empty()) return;
  auto map = mapView.lock();
  if (!map) return;
  map->setRegion({locations.front().coordinate, {kPlaceSpanDegrees, kPlaceSpanDegrees}}, true);
}

void AddCityUIViewController::didFailWithError(location::LocationManager&,
                                               const foundation::Error& error) {
  // A failure is only printed; the map stays on the region set by setupMapRegion.
  Console::print("error:: " + error.message);
}

// ---- Map ----------------------------------------------------------------------------------

std::shared_ptr<maps::AnnotationView> AddCityUIViewController::viewForAnnotation(
    maps::MapView& map, const std::shared_ptr<maps::Annotation>& annotation) {
  // Returning null for the user's own location leaves its default look. Every other annotation
  // gets a pin whose callout has the check key on its left.
  if (annotation == map.userLocation()) return nullptr;
  auto pin = maps::PinAnnotationView::make(annotation, std::string(kPinReuseIdentifier));
  pin->setCanShowCallout(true);
  auto check = ui::Button::make();
  check->setFrame(ui::Rect::make(0, 0, kAccessorySide, kAccessorySide));
  check->setImage(ui::Image::named("040-check"), ui::ControlState::normal);
  if (check->imageView()) check->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
  // The screen and the annotation are held weakly, so a tap after either is gone does nothing.
  std::weak_ptr<AddCityUIViewController> weak =
      std::static_pointer_cast<AddCityUIViewController>(shared_from_this());
  std::weak_ptr<maps::Annotation> weakAnnotation = annotation;
  check->addTarget(shared_from_this(), ui::ControlEvent::touchUpInside,
                   [weak, weakAnnotation](ui::Control&) {
                     auto self = weak.lock();
                     auto chosen = weakAnnotation.lock();
                     if (self && chosen) self->confirmPlace(chosen);
                   });
  pin->setLeftCalloutAccessoryView(check);
  return pin;
}

void AddCityUIViewController::didAddAnnotationViews(
    maps::MapView& map, const std::vector<std::shared_ptr<maps::AnnotationView>>& views) {
  // With no user-location annotation, userTitle is nullopt, so untitled annotations are the ones
  // skipped. Otherwise annotations titled like the user's are skipped.
  const auto& user = map.userLocation();
  const std::optional<std::string> userTitle = user ? user->title() : std::nullopt;
  std::weak_ptr<maps::MapView> weakMap =
      std::static_pointer_cast<maps::MapView>(map.shared_from_this());
  for (const auto& view : views) {
    const auto& annotation = view->annotation();
    if (!annotation || annotation->title() == userTitle) continue;
    std::weak_ptr<maps::Annotation> weakAnnotation = annotation;
    // Each remaining annotation is selected kSelectDelaySeconds later, which opens its callout.
    // Weak pointers let a removed map or annotation cancel this.
    foundation::MainLoop::main().asyncAfter(kSelectDelaySeconds, [weakMap, weakAnnotation] {
      auto shown = weakMap.lock();
      auto chosen = weakAnnotation.lock();
      if (shown && chosen) shown->selectAnnotation(chosen, true);
    });
  }
}

}  // namespace corvane::app
