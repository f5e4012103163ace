/*
 * Creates image views and keeps their image, highlighted image and redraw requests in step. The
 * image-taking make sizes the frame to the image's size in points. Each setter asks for display
 * again, and draw hands the current image, the bounds and the content mode to the painter.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<ImageView> ImageView::make(Rect frame) {
  return std::shared_ptr<ImageView>(new ImageView(frame));
}

std::shared_ptr<ImageView> ImageView::make(std::shared_ptr<const Image> image) {
  const Size size = image ? image->size() : Size{};
  // The frame sits at (0, 0) and has the image's point size, or zero size without an image.
  auto view = make(Rect{{0, 0}, size});
  view->setImage(std::move(image));
  return view;
}

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<const Image> image) {
  // Compares pointers, so setting the same shared image again skips the redraw, while a different
  // object with the same pixels still redraws.
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setImageNamed(std::string_view name) {
  setImage(Image::named(name));
}

void ImageView::setHighlightedImage(std::shared_ptr<const Image> image) {
  highlighted_ = std::move(image);
  setNeedsDisplay();
}

Size ImageView::sizeThatFits(Size) const {
  return image_ ? image_->size() : Size{};
}

void ImageView::draw(Painter& painter) {
  painter.drawImage(image_, bounds(), contentMode());
}

}  // namespace corvane::ui
