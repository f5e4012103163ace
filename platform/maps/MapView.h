#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/location/Coordinate.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/Annotation.h"
#include "platform/maps/AnnotationView.h"
#include "platform/maps/CalloutView.h"
#include "platform/maps/MapCamera.h"
#include "platform/maps/MapRaster.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace corvane::maps {

class MapView;

// Hears from a map view, always on the main thread. Every callback has a default; a screen
// overrides what it uses.
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view for an annotation that is about to be shown; nullptr asks for the map's default
  // (a pin for an annotation of the app, the dot for the user location).
  virtual std::shared_ptr<AnnotationView> viewForAnnotation(
      MapView& map, const std::shared_ptr<Annotation>& annotation) {
    (void)map;
    (void)annotation;
    return nullptr;
  }
  // The views made for newly added annotations, once they are on the map.
  virtual void didAddAnnotationViews(MapView& map,
                                     const std::vector<std::shared_ptr<AnnotationView>>& views) {
    (void)map;
    (void)views;
  }
  // Before the shown region changes, inside the call that changes it...
  virtual void regionWillChange(MapView& map, bool animated) {
    (void)map;
    (void)animated;
  }
  // ...and once afterwards, on a later turn of the main loop (changes in one turn report once).
  virtual void regionDidChange(MapView& map, bool animated) {
    (void)map;
    (void)animated;
  }
  virtual void didSelectAnnotationView(MapView& map, AnnotationView& view) {
    (void)map;
    (void)view;
  }
  virtual void didDeselectAnnotationView(MapView& map, AnnotationView& view) {
    (void)map;
    (void)view;
  }
  // A control among a callout's accessories was tapped.
  virtual void calloutAccessoryControlTapped(MapView& map, AnnotationView& view,
                                             ui::Control& control) {
    (void)map;
    (void)view;
    (void)control;
  }
  virtual void didUpdateUserLocation(MapView& map, UserLocation& userLocation) {
    (void)map;
    (void)userLocation;
  }
  virtual void didFailToLocateUser(MapView& map, const foundation::Error& error) {
    (void)map;
    (void)error;
  }
};

// A map of the world: what region it shows, the annotations on it with their views, the
// selected annotation's callout and the device's own position. The land, sea and borders are
// drawn by the renderer (platform/render's map painter) from camera(); everything on top of the
// map, the annotation views and the callout, are ordinary subviews.
//
// The region is set by centre and span; the map shows it as large as the view allows (the
// other direction shows more) and region() reports what it shows. The first region is the
// whole world. Views for added annotations are made on the next turn of the main loop, through
// the delegate, then reported together; a selection waits for its view. At most one annotation
// is selected.
//
// Lives in a std::shared_ptr (make()); the delegate is held weakly, the annotations strongly.
// Main thread only.
class MapView : public ui::View {
 public:
  static std::shared_ptr<MapView> make(ui::Rect frame = {});
  ~MapView() override;

  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- What the map shows
  CoordinateRegion region() const;
  void setRegion(const CoordinateRegion& region, bool animated);
  // The region the map would show for `region`.
  CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
  LocationCoordinate2D centerCoordinate() const { return coordinateFor(camera_.center); }
  void setCenterCoordinate(LocationCoordinate2D coordinate, bool animated);
  const MapCamera& camera() const { return camera_; }
  void setCamera(const MapCamera& camera, bool animated);

  // The land and borders it draws: the bundle's (WorldMap::shared(), loaded when the map is
  // first drawn) until a screen gives its own. A screen that loads the shapes on a worker gives
  // nullptr first, so that the map draws the bare sky until they come, then gives them.
  void setShapes(std::shared_ptr<const WorldMap> shapes);

