/*
 * Implements the annotation views. Each factory builds its view through adopt, which joins the
 * image view only once the view is owned. setImage sizes the view about its current centre.
 * Accessory changes refresh a showing callout, and taps are passed to the owning map. The pin and
 * user-location views set their own image in their constructors.
 */
#include "platform/maps/AnnotationView.h"

#include "platform/maps/MapView.h"

namespace corvane::maps {

std::shared_ptr<AnnotationView> AnnotationView::make(std::shared_ptr<Annotation> annotation,
                                                     std::optional<std::string> reuseIdentifier) {
  return adopt(new AnnotationView(std::move(annotation), std::move(reuseIdentifier)));
}

AnnotationView::AnnotationView(std::shared_ptr<Annotation> annotation,
                               std::optional<std::string> reuseIdentifier)
    : View(ui::Rect{}),
      annotation_(std::move(annotation)),
      reuseIdentifier_(std::move(reuseIdentifier)),
      imageView_(ui::ImageView::make()) {}

void AnnotationView::setImage(std::shared_ptr<const ui::Image> image) {
  // The centre is read before the frame changes, so the view grows or shrinks about it. A pin at
  // centre (50, 50) given a 10×20 image takes 20×40 points with origin (40, 30); a null image
  // leaves a zero-size view at the centre.
  const ui::Point centre = center();
  const ui::Size size = image ? sizeForImage(image->size()) : ui::Size{};
  imageView_->setImage(std::move(image));
  setFrame({{centre.x - size.width / 2, centre.y - size.height / 2}, size});
  // The map lays its views out again, so it can place this one at its new size.
  if (auto map = mapView()) map->setNeedsLayout();
}

void AnnotationView::setLeftCalloutAccessoryView(std::shared_ptr<ui::View> view) {
  left_ = std::move(view);
  accessoryChanged();
}

void AnnotationView::setRightCalloutAccessoryView(std::shared_ptr<ui::View> view) {
  right_ = std::move(view);
  accessoryChanged();
}

void AnnotationView::accessoryChanged() {
  // The callout shows only this view's accessories while the view is selected, so nothing is
  // refreshed otherwise.
  if (auto map = mapView(); map && selected_) map->refreshCallout();
}

void AnnotationView::touchEnded(ui::Point, bool inside) {
  if (!inside || !enabled_) return;
  if (auto map = mapView()) map->annotationViewTapped(*this);
}

void AnnotationView::layoutSubviews() {
  // The image view covers the whole view, so the size chosen by sizeForImage is the size the image
  // is drawn at.
  imageView_->setFrame(bounds());
}

std::shared_ptr<PinAnnotationView> PinAnnotationView::make(
    std::shared_ptr<Annotation> annotation, std::optional<std::string> reuseIdentifier) {
  return adopt(new PinAnnotationView(std::move(annotation), std::move(reuseIdentifier)));
}

PinAnnotationView::PinAnnotationView(std::shared_ptr<Annotation> annotation,
                                     std::optional<std::string> reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {
  // This runs in PinAnnotationView's own constructor, so sizeForImage resolves to the pin's
  // doubling. centerOffset must come after this call because it reads the resulting frame.
  setImage(ui::Image::named("map-pin"));
  // The tip of the pin, its bottom centre, is the place.
  centerOffset = {0, -frame().height() / 2};
}

std::shared_ptr<UserLocationView> UserLocationView::make(std::shared_ptr<Annotation> annotation) {
  return adopt(new UserLocationView(std::move(annotation)));
}

UserLocationView::UserLocationView(std::shared_ptr<Annotation> annotation)
    : AnnotationView(std::move(annotation), std::nullopt) {
  setImage(ui::Image::named("map-user"));
}

}  // namespace corvane::maps
