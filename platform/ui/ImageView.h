#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace corvane::ui {

// Shows one image (which may be missing) by its content mode. Touches pass through by
// default, as on the phone.
class ImageView : public View {
 public:
  static std::shared_ptr<ImageView> make(Rect frame = {});
  static std::shared_ptr<ImageView> make(std::shared_ptr<const Image> image);

  const std::shared_ptr<const Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image);
  // Image::named(name); a missing file leaves no image.
  void setImageNamed(std::string_view name);
  const std::shared_ptr<const Image>& highlightedImage() const { return highlighted_; }
  void setHighlightedImage(std::shared_ptr<const Image> image);

  // A text naming what the picture shows, for assistive technology and for whoever reads the
  // view back. Kept on the view, not on the image: one cached image serves many views. "" when
  // none was set.
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string identifier) {
    accessibilityIdentifier_ = std::move(identifier);
  }

  // The image's size (zero without one).
  Size sizeThatFits(Size size) const override;
  // The image by the content mode, in the bounds.
  void draw(Painter& painter) override;

 protected:
  explicit ImageView(Rect frame);

 private:
  std::shared_ptr<const Image> image_;
  std::shared_ptr<const Image> highlighted_;
  std::string accessibilityIdentifier_;
};

}  // namespace corvane::ui