  // The gestures: the map follows a finger that moved by (dx, dy) points; the map zooms by
  // `factor` about a point of the view. Ignored while the gesture is turned off.
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isZoomEnabled() const { return zoomEnabled_; }
  void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }
  void panBy(double dx, double dy);
  void zoomBy(double factor, ui::Point anchor);

  // Between coordinates and the points of `view` (nullptr: this map's own).
  ui::Point convert(LocationCoordinate2D coordinate, const ui::View* view = nullptr) const;
  LocationCoordinate2D convert(ui::Point point, const ui::View* view = nullptr) const;

  // ---- Annotations
  // In the order added; the user location is among them while it is shown.
  const std::vector<std::shared_ptr<Annotation>>& annotations() const { return annotations_; }
  void addAnnotation(std::shared_ptr<Annotation> annotation);
  void addAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  // Removing the user location does nothing: it goes with showsUserLocation.
  void removeAnnotation(const std::shared_ptr<Annotation>& annotation);
  void removeAnnotations(const std::vector<std::shared_ptr<Annotation>>& annotations);
  // The view that shows `annotation`; nullptr until it is made.
  std::shared_ptr<AnnotationView> viewFor(const Annotation& annotation) const;
  // A view of a removed annotation with this reuse identifier, ready for another; nullptr when
  // there is none.
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

  // ---- Selection
  std::vector<std::shared_ptr<Annotation>> selectedAnnotations() const;
  // Selects the annotation (it must be on the map), opening its callout when its view can
  // show one and it has a title; any other selection ends first.
  void selectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
  void deselectAnnotation(const std::shared_ptr<Annotation>& annotation, bool animated);
  // The callout on the map now; nullptr when none shows.
  const std::shared_ptr<CalloutView>& callout() const { return callout_; }

  // ---- The device's position
  bool showsUserLocation() const { return showsUserLocation_; }
  // While on, the map follows the device through its own location manager (when the app is
  // allowed to), and the user location joins the annotations with its first fix.
  void setShowsUserLocation(bool shows);
  const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
  bool isUserLocationVisible() const;

  // ---- The picture
  // The map as it shows now (MapRaster over the bundle's shapes): one pixel per map pixel, its
  // size in points the view's. Made again only when the camera or the size changed; nullptr
  // when the shapes cannot be loaded (the view then shows the sky colour).
  std::shared_ptr<const ui::Image> mapPicture();
  // Draws that picture (or the sky), enlarged without smoothing and cut to the bounds; the
  // annotation views and the callout are subviews on top.
  void draw(ui::Painter& painter) override;

  // ---- The view
  // Places the annotation views and the callout; a region set while the view had no size is
  // fitted here, once it has one.
  void layoutSubviews() override;
  // A tap on the map itself ends the selection.
  bool handlesTouches() const override { return true; }
  void touchEnded(ui::Point point, bool inside) override;
  // A drag pans the map (while scrolling is on); the wheel zooms it about the pointer (while
  // zooming is on).
  bool takesDrag(ui::Point start, ui::Point translation) override;
  void dragMoved(ui::Point translation) override;
  bool wheelTurned(ui::Point point, double dx, double dy) override;

 protected:
  explicit MapView(ui::Rect frame);

 private:
  friend class AnnotationView;
  class UserTracker;

  void changeCamera(const MapCamera& camera, bool animated);
  void scheduleViewUpdate();
  void updateAnnotationViews();
  void place(AnnotationView& view) const;
  void annotationViewTapped(AnnotationView& view);
  void refreshCallout();
  void placeCallout();
  void showUserLocation(const Location& fix);
  void userLocationFailed(const foundation::Error& error);
  void detach(const std::shared_ptr<Annotation>& annotation);

  std::weak_ptr<MapViewDelegate> delegate_;
  MapCamera camera_;
  std::optional<CoordinateRegion> pendingRegion_;
  bool scrollEnabled_ = true;
  bool zoomEnabled_ = true;
  bool regionReportPending_ = false;
  bool regionChangeAnimated_ = false;
  bool viewUpdatePending_ = false;

  std::vector<std::shared_ptr<Annotation>> annotations_;
  std::map<const Annotation*, std::shared_ptr<AnnotationView>> views_;
  std::multimap<std::string, std::shared_ptr<AnnotationView>> reusable_;
  std::shared_ptr<Annotation> selected_;
  std::shared_ptr<CalloutView> callout_;

  bool showsUserLocation_ = false;
  std::shared_ptr<UserLocation> userLocation_;
  std::shared_ptr<location::LocationManager> locationManager_;
  // How far the drag in progress has panned the map so far, from its press.
  ui::Point dragTranslation_;
  std::shared_ptr<UserTracker> tracker_;

  bool shapesGiven_ = false;
  std::shared_ptr<const WorldMap> shapes_;
  std::unique_ptr<MapRaster> raster_;
  std::shared_ptr<const ui::Image> picture_;
  MapCamera pictureCamera_;
  ui::Size pictureSize_;
};

}  // namespace corvane::maps
