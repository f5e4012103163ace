/*
 * Implements a single-line text field whose text lives in text_ and is mirrored into a label that
 * layout slides left, so the end stays visible. Both setText and insertText pass text through
 * admitted(), which replaces invalid UTF-8 and cuts to maxCharacters graphemes; textDidChange then
 * updates the labels and sends editingChanged only for keyboard edits. One process-wide weak slot
 * records the editing field: becomeFirstResponder resigns any other field before taking it, and
 * resignFirstResponder clears the slot only if it still points here. draw adds the caret while
 * editing.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/Graphemes.h"
#include "platform/ui/Painter.h"

namespace corvane::ui {
namespace {

constexpr double kCaretWidth = 2;

// A function-local static, so the slot exists on first use; it is held weakly, so a destroyed
// field reads as no first responder.
std::weak_ptr<TextField>& firstResponderRef() {
  static std::weak_ptr<TextField> field;
  return field;
}

}  // namespace

std::shared_ptr<TextField> TextField::make(Rect frame) {
  std::shared_ptr<TextField> field(new TextField(frame));
  field->construct();
  return field;
}

TextField::TextField(Rect frame) : Control(frame) {}

TextField::~TextField() = default;

void TextField::construct() {
  textLabel_ = Label::make();
  textLabel_->setUserInteractionEnabled(false);
  textLabel_->setTextAlignment(TextAlignment::left);
  placeholderLabel_ = Label::make();
  placeholderLabel_->setUserInteractionEnabled(false);
  placeholderLabel_->setTextAlignment(TextAlignment::left);
  placeholderLabel_->setTextColor(Color::gray());
  addSubview(placeholderLabel_);
  addSubview(textLabel_);
  setClipsToBounds(true);
}

std::string TextField::admitted(std::string_view text) const {
  std::string valid = foundation::replacingInvalidUtf8(text);
  if (!maxCharacters) return valid;
  return foundation::firstGraphemes(valid, *maxCharacters);
}

void TextField::setText(std::string text) {
  text = admitted(text);
  if (text == text_) return;
  text_ = std::move(text);
  textDidChange(false);
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
  placeholder_ = std::move(placeholder);
  placeholderLabel_->setText(placeholder_);
}

void TextField::setFont(Font font) {
  textLabel_->setFont(font);
  setNeedsLayout();
  setNeedsDisplay();
}

void TextField::setTextColor(Color color) {
  textLabel_->setTextColor(color);
  setNeedsDisplay();
}

std::shared_ptr<TextField> TextField::firstResponder() {
  return firstResponderRef().lock();
}

void TextField::becomeFirstResponder() {
  if (editing_) return;
  auto self = std::static_pointer_cast<TextField>(shared_from_this());
  // The other field sends its end-of-editing events before this field sends its begin events.
  if (auto other = firstResponder(); other && other != self) other->resignFirstResponder();
  firstResponderRef() = self;
  editing_ = true;
  setNeedsLayout();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::editingDidBegin);
}

void TextField::resignFirstResponder() {
  if (!editing_) return;
  // Keeps the field alive while the delegate and action targets run, in case they release the last
  // reference.
  auto self = shared_from_this();
  editing_ = false;
  if (firstResponderRef().lock().get() == this) firstResponderRef().reset();
  setNeedsLayout();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::editingDidEnd);
}

void TextField::insertText(std::string_view text) {
  if (!editing_ || text.empty()) return;
  // One line: line breaks typed or pasted end nothing here; they are left out.
  std::string line;
  for (char c : text) {
    if (c != '\n' && c != '\r') line.push_back(c);
  }
  if (line.empty()) return;
  // A paste of any size costs no more than what the field keeps of it.
  std::string joined = admitted(text_ + line);
  // Equal only when none of the new text was kept, so no change event is sent.
  if (joined == text_) return;
  text_ = std::move(joined);
  textDidChange(true);
}

void TextField::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  // Removes one whole grapheme, which may span several bytes.
  text_ = foundation::droppingLastGrapheme(text_);
  textDidChange(true);
}

void TextField::returnKeyPressed() {
  if (!editing_) return;
  auto self = shared_from_this();
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
  sendActions(ControlEvent::editingDidEndOnExit);
}

void TextField::textDidChange(bool byTyping) {
  textLabel_->setText(text_);
  placeholderLabel_->setHidden(!text_.empty());
  setNeedsLayout();
  setNeedsDisplay();
  if (byTyping) sendActions(ControlEvent::editingChanged);
}

void TextField::touchEnded(Point point, bool inside) {
  // Captured before Control::touchEnded runs, so the check uses the tracking state from the touch
  // itself.
  const bool wasTracking = isTracking();
  auto self = shared_from_this();
  Control::touchEnded(point, inside);
  if (wasTracking && inside && isEnabled()) becomeFirstResponder();
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  const Rect area = bounds().inset(textInsets);
  placeholderLabel_->setFrame(area);
  placeholderLabel_->setHidden(!text_.empty());
  // The text takes the room it needs; when that is more than there is, it is moved left so
  // that its end (and the caret) stay in view.
  const double width = Label::measureWidth(text_, textLabel_->font());
  // Room is the inset width, less the caret while editing. With a width of 100 while editing, room
  // is 98; text measuring 130 gives a shift of 32, so the text's end lands just before the caret.
  const double room = std::max(area.width() - (editing_ ? kCaretWidth : 0), 0.0);
  const double shift = std::max(width - room, 0.0);
  // A little slack: the drawn text may come out a point wider than measured.
  textLabel_->setFrame(
      Rect::make(area.x() - shift, area.y(), std::max(width, room) + 8, area.height()));
}

void TextField::draw(Painter& painter) {
  Control::draw(painter);
  if (!editing_) return;
  const Rect area = bounds().inset(textInsets);
  const Rect text = textLabel_->frame();
  // The caret follows the text's end but is kept inside the area; for short text it sits right
  // after the last character.
  const double x = std::min(text.x() + Label::measureWidth(text_, textLabel_->font()),
                            area.maxX() - kCaretWidth);
  const double height = std::min(textLabel_->font().lineHeight(), area.height());
  // The caret height is the font's line height capped to the area, centred vertically, and it uses
  // the tint colour or, failing that, the text colour.
  painter.fillRect(Rect::make(x, area.midY() - height / 2, kCaretWidth, height),
                   tintColor().value_or(textLabel_->textColor()));
}

}  // namespace corvane::ui
