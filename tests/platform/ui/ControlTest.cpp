/*
 * Tests Control's target-action dispatch through Button, Slider, Switch and PageControl. Actions
 * are registered per ControlEvent with addAction, or with addTarget tied to an object's lifetime,
 * and they fire when touchBegan, touchEnded or touchCancelled, the simulate helpers or Window::tap
 * drive the control. The tests cover weak ownership of targets, the order of touch events, an
 * action that drops the last reference to its own control, per-state images that fall back to
 * normal, and the rule that only user-driven value changes send valueChanged.
 */
#include "platform/ui/Control.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

// Stands for a target object whose lifetime the button must not extend; taps counts delivered
// actions.
struct Screen {
  int taps = 0;
};

class ControlTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
};

TEST_F(ControlTest, targetsAreHeldWeakly) {
  auto button = Button::make(Rect::make(0, 0, 44, 44));
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  // The action captures only the weak pointer, so the closure itself cannot keep the screen alive.
  button->addTarget(screen, ControlEvent::touchUpInside, [weak](Control&) {
    if (auto s = weak.lock()) ++s->taps;
  });
  button->simulateTouchUpInside();
  EXPECT_EQ(screen->taps, 1);

  screen.reset();
  EXPECT_TRUE(weak.expired()) << "the button must not keep its target alive";
  // Once its target has expired, the action is pruned from the list, not just skipped.
  EXPECT_EQ(button->actionCount(ControlEvent::touchUpInside), 0u);
  button->simulateTouchUpInside();  // nothing runs, nothing crashes
}

TEST_F(ControlTest, touchesSendTheirEventsInOrder) {
  auto button = Button::make(Rect::make(0, 0, 44, 44));
  std::vector<ControlEvent> events;
  for (auto e : {ControlEvent::touchDown, ControlEvent::touchUpInside, ControlEvent::touchUpOutside,
                 ControlEvent::touchCancel}) {
    button->addAction(e, [&events, e](Control&) { events.push_back(e); });
  }
  button->touchBegan({});
  // false marks a touch that ended outside the control, which gives touchUpOutside.
  button->touchEnded({}, false);
  button->touchBegan({});
  button->touchCancelled();
  // After a cancel the touch is over, so this end sends nothing.
  button->touchEnded({}, true);  // no touch is down any more
  EXPECT_EQ(events,
            (std::vector<ControlEvent>{ControlEvent::touchDown, ControlEvent::touchUpOutside,
                                       ControlEvent::touchDown, ControlEvent::touchCancel}));

  events.clear();
  button->setEnabled(false);
  button->simulateTouchUpInside();
  EXPECT_TRUE(events.empty()) << "a disabled control ignores touches";
}

TEST_F(ControlTest, anActionMayRemoveAndReleaseItsOwnButton) {
  auto window = Window::make();
  auto button = Button::make(Rect::make(0, 0, 44, 44));
  window->addSubview(button);
  int later = 0;
  button->addAction(ControlEvent::touchUpInside,
                    [](Control& sender) { sender.removeFromSuperview(); });
  // The second action for the same event still runs on a living sender, so dispatch must keep the
  // control alive until all its actions finish.
  button->addAction(ControlEvent::touchUpInside, [&later](Control& sender) {
    ++later;  // still called on a live control
    EXPECT_FALSE(sender.superview());
  });
  std::weak_ptr<Button> weak = button;
  button.reset();
  window->tap({10, 10});
  EXPECT_EQ(later, 1);
  // After dispatch returns, the button is freed.
  EXPECT_TRUE(weak.expired());
}

TEST_F(ControlTest, buttonStateFallsBackToNormal) {
  auto button = Button::make(Rect::make(0, 0, 80, 30));
  auto normal = Image::placeholder("n", {10, 10});
  auto pressed = Image::placeholder("p", {10, 10});
  button->setTitle("Refresh", ControlState::normal);
  button->setImage(normal, ControlState::normal);
  // No highlighted title is set, so the title label keeps the normal-state title while
  // highlighted.
  button->setImage(pressed, ControlState::highlighted);

  EXPECT_EQ(button->currentImage(), normal);
  button->setHighlighted(true);
  EXPECT_EQ(button->currentImage(), pressed);
  EXPECT_EQ(button->imageView()->image(), pressed);
  EXPECT_EQ(button->titleLabel()->text(), "Refresh");
  button->setHighlighted(false);
  button->setEnabled(false);
  EXPECT_EQ(button->state(), ControlState::disabled);
  // No disabled image is set, so the disabled state shows the normal image.
  EXPECT_EQ(button->imageView()->image(), normal);
}

TEST_F(ControlTest, valueControlsClampAndReportUserChanges) {
  int changes = 0;
  auto count = [&changes](Control&) { ++changes; };

  auto slider = Slider::make();
  slider->addAction(ControlEvent::valueChanged, count);
  // Setters clamp into the default 0 to 1 range, so 2 becomes 1, and they send no event.
  slider->setValue(2);
  EXPECT_EQ(slider->value(), 1);
  // A user change is clamped the same way, from -1 to 0, and counts as one valueChanged.
  slider->simulateUserValue(-1);
  EXPECT_EQ(slider->value(), 0);

  auto toggle = Switch::make();
  toggle->addAction(ControlEvent::valueChanged, count);
  // setOn sends nothing; the simulated tap flips the switch off and sends one change.
  toggle->setOn(true);
  toggle->simulateTouchUpInside();
  EXPECT_FALSE(toggle->isOn());

  auto pages = PageControl::make(Rect::make(0, 0, 100, 20));
  pages->addAction(ControlEvent::valueChanged, count);
  pages->setNumberOfPages(3);
  // With three pages the index is clamped to the last one, 2.
  pages->setCurrentPage(7);
  EXPECT_EQ(pages->currentPage(), 2);
  pages->touchBegan({});
  // A touch near the right end asks for the next page; on the last page it changes nothing and
  // sends no event.
  pages->touchEnded({90, 10}, true);  // already on the last page: no change
  pages->touchBegan({});
  // A touch near the left end moves back one page, from 2 to 1, which is the only page change
  // counted.
  pages->touchEnded({10, 10}, true);
  EXPECT_EQ(pages->currentPage(), 1);

  EXPECT_EQ(changes, 3);  // slider, switch, one page move; setters send nothing
}

}  // namespace
}  // namespace corvane::ui
