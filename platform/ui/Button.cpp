/*
 * Stores a title, title colour, image and background image for each control state, in arrays
 * indexed by the state's enum value, and reads any empty slot from the normal state's slot. Every
 * title, colour or image setter and every state change goes through refreshContent, which creates
 * the title label and image view only when there is something to show and pushes the current
 * state's values into them. Background images are not subviews: draw paints them, so their setter
 * only asks for a redisplay. layoutSubviews places both subviews inside the bounds, inset first by
 * contentEdgeInsets and then by their own insets.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<Button> Button::make(Rect frame, ButtonType type) {
  return std::shared_ptr<Button>(new Button(frame, type));
}

Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type) {
  // A system button starts with a blue normal-state title colour; a custom button has none, so its
  // title falls back to white in refreshContent.
  if (type == ButtonType::system)
    titleColors_[index(ControlState::normal)] = Color::rgba(0, 0.478, 1);
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  titles_[index(state)] = std::move(title);
  refreshContent();
}

std::optional<std::string> Button::title(ControlState state) const {
  const auto& own = titles_[index(state)];
  // For example, a highlighted button with only a normal title of "OK" reports "OK"; an own title
  // set for highlighted wins over the normal one.
  return own ? own : titles_[index(ControlState::normal)];
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  titleColors_[index(state)] = color;
  refreshContent();
}

std::optional<Color> Button::titleColor(ControlState state) const {
  const auto& own = titleColors_[index(state)];
  return own ? own : titleColors_[index(ControlState::normal)];
}

void Button::setImage(std::shared_ptr<const Image> image, ControlState state) {
  images_[index(state)] = std::move(image);
  refreshContent();
}

std::shared_ptr<const Image> Button::image(ControlState state) const {
  const auto& own = images_[index(state)];
  return own ? own : images_[index(ControlState::normal)];
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
  backgroundImages_[index(state)] = std::move(image);
  setNeedsDisplay();
}

std::shared_ptr<const Image> Button::backgroundImage(ControlState state) const {
  const auto& own = backgroundImages_[index(state)];
  return own ? own : backgroundImages_[index(ControlState::normal)];
}

std::shared_ptr<Label> Button::titleLabel() {
  if (!titleLabel_) {
    // This first frame ignores contentEdgeInsets; layoutSubviews replaces it with the doubly inset
    // rectangle on the next layout.
    titleLabel_ = Label::make(bounds().inset(titleEdgeInsets));
    titleLabel_->setTextAlignment(TextAlignment::center);
    titleLabel_->setFont(Font::system(15));
    addSubview(titleLabel_);
    // titleLabel_ is already set here, so the refreshContent call cannot come back into this
    // branch and recurse.
    refreshContent();
  }
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::make(bounds().inset(imageEdgeInsets));
    imageView_->setContentMode(ContentMode::center);
    // Inserted at index 0, before the title label, so the image never covers the title.
    insertSubview(imageView_, 0);
    refreshContent();
  }
  return imageView_;
}

void Button::refreshContent() {
  // Make the subviews only once they have something to show.
  if (!titleLabel_ && currentTitle()) titleLabel();
  if (!imageView_ && currentImage()) imageView();
  if (titleLabel_) {
    titleLabel_->setText(currentTitle());
    // With no colour for the state and none for normal, the title is white.
    titleLabel_->setTextColor(titleColor(state()).value_or(Color::white()));
  }
  if (imageView_) imageView_->setImage(currentImage());
  setNeedsDisplay();
}

void Button::layoutSubviews() {
  Control::layoutSubviews();
  const Rect content = bounds().inset(contentEdgeInsets);
  if (imageView_) imageView_->setFrame(content.inset(imageEdgeInsets));
  if (titleLabel_) titleLabel_->setFrame(content.inset(titleEdgeInsets));
}

void Button::draw(Painter& painter) {
  // Only the background image is painted here; title and image are drawn by their subviews.
  painter.drawImage(backgroundImage(state()), bounds(), ContentMode::scaleToFill);
}

}  // namespace corvane::ui
