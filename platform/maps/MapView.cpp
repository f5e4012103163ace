/*
 * Runs the map view: it keeps the camera that maps coordinates to points, the annotations with the
 * views made for them, the one selected annotation's callout, and the device's position, and draws
 * the land as a cached raster picture. Camera changes pass through changeCamera, which reports
 * each change to the delegate at once and again on a later main-loop turn. Annotation views are
 * made in one batch on a later turn by updateAnnotationViews, and a selection made before then
 * waits for its view. The views and the callout are subviews that layoutSubviews moves whenever
 * the camera or the size changes.
 */
#include "platform/maps/MapView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Painter.h"

namespace corvane::maps {

using location::LocationManager;
using location::LocationManagerDelegate;

namespace {

// The callout keeps this far from the map's sides.
constexpr double kCalloutMargin = 4;
// How much one notch of the wheel zooms.
constexpr double kWheelZoom = 1.25;

// False for both no text and an empty string, so a callout needs a real title.
bool hasText(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

// Receives the map's own location manager's reports and hands them to the map.
class MapView::UserTracker final : public LocationManagerDelegate {
 public:
  explicit UserTracker(std::weak_ptr<MapView> map) : map_(std::move(map)) {}

  // Updates start only once the app is allowed to locate, and only if they are not already
  // running.
  void locationManagerDidChangeAuthorization(LocationManager& manager) override {
    if (isAuthorized(manager.authorizationStatus()) && !manager.isUpdatingLocation()) {
      manager.startUpdatingLocation();
    }
  }
  // Only the last location in the batch is shown; the weak pointer drops reports that arrive after
  // the map is gone.
  void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
    if (auto map = map_.lock()) map->showUserLocation(locations.back());
  }
  void didFailWithError(LocationManager&, const foundation::Error& error) override {
    if (auto map = map_.lock()) map->userLocationFailed(error);
  }

 private:
  std::weak_ptr<MapView> map_;
};

std::shared_ptr<MapView> MapView::make(ui::Rect frame) {
  // The constructor is protected, so std::make_shared cannot call it.
  auto map = std::shared_ptr<MapView>(new MapView(frame));
  // The whole world to begin with: a starting state, not a change to report.
  const CoordinateRegion world{{0, 0}, {180, 360}};
  // With no size the camera cannot be fitted yet, so the world waits in pendingRegion_ until
  // layoutSubviews has bounds.
  if (frame.isEmpty()) {
    map->pendingRegion_ = world;
  } else {
    map->camera_ = MapCamera::fitting(world, frame.size);
  }
  return map;
}

MapView::MapView(ui::Rect frame) : View(frame), userLocation_(UserLocation::make()) {
  // Clips annotation views and the callout that hang past the map's edges.
  setClipsToBounds(true);
}

MapView::~MapView() {
  // Stops the location manager's updates before the manager is released.
  if (locationManager_) locationManager_->stopUpdatingLocation();
}

// ---- Region ---------------------------------------------------------------------------------

CoordinateRegion MapView::region() const {
  // A region set before layout is reported as given, not as fitted.
  if (pendingRegion_) return *pendingRegion_;
  return camera_.region(bounds().size);
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  if (bounds().isEmpty()) {
    // Fitted once the view knows its size.
    pendingRegion_ = region;
    setNeedsLayout();
    return;
  }
  pendingRegion_.reset();
  changeCamera(MapCamera::fitting(region, bounds().size), animated);
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
  // Without a size there is nothing to fit against, so the region comes back unchanged.
  if (bounds().isEmpty()) return region;
  return MapCamera::fitting(region, bounds().size).region(bounds().size);
}

void MapView::setCenterCoordinate(LocationCoordinate2D coordinate, bool animated) {
  MapCamera camera = camera_;
  camera.center = mapPointFor(coordinate);
  setCamera(camera, animated);
}

void MapView::setCamera(const MapCamera& camera, bool animated) {
  pendingRegion_.reset();
  // A camera given directly is clamped to the view's size first; any region still waiting is
  // dropped so layout won't replace this camera.
  changeCamera(camera.clamped(bounds().size), animated);
}

void MapView::panBy(double dx, double dy) {
  if (scrollEnabled_) changeCamera(camera_.panned(dx, dy, bounds().size), false);
}

void MapView::zoomBy(double factor, ui::Point anchor) {
  if (zoomEnabled_) changeCamera(camera_.zoomed(factor, anchor, bounds().size), false);
}

bool MapView::takesDrag(ui::Point /*start*/, ui::Point /*translation*/) {
  // Resets the running total, because each drag reports its translation from its own press.
  dragTranslation_ = {};
  return scrollEnabled_;
}

void MapView::dragMoved(ui::Point translation) {
  // The map follows the pointer from where it was last.
  panBy(translation.x - dragTranslation_.x, translation.y - dragTranslation_.y);
  dragTranslation_ = translation;
}

bool MapView::wheelTurned(ui::Point point, double /*dx*/, double dy) {
  if (!zoomEnabled_) return false;
  // Away from the user zooms in about the pointer, towards the user zooms out.
  zoomBy(std::pow(kWheelZoom, dy), point);
  return true;
}

void MapView::changeCamera(const MapCamera& camera, bool animated) {
  // Refitting the region shown comes back a rounding error away: no change.
  const double tolerance = 1e-9 / camera_.worldWidth;
  if (std::abs(camera.worldWidth / camera_.worldWidth - 1) < 1e-9 &&
      std::abs(camera.center.x - camera_.center.x) < tolerance &&
      std::abs(camera.center.y - camera_.center.y) < tolerance) {
    return;
  }
  if (auto delegate = this->delegate()) delegate->regionWillChange(*this, animated);
  camera_ = camera;
  setNeedsLayout();
  setNeedsDisplay();
  // Animation is ORed across every change made in one turn, so the single report says animated if
  // any change was.
  regionChangeAnimated_ = regionChangeAnimated_ || animated;
  // Only the first change in a turn queues a report; later changes in that turn ride on it.
  if (regionReportPending_) return;
  regionReportPending_ = true;
  std::weak_ptr<View> weak = shared_from_this();
  foundation::MainLoop::main().async([weak] {
    // The map may be gone by the time the queued report runs.
    auto self = std::static_pointer_cast<MapView>(weak.lock());
    if (!self) return;
    self->regionReportPending_ = false;
    // Clears the flag for the next turn while reading it.
    const bool wasAnimated = std::exchange(self->regionChangeAnimated_, false);
    if (auto delegate = self->delegate()) delegate->regionDidChange(*self, wasAnimated);
  });
}

ui::Point MapView::convert(LocationCoordinate2D coordinate, const ui::View* view) const {
  const ui::Point own = camera_.pointFor(coordinate, bounds().size);
  return view == this ? own : convertToView(own, view);
}

LocationCoordinate2D MapView::convert(ui::Point point, const ui::View* view) const {
  const ui::Point own = view == this ? point : convertFromView(point, view);
  return camera_.coordinateAt(own, bounds().size);
}

// ---- Annotations ----------------------------------------------------------------------------

void MapView::addAnnotation(std::shared_ptr<Annotation> annotation) {
  // Null and duplicate annotations are ignored; a duplicate is the same pointer, not an equal
  // annotation.
  if (!annotation ||
      std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end()) {
    return;
  }
  annotations_.push_back(std::move(annotation));
  scheduleViewUpdate();
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  for (const auto& annotation : annotations) addAnnotation(annotation);
}

void MapView::removeAnnotation(const std::shared_ptr<Annotation>& annotation) {
  // The user location leaves only through setShowsUserLocation, which calls detach directly.
  if (annotation == userLocation_) return;
  detach(annotation);
}

void MapView::removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations) {
  // A copy: the caller may pass annotations() itself.
  const auto doomed = annotations;
  for (const auto& annotation : doomed) removeAnnotation(annotation);
}

void MapView::detach(const std::shared_ptr<Annotation>& annotation) {
  const auto it = std::find(annotations_.begin(), annotations_.end(), annotation);
  if (it == annotations_.end()) return;
  // Deselects first, while the view is still in views_, so the delegate hears of the deselection
  // with the right view.
  if (selected_ == annotation) deselectAnnotation(annotation, false);
  annotations_.erase(it);
  const auto found = views_.find(annotation.get());
  if (found == views_.end()) return;
  auto view = found->second;
  views_.erase(found);
  view->removeFromSuperview();
  view->map_.reset();
  // Views with no reuse identifier are dropped; the rest wait in reusable_, several per
  // identifier, for dequeueReusableAnnotationView.
  if (view->reuseIdentifier()) {
    view->prepareForReuse();
    view->setAnnotation(nullptr);
    reusable_.emplace(*view->reuseIdentifier(), std::move(view));
  }
}

std::shared_ptr<AnnotationView> MapView::viewFor(const Annotation& annotation) const {
  const auto found = views_.find(&annotation);
  return found == views_.end() ? nullptr : found->second;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(
    const std::string& identifier) {
  const auto found = reusable_.find(identifier);
  if (found == reusable_.end()) return nullptr;
  auto view = std::move(found->second);
  reusable_.erase(found);
  return view;
}

void MapView::scheduleViewUpdate() {
  if (viewUpdatePending_) return;
  viewUpdatePending_ = true;
  std::weak_ptr<View> weak = shared_from_this();
  foundation::MainLoop::main().async([weak] {
    if (auto self = std::static_pointer_cast<MapView>(weak.lock())) {
      self->viewUpdatePending_ = false;
      self->updateAnnotationViews();
    }
  });
}

void MapView::updateAnnotationViews() {
  // Each new view keeps this pointer in map_.
  auto self = std::static_pointer_cast<MapView>(shared_from_this());
  std::vector<std::shared_ptr<AnnotationView>> added;
  // A copy: the delegate may add or remove annotations while it makes views.
  const auto annotations = annotations_;
  for (const auto& annotation : annotations) {
    // Skips annotations that already have a view and any that a delegate callback removed during
    // this loop.
    if (views_.count(annotation.get()) ||
        std::find(annotations_.begin(), annotations_.end(), annotation) == annotations_.end()) {
      continue;
    }
    std::shared_ptr<AnnotationView> view;
    if (auto delegate = this->delegate()) view = delegate->viewForAnnotation(*this, annotation);
    if (!view) {
      // Falls back to the dot for the user location and to a pin for any other annotation.
      view = annotation == userLocation_
                 ? std::static_pointer_cast<AnnotationView>(UserLocationView::make(annotation))
                 : PinAnnotationView::make(annotation, std::nullopt);
    }
    view->setAnnotation(annotation);
    view->map_ = self;
    views_[annotation.get()] = view;
    if (callout_) {
      // Below the callout, which stays on top.
      const auto& children = subviews();
      const auto at = std::find(children.begin(), children.end(), callout_);
      // Inserting at the callout's index puts the view directly beneath the callout.
      insertSubview(view, static_cast<std::size_t>(at - children.begin()));
    } else {
      addSubview(view);
    }
    // Placed right away, so the view shows at its coordinate before the next layout.
    place(*view);
    added.push_back(std::move(view));
  }
  // When nothing was made, no selection opens and the delegate hears nothing.
  if (added.empty()) return;
  // A selection made before its view existed opens now.
  if (selected_ && !callout_) {
    // The view's selected_ flag stops the delegate from hearing of this selection twice.
    if (auto view = viewFor(*selected_); view && !view->selected_) {
      view->selected_ = true;
      refreshCallout();
      if (auto delegate = this->delegate()) delegate->didSelectAnnotationView(*this, *view);
    }
  }
  if (auto delegate = this->delegate()) delegate->didAddAnnotationViews(*this, added);
}

void MapView::place(AnnotationView& view) const {
  if (!view.annotation()) return;
  const ui::Point point = camera_.pointFor(view.annotation()->coordinate(), bounds().size);
  view.setCenter({point.x + view.centerOffset.x, point.y + view.centerOffset.y});
}

void MapView::layoutSubviews() {
  if (bounds().isEmpty()) return;
  if (pendingRegion_) {
    camera_ = MapCamera::fitting(*pendingRegion_, bounds().size);
    pendingRegion_.reset();
    setNeedsDisplay();
  } else {
    camera_ = camera_.clamped(bounds().size);
  }
  for (const auto& [annotation, view] : views_) place(*view);
  placeCallout();
}

// ---- Selection ------------------------------------------------------------------------------

std::vector<std::shared_ptr<Annotation>> MapView::selectedAnnotations() const {
  // At most one annotation is ever selected, so this holds zero or one.
  if (!selected_) return {};
  return {selected_};
}

void MapView::selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool) {
  if (!annotation ||
      std::find(annotations_.begin(), annotations_.end(), annotation) == annotations_.end()) {
    return;
  }
  if (selected_ == annotation) return;
  // Ends the old selection first, so the delegate hears the deselection before the new selection.
  if (selected_) deselectAnnotation(selected_, false);
  selected_ = annotation;
  auto view = viewFor(*annotation);
  // selected_ stays set even without a view; updateAnnotationViews opens it later.
  if (!view) return;  // opens when its view is made
  view->selected_ = true;
  refreshCallout();
  if (auto delegate = this->delegate()) delegate->didSelectAnnotationView(*this, *view);
}

void MapView::deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool) {
  if (!annotation || selected_ != annotation) return;
  // `annotation` may be selected_ itself, which is about to be cleared.
  const std::shared_ptr<Annotation> ending = annotation;
  selected_ = nullptr;
  auto view = viewFor(*ending);
  // Called after selected_ is cleared, so it takes the callout down.
  refreshCallout();
  // A selection still waiting for its view ends without a delegate call.
  if (!view || !view->selected_) return;
  view->selected_ = false;
  if (auto delegate = this->delegate()) delegate->didDeselectAnnotationView(*this, *view);
}

