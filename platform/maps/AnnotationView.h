#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/maps/Annotation.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace corvane::maps {

class MapView;

// The view that marks one annotation on a map: an image whose centre sits on the annotation's
// point (moved by centerOffset), and what its callout shows when selected. A map view makes it
// through its delegate, positions it and owns it as a subview; a tap on it selects its
// annotation. Lives in a std::shared_ptr; main thread only.
class AnnotationView : public ui::View {
 public:
  static std::shared_ptr<AnnotationView> make(std::shared_ptr<Annotation> annotation,
                                              std::optional<std::string> reuseIdentifier);

  const std::shared_ptr<Annotation>& annotation() const { return annotation_; }
  void setAnnotation(std::shared_ptr<Annotation> annotation) {
    annotation_ = std::move(annotation);
  }
  const std::optional<std::string>& reuseIdentifier() const { return reuseIdentifier_; }

  // The picture; the view takes its size (in points) unless it is a pin, which is drawn larger.
  std::shared_ptr<const ui::Image> image() const { return imageView_->image(); }
  void setImage(std::shared_ptr<const ui::Image> image);
  // From the annotation's point to the view's centre, in points.
  ui::Point centerOffset;
  // Moves the callout's tail away from the top centre of the view, in points.
  ui::Point calloutOffset;

  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool can) { canShowCallout_ = can; }
  // Shown left and right of the callout's texts (a button, a spinner...). Changing one while
  // the callout shows updates the callout.
  const std::shared_ptr<ui::View>& leftCalloutAccessoryView() const { return left_; }
  void setLeftCalloutAccessoryView(std::shared_ptr<ui::View> view);
  const std::shared_ptr<ui::View>& rightCalloutAccessoryView() const { return right_; }
  void setRightCalloutAccessoryView(std::shared_ptr<ui::View> view);

  bool isSelected() const { return selected_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // Before a dequeued view serves another annotation.
  virtual void prepareForReuse() { selected_ = false; }

  // The map that shows this view, if any.
  std::shared_ptr<MapView> mapView() const { return map_.lock(); }

  bool handlesTouches() const override { return enabled_; }
  void touchEnded(ui::Point point, bool inside) override;
  void layoutSubviews() override;

 protected:
  AnnotationView(std::shared_ptr<Annotation> annotation,
                 std::optional<std::string> reuseIdentifier);
  // The size the view takes for an image of `size` points.
  virtual ui::Size sizeForImage(ui::Size size) const { return size; }
  // Owns a new view and joins its image view (a view knows its superview only once owned).
  template <class T>
  static std::shared_ptr<T> adopt(T* view) {
    std::shared_ptr<T> owned(view);
    owned->addSubview(owned->imageView_);
    owned->setNeedsLayout();
    return owned;
  }

 private:
  friend class MapView;
  void accessoryChanged();

  std::shared_ptr<Annotation> annotation_;
  std::optional<std::string> reuseIdentifier_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::View> left_;
  std::shared_ptr<ui::View> right_;
  std::weak_ptr<MapView> map_;
  bool canShowCallout_ = false;
  bool selected_ = false;
  bool enabled_ = true;
};

// The pin that marks a chosen place: the pixel-art "map-pin" at twice its size, its tip on
// the place.
class PinAnnotationView : public AnnotationView {
 public:
  static constexpr double kPixelScale = 2.0;

  static std::shared_ptr<PinAnnotationView> make(std::shared_ptr<Annotation> annotation,
                                                 std::optional<std::string> reuseIdentifier);
  bool animatesDrop = false;

 protected:
  PinAnnotationView(std::shared_ptr<Annotation> annotation,
                    std::optional<std::string> reuseIdentifier);
  ui::Size sizeForImage(ui::Size size) const override {
    return {size.width * kPixelScale, size.height * kPixelScale};
  }
};

// The map's own view for the user-location annotation: the pixel-art "map-user" dot at twice
// its size, centred on the position.
class UserLocationView : public AnnotationView {
 public:
  static std::shared_ptr<UserLocationView> make(std::shared_ptr<Annotation> annotation);

 protected:
  explicit UserLocationView(std::shared_ptr<Annotation> annotation);
  ui::Size sizeForImage(ui::Size size) const override { return {size.width * 2, size.height * 2}; }
};

}  // namespace corvane::maps
