#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace corvane::ui {

enum class ButtonType { custom, system };

// A push button with a title, an image and a background image per state. A state without its
// own value shows the normal state's. The title label and image view are made on first use and
// are its subviews.
class Button : public Control {
 public:
  static std::shared_ptr<Button> make(Rect frame = {}, ButtonType type = ButtonType::custom);

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, ControlState state);
  std::optional<std::string> title(ControlState state) const;
  std::optional<std::string> currentTitle() const { return title(state()); }
  void setTitleColor(std::optional<Color> color, ControlState state);
  std::optional<Color> titleColor(ControlState state) const;
  void setImage(std::shared_ptr<const Image> image, ControlState state);
  std::shared_ptr<const Image> image(ControlState state) const;
  std::shared_ptr<const Image> currentImage() const { return image(state()); }
  void setBackgroundImage(std::shared_ptr<const Image> image, ControlState state);
  std::shared_ptr<const Image> backgroundImage(ControlState state) const;

  // The label that shows the current title (its text follows the state).
  std::shared_ptr<Label> titleLabel();
  // The view that shows the current image.
  std::shared_ptr<ImageView> imageView();

  EdgeInsets contentEdgeInsets;
  EdgeInsets imageEdgeInsets;
  EdgeInsets titleEdgeInsets;

  void layoutSubviews() override;
  // The current state's background image, stretched over the bounds (title and image are
  // subviews).
  void draw(Painter& painter) override;

 protected:
  Button(Rect frame, ButtonType type);
  void stateDidChange() override { refreshContent(); }

 private:
  template <class T>
  using PerState = std::array<T, 4>;
  static std::size_t index(ControlState state) { return static_cast<std::size_t>(state); }
  void refreshContent();

  ButtonType type_;
  PerState<std::optional<std::string>> titles_;
  PerState<std::optional<Color>> titleColors_;
  PerState<std::shared_ptr<const Image>> images_;
  PerState<std::shared_ptr<const Image>> backgroundImages_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
};

}  // namespace corvane::ui