void MapView::annotationViewTapped(AnnotationView& view) {
  if (view.annotation()) selectAnnotation(view.annotation(), true);
}

void MapView::touchEnded(ui::Point, bool inside) {
  // Only a touch that ends inside the map ends the selection.
  if (inside && selected_) deselectAnnotation(selected_, true);
}

void MapView::refreshCallout() {
  auto view = selected_ ? viewFor(*selected_) : nullptr;
  // Shows a callout only when the selected annotation has a view, the view allows callouts and the
  // title is non-empty; otherwise any callout is removed.
  if (!view || !view->canShowCallout() || !hasText(selected_->title())) {
    if (callout_) {
      callout_->removeFromSuperview();
      callout_.reset();
    }
    return;
  }
  if (!callout_) callout_ = CalloutView::make();
  callout_->configure(selected_->title(), selected_->subtitle(), view->leftCalloutAccessoryView(),
                      view->rightCalloutAccessoryView(), bounds().width() - 2 * kCalloutMargin);
  // Controls among the accessories report their taps, for as long as this callout shows them.
  std::weak_ptr<View> weakMap = shared_from_this();
  std::weak_ptr<AnnotationView> weakView = view;
  for (const auto& accessory :
       {view->leftCalloutAccessoryView(), view->rightCalloutAccessoryView()}) {
    auto control = std::dynamic_pointer_cast<ui::Control>(accessory);
    if (!control) continue;
    // Removing the earlier handler first keeps repeated refreshes from adding a second one for the
    // same callout.
    control->removeTarget(callout_, ui::ControlEvent::touchUpInside);
    control->addTarget(callout_, ui::ControlEvent::touchUpInside,
                       [weakMap, weakView](ui::Control& sender) {
                         auto map = std::static_pointer_cast<MapView>(weakMap.lock());
                         auto annotationView = weakView.lock();
                         if (!map || !annotationView) return;
                         if (auto delegate = map->delegate()) {
                           delegate->calloutAccessoryControlTapped(*map, *annotationView, sender);
                         }
                       });
  }
  // The callout is added once and then reused; bringing it to the front keeps it above views added
  // later.
  if (callout_->superview().get() != this) addSubview(callout_);
  bringSubviewToFront(callout_);
  placeCallout();
}

