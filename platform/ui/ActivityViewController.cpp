/*
 * Builds and runs the share sheet. The constructor appends the system's copy and open-in-browser
 * activities after the app's own. loadView lays out a SheetView with a title, a subject line and
 * one key per activity, plus a cancel key, and each tap reaches choose or cancel through a weak
 * reference. buttons_ is filled in the same order as activities_, so one index names both an
 * activity and its key. choose records and performs one activity before dismissing, and
 * viewDidDisappear then reports the outcome to the completion handler a single time.
 */
#include "platform/ui/ActivityViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SheetView.h"
#include "platform/ui/SystemSheet.h"

namespace corvane::ui {

namespace {

// Width given to SheetView for the sheet and used for each activity key's frame.
constexpr double kSheetWidth = 500;

// Only the first url item counts as the link; later links are neither shown, copied nor opened.
const ActivityItem* firstLink(const std::vector<ActivityItem>& items) {
  for (const auto& item : items) {
    if (item.kind == ActivityItem::Kind::url) return &item;
  }
  return nullptr;
}

// Texts are joined by newlines and links are skipped: text "a", url "u", text "b" give "a\nb", and
// no texts give an empty string.
std::string joinedTexts(const std::vector<ActivityItem>& items) {
  std::string text;
  for (const auto& item : items) {
    if (item.kind != ActivityItem::Kind::text) continue;
    if (!text.empty()) text += "\n";
    text += item.value;
  }
  return text;
}

// The system's activities for `items`: copying them, and opening a link.
std::vector<Activity> systemActivities(const std::vector<ActivityItem>& items) {
  std::vector<Activity> activities;
  const ActivityItem* link = firstLink(items);
  // Copy is offered when there is a link or some non-empty joined text; with only empty texts and
  // no link, no system activity is added.
  if (link || !joinedTexts(items).empty()) {
    activities.push_back({std::string(ActivityViewController::kCopyToPasteboard),
                          SystemSheet::text(link ? "Copy Link" : "Copy"), "048-copy",
                          [](const std::vector<ActivityItem>& shared) {
                            // The action reads the items it is handed when it runs, not those
                            // captured here, and a link wins over the texts.
                            const ActivityItem* url = firstLink(shared);
                            Pasteboard::general().setString(url ? url->value : joinedTexts(shared));
                          }});
  }
  if (link) {
    activities.push_back({std::string(ActivityViewController::kOpenInBrowser),
                          SystemSheet::text("Open in Browser"), "006-www-light",
                          [](const std::vector<ActivityItem>& shared) {
                            Application::shared().open(firstLink(shared)->value);
                          }});
  }
  return activities;
}

}  // namespace

std::shared_ptr<ActivityViewController> ActivityViewController::make(
    std::vector<ActivityItem> items, std::vector<Activity> applicationActivities) {
  return std::shared_ptr<ActivityViewController>(
      new ActivityViewController(std::move(items), std::move(applicationActivities)));
}

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<Activity> application)
    : items_(std::move(items)), activities_(std::move(application)) {
  // System activities go after the app's, so the app's come first both in activities_ and on
  // screen.
  for (auto& activity : systemActivities(items_)) activities_.push_back(std::move(activity));
}

// Loading first makes sure buttons_ is built; the index found in activities_ is used directly in
// buttons_ because loadView fills both in step.
std::shared_ptr<Button> ActivityViewController::activityButton(std::string_view type) {
  loadViewIfNeeded();
  for (std::size_t i = 0; i < activities_.size(); ++i) {
    if (activities_[i].type == type) return buttons_[i];
  }
  return nullptr;
}

std::shared_ptr<Button> ActivityViewController::cancelButton() {
  loadViewIfNeeded();
  return cancel_;
}

bool ActivityViewController::fillsView() const {
  // The sheet fills the view when this controller is presented as a popover, or when the
  // navigation controller holding it is.
  if (modalPresentationStyle() == ModalPresentationStyle::popover) return true;
  auto navigation = navigationController();
  return navigation && navigation->modalPresentationStyle() == ModalPresentationStyle::popover;
}

void ActivityViewController::loadView() {
  const Rect frame = SystemSheet::windowBounds();
  auto sheet = SheetView::make(frame, SheetView::Placement::bottom, kSheetWidth);
  sheet->addText(SystemSheet::makeLabel(SystemSheet::text("Share"), 18, SystemSheet::textColor(),
                                        TextAlignment::left));
  const ActivityItem* link = firstLink(items_);
  // The subject line shows the link when there is one, else the joined texts; nothing is added
  // when both are empty.
  const std::string shown = link ? link->value : joinedTexts(items_);
  if (!shown.empty()) {
    auto subject =
        SystemSheet::makeLabel(shown, 13, SystemSheet::dimTextColor(), TextAlignment::left, 2);
    subject->setLineBreakMode(LineBreakMode::truncateMiddle);
    sheet->addText(std::move(subject));
  }
  // Key and backdrop actions hold only a weak reference, so the sheet's keys do not keep the
  // controller alive; a tap after it is gone does nothing.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ActivityViewController>(weak.lock()); };
  // Cleared so that a second load leaves no stale keys at indices that no longer match
  // activities_.
  buttons_.clear();
  for (std::size_t i = 0; i < activities_.size(); ++i) {
    auto key = SystemSheet::makeKey(activities_[i].title, Rect::make(0, 0, kSheetWidth, 44),
                                    activities_[i].image);
    key->addAction(ControlEvent::touchUpInside, [self, i](Control&) {
      if (auto controller = self()) controller->choose(i);
    });
    sheet->addKey(key);
    buttons_.push_back(std::move(key));
  }
  cancel_ = SystemSheet::makeKey(SystemSheet::text("Cancel"), {});
  cancel_->addAction(ControlEvent::touchUpInside, [self](Control&) {
    if (auto controller = self()) controller->cancel();
  });
  sheet->addKey(cancel_);
  sheet->setBackdropTapAction([self] {
    if (auto controller = self()) controller->cancel();
  });
  setView(sheet);
}

void ActivityViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (auto sheet = std::dynamic_pointer_cast<SheetView>(view())) {
    // Placement is chosen at each appearance rather than at load, because the presentation style
    // or the navigation parent may be set after the view is built.
    sheet->setPlacement(fillsView() ? SheetView::Placement::fill : SheetView::Placement::bottom);
  }
}

void ActivityViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  // finished_ limits the report to one, even if the view disappears again; completed is true only
  // when choose recorded an activity, so a cancel reports nullopt and false.
  if (finished_) return;
  finished_ = true;
  if (completion_) completion_(chosen_, chosen_.has_value());
}

void ActivityViewController::choose(std::size_t index) {
  // A second tap while the first is being handled, or a tap after the sheet has gone, is ignored.
  if (chosen_ || finished_) return;
  chosen_ = activities_[index].type;
  // The strong reference keeps the controller alive through perform and dismiss.
  auto self = shared_from_this();
  if (activities_[index].perform) activities_[index].perform(items_);
  dismiss(true);
}

void ActivityViewController::cancel() {
  // Holds the controller alive through dismiss as choose does; chosen_ stays empty, so the
  // completion reports no activity.
  auto self = shared_from_this();
  dismiss(true);
}

}  // namespace corvane::ui
