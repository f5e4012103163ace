/*
 * Drives the map view through a delegate that records every callback and a test environment whose
 * runUntilIdle drains deferred work. The fixture makes a 390 by 700 map, attaches the delegate and
 * lets the first turn pass. Tests then add annotations, set regions, select pins or feed fixes
 * from a fake location manager. Many effects appear only after the next turn, so tests check state
 * both before and after env.runUntilIdle(). Tests that install a fake location manager through the
 * factory rely on TearDown to clear it again.
 */
#include "platform/maps/MapView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::maps {
namespace {

using location::FakeLocationManager;
using location::LocationAuthorizationStatus;
using location::LocationManager;

// Records every callback; makes pins with the reuse identifier "pin" for annotations of the
// app, as the add-city screen does, and leaves the user location to the map.
class RecordingDelegate : public MapViewDelegate {
 public:
  std::shared_ptr<AnnotationView> viewForAnnotation(
      MapView& map, const std::shared_ptr<Annotation>& annotation) override {
    asked.push_back(annotation);
    // Returning null for the user location leaves its view to the map;
    // followsTheDeviceOnlyWhileShowingItAndAllowed expects a UserLocationView there.
    if (annotation == map.userLocation()) return nullptr;
    auto view = PinAnnotationView::make(annotation, "pin");
    // Tests that open callouts rely on this flag; noCalloutWithoutATitleOrWhenTheViewShowsNone
    // turns it off on one view to see no callout.
    view->setCanShowCallout(true);
    return view;
  }
  void didAddAnnotationViews(MapView&,
                             const std::vector<std::shared_ptr<AnnotationView>>& views) override {
    // Each call is stored as one entry, so a single entry holding one view shows that views made
    // in one turn arrive as one batch.
    added.push_back(views);
  }
  void regionWillChange(MapView&, bool) override { ++willChange; }
  // Keeps the animated flag of each report, so two setRegion calls in one turn can be seen to give
  // one report carrying the flag of the last call.
  void regionDidChange(MapView&, bool animated) override { didChange.push_back(animated); }
  void didSelectAnnotationView(MapView&, AnnotationView& view) override {
    // Titles are logged with "-" when absent, so the events vector gives the exact order of
    // select, deselect and accessory callbacks.
    events.push_back("select " + view.annotation()->title().value_or("-"));
  }
  void didDeselectAnnotationView(MapView&, AnnotationView& view) override {
    events.push_back("deselect " + view.annotation()->title().value_or("-"));
  }
  void calloutAccessoryControlTapped(MapView&, AnnotationView& view, ui::Control&) override {
    events.push_back("accessory " + view.annotation()->title().value_or("-"));
  }
  void didUpdateUserLocation(MapView&, UserLocation& user) override {
    // std::to_string prints a double with six decimals, so a fix at 35.6895 is logged as "user
    // 35.689500".
    events.push_back("user " + std::to_string(user.coordinate().latitude));
  }

  std::vector<std::shared_ptr<Annotation>> asked;
  std::vector<std::vector<std::shared_ptr<AnnotationView>>> added;
  int willChange = 0;
  std::vector<bool> didChange;
  std::vector<std::string> events;
};

class MapViewTest : public ::testing::Test {
 protected:
  // Draining the first turn keeps work queued by creating the map from reaching the delegate's
  // counters mid-test.
  void SetUp() override {
    map = MapView::make(ui::Rect::make(0, 0, 390, 700));
    map->setDelegate(delegate);
    env.runUntilIdle();
  }
  // An empty factory drops the lambda that holds the fake manager, so the next test does not
  // inherit it.
  void TearDown() override { LocationManager::setFactory({}); }

  std::shared_ptr<PointAnnotation> pin(const char* title,
                                       LocationCoordinate2D where = {35.68, 139.69}) {
    // No turn is run here, so the annotation has no view yet when the helper returns.
    auto annotation = PointAnnotation::make(where, title, std::string(title) + " subtitle");
    map->addAnnotation(annotation);
    return annotation;
  }