void MapView::placeCallout() {
  if (!callout_ || !selected_) return;
  auto view = viewFor(*selected_);
  if (!view) return;
  const ui::Rect pin = view->frame();
  const double anchorX = pin.midX() + view->calloutOffset.x;
  const double anchorY = pin.minY() + view->calloutOffset.y;
  const ui::Size size = callout_->frame().size;
  // Centres the callout over the anchor, kept inside the margins: in a view 320 wide, a callout
  // 100 wide with anchor x 30 lands at x 4, and its tail at 26.
  const double x =
      std::clamp(anchorX - size.width / 2, kCalloutMargin,
                 std::max(kCalloutMargin, bounds().width() - size.width - kCalloutMargin));
  // The callout's bottom edge sits at the anchor, above the top of the pin.
  callout_->setFrame({{std::round(x), std::round(anchorY - size.height)}, size});
  callout_->setTailX(anchorX - std::round(x));
}

// ---- Picture ---------------------------------------------------------------------------------

void MapView::setShapes(std::shared_ptr<const WorldMap> shapes) {
  shapesGiven_ = true;
  shapes_ = std::move(shapes);
  // Drops the raster and the cached picture so the next draw rebuilds from the new shapes.
  raster_.reset();
  picture_.reset();
  setNeedsDisplay();
}

