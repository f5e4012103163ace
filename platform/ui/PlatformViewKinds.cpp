/*
 * Registers each platform view kind with ViewKinds under its scene name, and gives classes named
 * scene properties through ViewKinds::properties. Each property is a setter that turns a
 * SceneValue into a call on the view, its layer or one of its subviews. Scene applies a view's
 * properties in the order they are added here, not in the order a scene file lists them. That is
 * why several lists place one property before another that depends on it. addPlatformViewKinds is
 * the only entry point; the helpers in the anonymous namespace each cover one group of kinds.
 */
#include "platform/ui/PlatformViewKinds.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SceneValue.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewKinds.h"

namespace corvane::ui {
namespace {

using Value = const SceneValue&;

// Registers the plain View kind, with the properties added to View; "views" is the name used for
// these holders in error text.
void addView() {
  ViewKinds::add<View>("View");
  ViewKinds::properties<View>("views")
      .add("background", [](View& view, Value value) { view.setBackgroundColor(value.color()); })
      .add("cornerRadius",
           [](View& view, Value value) { view.layer().cornerRadius = value.number(); })
      .add("border",
           [](View& view, Value value) {
             // The border must be a two-item list; the shape is checked before either item is
             // read, so no width is set from a malformed value.
             value.expectList(2, "[width, colour]");
             view.layer().borderWidth = value.item(0, "border width").number();
             view.layer().borderColor = value.item(1, "border colour").color();
           })
      .add("clips", [](View& view, Value value) { view.setClipsToBounds(value.flag()); })
      .add("alpha", [](View& view, Value value) { view.setAlpha(value.number()); })
      .add("tag", [](View& view, Value value) { view.setTag(static_cast<int>(value.number())); })
      .add("interaction",
           [](View& view, Value value) { view.setUserInteractionEnabled(value.flag()); })
      .add("contentMode", [](View& view, Value value) { view.setContentMode(value.contentMode()); })
      // Last of all, over what a kind does when set (a page control of one page hides itself).
      .add("hidden", [](View& view, Value value) { view.setHidden(value.flag()); });
}

void addControls() {
  // Only a property is attached to Control here; Control itself is never added as a kind in this
  // file.
  ViewKinds::properties<Control>("controls").add("enabled", [](Control& control, Value value) {
    control.setEnabled(value.flag());
  });

  ViewKinds::add<Slider>("Slider");
  ViewKinds::properties<Slider>("sliders")
      // The range before the value it bounds.
      .add("range",
           [](Slider& slider, Value value) {
             // Reads exactly two numbers, the lower and upper bound in that order, which are
             // passed straight to setRange.
             const auto range = value.numbers(2);
             slider.setRange(range[0], range[1]);
           })
      .add("value", [](Slider& slider, Value value) { slider.setValue(value.number()); })
      .add("trackColors", [](Slider& slider, Value value) {
        // Both colours come from one two-item list: the first item tints the filled part of the
        // track, the second the empty part.
        value.expectList(2, "[filled colour, empty colour]");
        slider.minimumTrackTintColor = value.item(0, "filled colour").color();
        slider.maximumTrackTintColor = value.item(1, "empty colour").color();
      });

  ViewKinds::add<PageControl>("PageControl");
  ViewKinds::properties<PageControl>("page controls")
      .add("pages", [](PageControl& pages,
                       Value value) { pages.setNumberOfPages(static_cast<int>(value.number())); })
      .add("dotColor",
           [](PageControl& pages, Value value) { pages.pageIndicatorTintColor = value.color(); })
      .add("currentDotColor", [](PageControl& pages, Value value) {
        pages.currentPageIndicatorTintColor = value.color();
      });

  // Switch is added as a kind with no properties of its own.
  ViewKinds::add<Switch>("Switch");
}

void addButton() {
  // Both "font" and "titleFont" set the title label's font, and both "textColor" and "titleColor"
  // set the normal-state title colour. When a scene gives both names, the one added later here
  // runs last and wins: titleFont and titleColor.
  ViewKinds::add<Button>("Button");
  // The insets before the picture they place, and a title's font before its text; "font" and
  // "textColor" are a label's words for the title's.
  ViewKinds::properties<Button>("buttons")
      .add("font", [](Button& button, Value value) { button.titleLabel()->setFont(value.font()); })
      .add("textColor",
           [](Button& button, Value value) {
             button.setTitleColor(value.color(), ControlState::normal);
           })
      .add("imageScale",
           [](Button& button, Value value) {
             // Centres a square of the metrics' icon-grid side in the button's current frame, so
             // the frame must already be set. For example, with a 60 by 44 frame and a grid of 24,
             // left and right are 18 and top and bottom are 10.
             const double grid = value.metrics().iconGrid(value.number());
             const double left = (button.frame().width() - grid) / 2;
             const double top = (button.frame().height() - grid) / 2;
             button.imageEdgeInsets = {.top = top, .left = left, .bottom = top, .right = left};
           })
      .add("imageInset",
           [](Button& button, Value value) {
             // The value is a fraction of the button's width, used on all four sides. For example,
             // width 50 and 0.2 give insets of 10. It writes the same insets as imageScale, so
             // when both are given this one, added later, replaces them.
             const double inset = button.frame().width() * value.number();
             button.imageEdgeInsets = {
                 .top = inset, .left = inset, .bottom = inset, .right = inset};
           })
      .add("image", [](Button& button,
                       Value value) { button.setImage(value.image(), ControlState::normal); })
      .add("imageContentMode",
           [](Button& button, Value value) {
             // Sets the content mode of the button's image view, not of the button itself, which
             // the shared "contentMode" property would change.
             button.imageView()->setContentMode(value.contentMode());
           })
      .add("titleFont",
           [](Button& button, Value value) { button.titleLabel()->setFont(value.font()); })
      .add("titleColor",
           [](Button& button, Value value) {
             button.setTitleColor(value.color(), ControlState::normal);
           })
      .add("disabledTitleColor",
           [](Button& button, Value value) {
             // The only title property here aimed at the disabled state; every other title setting
             // targets the normal state.
             button.setTitleColor(value.color(), ControlState::disabled);
           })
      .add("title",
           [](Button& button, Value value) {
             // "title" takes numbered text and "titleKey" localized text. Both set the
             // normal-state title, so titleKey, added later, wins when both are present.
             button.setTitle(value.numberedText(), ControlState::normal);
           })
      .add("titleKey", [](Button& button, Value value) {
        button.setTitle(value.localizedText(), ControlState::normal);
      });
}

}  // namespace

// Registers View first, then labels and image views, then controls and buttons, then kinds with no
// properties.
void addPlatformViewKinds() {
  addView();

  // The label list puts font before text, so the text is set once the font it is measured in is in
  // place.
  ViewKinds::add<Label>("Label");
  // The text after the font it is measured in.
  ViewKinds::properties<Label>("labels")
      .add("font", [](Label& label, Value value) { label.setFont(value.font()); })
      .add("textColor", [](Label& label, Value value) { label.setTextColor(value.color()); })
      .add("alignment",
           [](Label& label, Value value) { label.setTextAlignment(value.alignment()); })
      .add("lines", [](Label& label,
                       Value value) { label.setNumberOfLines(static_cast<int>(value.number())); })
      .add("fitWidth",
           [](Label& label, Value value) {
             // Setting "fitWidth" always turns shrinking on; its number is only the smallest scale
             // the font may reach.
             label.setAdjustsFontSizeToFitWidth(true);
             label.setMinimumScaleFactor(value.number());
           })
      .add("text", [](Label& label, Value value) { label.setText(value.numberedText()); })
      .add("textKey", [](Label& label, Value value) { label.setText(value.localizedText()); })
      .add("placeholder", [](Label& label, Value value) { label.setPlaceholder(value.text()); });

  ViewKinds::add<ImageView>("ImageView");
  ViewKinds::properties<ImageView>("image views").add("image", [](ImageView& view, Value value) {
    view.setImage(value.image());
  });

  addControls();
  addButton();

  // ScrollView, TableView and ActivityIndicatorView are registered as kinds only; scenes can set
  // just the View properties on them.
  ViewKinds::add<ScrollView>("ScrollView");
  ViewKinds::add<TableView>("TableView");
  ViewKinds::add<ActivityIndicatorView>("ActivityIndicatorView");
}

}  // namespace corvane::ui