  testing::TestEnvironment env;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<MapView> map;
};

// willChange fires at once for each setRegion, while didChange comes once, after the turn, with
// the flag of the last call (true).
TEST_F(MapViewTest, startsOnTheWorldAndReportsRegionChangesBeforeAndOnceAfter) {
  EXPECT_DOUBLE_EQ(map->region().span.longitudeDelta, 360);
  map->setRegion({{28, 104}, {55, 67}}, false);
  map->setRegion({{35.68, 139.69}, {2, 2}}, true);
  EXPECT_EQ(delegate->willChange, 2);
  EXPECT_TRUE(delegate->didChange.empty());
  env.runUntilIdle();
  EXPECT_EQ(delegate->didChange, (std::vector<bool>{true}));
  EXPECT_NEAR(map->region().center.latitude, 35.68, 1e-6);
  EXPECT_NEAR(map->region().span.longitudeDelta, 2, 1e-6);
  // Setting the current camera again is a no-op, so willChange stays at 2.
  map->setCamera(map->camera(), false);  // no change, no report
  EXPECT_EQ(delegate->willChange, 2);

  // A region set before the view has a size is fitted once it has one.
  auto later = MapView::make();
  later->setRegion({{28, 104}, {55, 67}}, false);
  // A view with no size keeps the region exactly as given.
  EXPECT_EQ(later->region().span.latitudeDelta, 55);
  later->setFrame(ui::Rect::make(0, 0, 390, 700));
  later->layoutIfNeeded();
  EXPECT_NEAR(later->region().span.longitudeDelta, 67, 1e-6);
  // Once laid out at 390 by 700, the 67 degree longitude span fills the width and the latitude
  // span grows, because the view is taller than the region's shape.
  EXPECT_GT(later->region().span.latitudeDelta, 55);
}

TEST_F(MapViewTest, makesAnnotationViewsOnTheNextTurnAndPutsThePinTipOnThePlace) {
  auto tokyo = pin("Tokyo");
  // Views are made on the next turn, so none exists yet and no batch has been reported.
  EXPECT_FALSE(map->viewFor(*tokyo));
  EXPECT_TRUE(delegate->added.empty());
  env.runUntilIdle();
  auto view = map->viewFor(*tokyo);
  ASSERT_TRUE(view);
  ASSERT_EQ(delegate->added.size(), 1u);
  EXPECT_EQ(delegate->added[0], (std::vector<std::shared_ptr<AnnotationView>>{view}));
  EXPECT_EQ(view->reuseIdentifier(), "pin");
  EXPECT_EQ(view->superview(), map);
  const ui::Point place = map->convert(tokyo->coordinate());
  // The pin's tip, the bottom middle of its frame, sits on the converted coordinate within half a
  // point.
  EXPECT_NEAR(view->frame().midX(), place.x, 0.5);
  EXPECT_NEAR(view->frame().maxY(), place.y, 0.5);

  map->setRegion({{35.68, 139.69}, {2, 2}}, false);  // the pin follows the map
  map->layoutIfNeeded();
  EXPECT_NEAR(view->frame().maxY(), map->convert(tokyo->coordinate()).y, 0.5);

  // Without a delegate view the map makes a pin of its own.
  map->setDelegate(std::weak_ptr<MapViewDelegate>());
  auto paris = pin("Paris", {48.85, 2.35});
  env.runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<PinAnnotationView>(map->viewFor(*paris)));
}

TEST_F(MapViewTest, removedViewsAreReusedAndTheUserLocationStays) {
  auto manager = FakeLocationManager::create(LocationAuthorizationStatus::AuthorizedWhenInUse);
  LocationManager::setFactory([manager] { return manager; });
  map->setShowsUserLocation(true);
  env.runUntilIdle();
  // The fix is sent before the pin, so after the turn the map holds two annotations: the user
  // location and First.
  manager->sendLocations({Location(35.0, 139.0)});
  auto first = pin("First");
  env.runUntilIdle();
  ASSERT_EQ(map->annotations().size(), 2u);
  auto firstView = map->viewFor(*first);

  // Removing every annotation, the user location included, still keeps the user location; the
  // pin's view leaves the map and is queued once for reuse under "pin".
  map->removeAnnotations(map->annotations());
  EXPECT_EQ(map->annotations(), (std::vector<std::shared_ptr<Annotation>>{map->userLocation()}));
  EXPECT_FALSE(firstView->superview());
  EXPECT_EQ(map->dequeueReusableAnnotationView("pin"), firstView);
  EXPECT_FALSE(map->dequeueReusableAnnotationView("pin"));
}

TEST_F(MapViewTest, aSelectedPinOpensItsCalloutAboveItWithItsAccessories) {
  auto tokyo = pin("Tokyo");
  auto osaka = pin("Osaka", {34.69, 135.50});
  // Selecting an annotation whose view is not made yet records the selection at once, but the
  // callout opens only when the view appears.
  map->selectAnnotation(tokyo, true);  // before its view: opens when the view comes
  EXPECT_EQ(map->selectedAnnotations(), (std::vector<std::shared_ptr<Annotation>>{tokyo}));
  EXPECT_FALSE(map->callout());
  env.runUntilIdle();
  ASSERT_TRUE(map->callout());
  auto view = map->viewFor(*tokyo);
  EXPECT_TRUE(view->isSelected());
  EXPECT_EQ(map->callout()->titleLabel()->text(), "Tokyo");
  EXPECT_EQ(map->callout()->subtitleLabel()->text(), "Tokyo subtitle");
  // The callout's bottom lies above the pin's top, within one point, and it is the last subview so
  // it draws over the pins.
  EXPECT_LE(map->callout()->frame().maxY(), view->frame().minY() + 1);
  EXPECT_EQ(map->subviews().back(), map->callout());

  // The accessory shows in the callout and reports its taps; a new one replaces it there.
  auto check = ui::Button::make(ui::Rect::make(0, 0, 30, 30));
  view->setLeftCalloutAccessoryView(check);
  EXPECT_EQ(map->callout()->leftAccessory(), check);
  EXPECT_TRUE(check->isDescendant(*map->callout()));
  // A tap on the accessory reaches the delegate as calloutAccessoryControlTapped, logged as
  // "accessory Tokyo".
  check->simulateTouchUpInside();
  auto spinner = ui::ActivityIndicatorView::make(ui::Rect::make(0, 0, 30, 30));
  // Replacing the accessory puts the new one in the open callout and takes the old one out of the
  // view tree.
  view->setLeftCalloutAccessoryView(spinner);
  EXPECT_EQ(map->callout()->leftAccessory(), spinner);
  EXPECT_FALSE(check->superview());

  // One selection at a time; a tap on a pin selects it, a tap on the map ends it.
  map->viewFor(*osaka)->touchEnded({5, 5}, true);
  EXPECT_EQ(map->selectedAnnotations(), (std::vector<std::shared_ptr<Annotation>>{osaka}));
  EXPECT_FALSE(view->isSelected());
  EXPECT_EQ(map->callout()->titleLabel()->text(), "Osaka");
  map->touchEnded({5, 5}, true);
  EXPECT_TRUE(map->selectedAnnotations().empty());
  EXPECT_FALSE(map->callout());
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"select Tokyo", "accessory Tokyo", "deselect Tokyo",
                                      "select Osaka", "deselect Osaka"}));
}