std::shared_ptr<const ui::Image> MapView::mapPicture() {
  if (!raster_) {
    if (shapesGiven_) {
      // Shapes given as nullptr mean no picture, and draw paints the sky until real shapes come.
      if (!shapes_) return nullptr;
      raster_ = std::make_unique<MapRaster>(shapes_);
    } else {
      const auto shapes = WorldMap::shared();
      if (!shapes) return nullptr;
      raster_ = std::make_unique<MapRaster>(*shapes);
    }
  }
  const ui::Size size = bounds().size;
  // The picture is redrawn only when there is none yet or when the camera or the size differs from
  // the last drawing.
  if (!picture_ || !(pictureCamera_ == camera_) || !(pictureSize_ == size)) {
    picture_ = raster_->draw(camera_, size);
    pictureCamera_ = camera_;
    pictureSize_ = size;
  }
  return picture_;
}

void MapView::draw(ui::Painter& painter) {
  const auto picture = mapPicture();
  if (!picture) {
    painter.fillRect(bounds(), MapPalette::night().sky);
    return;
  }
  // Whole map pixels: the picture may reach a little past the bounds.
  painter.clipToRect(bounds());
  // The picture is drawn at its own size from the bounds' origin, not stretched to the bounds.
  painter.drawImage(picture, ui::Rect{bounds().origin, picture->size()},
                    ui::ContentMode::scaleToFill);
}

