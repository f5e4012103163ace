#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace corvane::ui {

class TextField;

// Hears from a text field while it is edited. Held weakly.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual void textFieldDidBeginEditing(TextField& field) { (void)field; }
  virtual void textFieldDidEndEditing(TextField& field) { (void)field; }
  // The return key; false keeps the field from sending editingDidEndOnExit.
  virtual bool textFieldShouldReturn(TextField& field) {
    (void)field;
    return true;
  }
};

enum class ReturnKeyType { defaultKey, search, done };

// One line of text the user types. A tap makes it the first responder (the one field that
// typed text goes to, process-wide); the window then routes the keyboard's text, backspace and
// return to it. Typing sends editingChanged; setText() from code sends nothing. The text is
// UTF-8 and the caret always sits at its end: bytes typed, pasted or set that are not UTF-8
// become U+FFFD, and with maxCharacters set, what goes past it is left out.
//
// The placeholder shows, in its own label, while the text is empty. When the text is wider
// than the field its start is cut off, so the end, where the typing happens, stays in view.
// Lives in a std::shared_ptr (make()); main thread only.
class TextField : public Control {
 public:
  static std::shared_ptr<TextField> make(Rect frame = {});
  ~TextField() override;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  // The label that shows the placeholder (its font and colour may be set apart from the text's).
  const std::shared_ptr<Label>& placeholderLabel() const { return placeholderLabel_; }

  const Font& font() const { return textLabel_->font(); }
  void setFont(Font font);
  Color textColor() const { return textLabel_->textColor(); }
  void setTextColor(Color color);
  // Space between the bounds and the text: a picture or an inset on the left.
  EdgeInsets textInsets{0, 4, 0, 4};
  ReturnKeyType returnKeyType = ReturnKeyType::defaultKey;
  // The most characters (as a person counts them) the text holds; nullopt: no bound.
  std::optional<std::size_t> maxCharacters;

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- Editing
  bool isEditing() const { return editing_; }
  // Takes the keyboard (any other field gives it up first): editingDidBegin.
  void becomeFirstResponder();
  // Gives it up: editingDidEnd.
  void resignFirstResponder();
  // The field being edited now, if any.
  static std::shared_ptr<TextField> firstResponder();

  // What the keyboard sends while the field is edited (the window calls these): text typed or
  // committed by an input method, a backspace (removes the last character as a person counts
  // it), the return key. Ignored when the field is not being edited.
  void insertText(std::string_view text);
  void deleteBackward();
  void returnKeyPressed();

  // A tap starts editing.
  void touchEnded(Point point, bool inside) override;
  void layoutSubviews() override;
  // The caret after the text while editing.
  void draw(Painter& painter) override;

 protected:
  explicit TextField(Rect frame);

 private:
  void construct();
  void textDidChange(bool byTyping);
  // `text` as UTF-8 within maxCharacters.
  std::string admitted(std::string_view text) const;

  std::string text_;
  std::optional<std::string> placeholder_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> placeholderLabel_;
  std::weak_ptr<TextFieldDelegate> delegate_;
  bool editing_ = false;
};

}  // namespace corvane::ui