TEST_F(MapViewTest, noCalloutWithoutATitleOrWhenTheViewShowsNone) {
  auto untitled = PointAnnotation::make({35.68, 139.69});
  map->addAnnotation(untitled);
  auto quiet = pin("Quiet");
  env.runUntilIdle();
  // An annotation without a title can be selected but opens no callout.
  map->selectAnnotation(untitled, false);
  EXPECT_EQ(map->selectedAnnotations().size(), 1u);
  EXPECT_FALSE(map->callout());
  map->viewFor(*quiet)->setCanShowCallout(false);
  map->selectAnnotation(quiet, false);
  EXPECT_FALSE(map->callout());
  // An annotation that was never added is ignored, leaving the earlier selection in place.
  map->selectAnnotation(PointAnnotation::make({1, 1}, "Not on the map"), false);
  EXPECT_EQ(map->selectedAnnotations(), (std::vector<std::shared_ptr<Annotation>>{quiet}));
  map->removeAnnotation(quiet);  // removing the selected annotation ends the selection
  EXPECT_TRUE(map->selectedAnnotations().empty());
}

TEST_F(MapViewTest, followsTheDeviceOnlyWhileShowingItAndAllowed) {
  auto manager = FakeLocationManager::create(LocationAuthorizationStatus::NotDetermined);
  LocationManager::setFactory([manager] { return manager; });
  map->setShowsUserLocation(true);
  env.runUntilIdle();
  // While authorization is NotDetermined the map does not start updates; it only reacts once the
  // status changes.
  EXPECT_FALSE(manager->isUpdatingLocation());  // the app asks for permission, not the map
  manager->setAuthorizationStatus(LocationAuthorizationStatus::AuthorizedWhenInUse);
  env.runUntilIdle();
  EXPECT_TRUE(manager->isUpdatingLocation());
  EXPECT_TRUE(map->annotations().empty());  // no fix yet

  manager->sendLocations({Location(35.6895, 139.6917)});
  env.runUntilIdle();
  ASSERT_EQ(map->annotations().size(), 1u);
  EXPECT_EQ(map->annotations()[0], map->userLocation());
  EXPECT_EQ(map->userLocation()->title(), "My Location");
  // The delegate was asked for the user location's view and returned null, so the map made its own
  // UserLocationView.
  EXPECT_TRUE(std::dynamic_pointer_cast<UserLocationView>(map->viewFor(*map->userLocation())));
  EXPECT_EQ(delegate->asked.back(), map->userLocation());
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"user 35.689500"}));
  EXPECT_TRUE(map->isUserLocationVisible());

  // Turning the user location off stops updates and removes both the annotation and its view at
  // once, without waiting for a turn.
  map->setShowsUserLocation(false);
  EXPECT_FALSE(manager->isUpdatingLocation());
  EXPECT_TRUE(map->annotations().empty());
  EXPECT_FALSE(map->viewFor(*map->userLocation()));
}

TEST_F(MapViewTest, dragAndWheelMoveTheMapUnlessTurnedOff) {
  map->setRegion({{35.68, 139.69}, {2, 2}}, false);
  const auto before = map->centerCoordinate();
  // The map moves with the finger, so a negative x drag brings eastern places into the centre.
  map->panBy(-100, 0);  // a finger moving left shows what lies east
  EXPECT_GT(map->centerCoordinate().longitude, before.longitude);
  const double width = map->camera().worldWidth;
  map->zoomBy(2, {195, 350});
  // A zoom factor of 2 doubles worldWidth.
  EXPECT_DOUBLE_EQ(map->camera().worldWidth, width * 2);
  map->setScrollEnabled(false);
  map->setZoomEnabled(false);
  const auto camera = map->camera();
  map->panBy(50, 50);
  map->zoomBy(2, {0, 0});
  // With scrolling and zooming off, panBy and zoomBy leave the camera equal to before.
  EXPECT_EQ(map->camera(), camera);
}

}  // namespace
}  // namespace corvane::maps