// ---- User location --------------------------------------------------------------------------

void MapView::setShowsUserLocation(bool shows) {
  if (shows == showsUserLocation_) return;
  showsUserLocation_ = shows;
  userLocation_->setUpdating(shows);
  if (shows) {
    // A new manager and tracker are made each time display turns on; the tracker starts updates
    // when the authorization callback allows them.
    locationManager_ = LocationManager::make();
    // The tracker holds the map weakly, and the map holds the tracker.
    tracker_ = std::make_shared<UserTracker>(std::static_pointer_cast<MapView>(shared_from_this()));
    locationManager_->setDelegate(tracker_);
    return;
  }
  if (locationManager_) locationManager_->stopUpdatingLocation();
  locationManager_.reset();
  tracker_.reset();
  // Takes the user location off the map, along with its view and any selection or callout it had.
  detach(userLocation_);
}

bool MapView::isUserLocationVisible() const {
  return showsUserLocation_ && userLocation_->location() &&
         region().contains(userLocation_->coordinate());
}

void MapView::showUserLocation(const Location& fix) {
  if (!showsUserLocation_) return;
  userLocation_->setLocation(fix);
  // The first fix adds the user location as an annotation, and its view comes on the next turn;
  // later fixes move the view and the callout that may hang from it.
  if (std::find(annotations_.begin(), annotations_.end(), userLocation_) == annotations_.end()) {
    annotations_.push_back(userLocation_);
    scheduleViewUpdate();
  } else if (auto view = viewFor(*userLocation_)) {
    place(*view);
    placeCallout();
  }
  // The delegate hears of every fix, whether it added the annotation or moved it.
  if (auto delegate = this->delegate()) delegate->didUpdateUserLocation(*this, *userLocation_);
}

void MapView::userLocationFailed(const foundation::Error& error) {
  if (auto delegate = this->delegate()) delegate->didFailToLocateUser(*this, error);
}

}  // namespace corvane::maps
