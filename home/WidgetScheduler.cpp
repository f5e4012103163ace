/*
 * Keeps one Slot per placed widget id and drives each through placeholder, timeline request, entry
 * draw and a single timer. setWidgets reconciles slots with the page; start draws the placeholder
 * and asks for a timeline; requestTimeline keeps at most one request open per slot, guarded by an
 * answer timer; timelineArrived accepts only the answer whose serial matches, draws the current
 * entry and lets scheduleNext set the timer for the earlier of the next entry date and the reload
 * date; wake redraws when the entry changed and asks again once the reload date has passed.
 * requestSerial filters timeline answers and drawSerial filters pictures, so an older answer never
 * overwrites a newer one.
 */
#include "home/WidgetScheduler.h"

#include <algorithm>

#include "platform/foundation/Console.h"
#include "platform/widgets/Timeline.h"

namespace corvane::home {

namespace {

// A timeline entry as the host sees it: only its date (its view stays in the extension).
struct DatedEntry {
  double date = 0;
};

// Only the dates are copied, which is enough for widgets::entryAt and nextReloadDate to work on a
// timeline whose views live in the extension.
widgets::Timeline<DatedEntry> datesOf(const extensions::RemoteTimeline& remote) {
  widgets::Timeline<DatedEntry> timeline;
  for (double date : remote.entryDates) timeline.entries.push_back({date});
  timeline.policy = remote.policy;
  return timeline;
}

double now() {
  return foundation::MainLoop::main().now();
}

std::string describe(const PlacedWidget& widget) {
  return "widget " + widget.id + " (" + widget.kind + ", " +
         std::string(familyName(widget.family)) + ")";
}

}  // namespace

// The constructor is private, so every scheduler is owned by a shared_ptr and weak_from_this in
// the callbacks below is never empty.
std::shared_ptr<WidgetScheduler> WidgetScheduler::make(
    std::shared_ptr<extensions::WidgetExtensionClient> client, Options options, Drawn drawn) {
  return std::shared_ptr<WidgetScheduler>(
      new WidgetScheduler(std::move(client), options, std::move(drawn)));
}

// Stops the timers of slots still held, so none fires into a scheduler that is being destroyed.
WidgetScheduler::~WidgetScheduler() {
  for (auto& [id, slot] : slots_) {
    if (slot.timer) slot.timer->invalidate();
    if (slot.answerTimer) slot.answerTimer->invalidate();
  }
}

extensions::WidgetAppearance WidgetScheduler::appearanceFor(const PlacedWidget& widget) const {
  extensions::WidgetAppearance appearance;
  appearance.family = widget.family;
  appearance.renderingMode = options_.renderingMode;
  appearance.showsContainerBackground = options_.showsContainerBackground;
  appearance.scale = options_.scale;
  return appearance;
}

void WidgetScheduler::setWidgets(const std::vector<PlacedWidget>& widgets) {
  // Existing slots are moved out of slots_ into kept, so whatever remains in slots_ after the loop
  // belongs to widgets that went: with slots {a,b} and widgets {b,c}, b is kept, c is fresh and a
  // is released.
  std::map<std::string, Slot> kept;
  std::vector<std::string> fresh;
  std::vector<std::string> changed;
  for (const PlacedWidget& widget : widgets) {
    auto found = slots_.find(widget.id);
    if (found == slots_.end()) {
      kept[widget.id].widget = widget;
      fresh.push_back(widget.id);
      continue;
    }
    Slot slot = std::move(found->second);
    slots_.erase(found);
    // A changed widget keeps its timeline and picture while a new one is requested, so the screen
    // does not fall back to the placeholder.
    if (!(slot.widget == widget)) changed.push_back(widget.id);
    slot.widget = widget;
    kept[widget.id] = std::move(slot);
  }
  for (auto& [id, gone] : slots_) {
    if (gone.timer) gone.timer->invalidate();
    if (gone.answerTimer) gone.answerTimer->invalidate();
    client_->release(id);
  }
  // slots_ is replaced before start runs, because start and requestTimeline look the slot up by id
  // in slots_.
  slots_ = std::move(kept);
  for (const auto& id : fresh) start(slots_[id]);
  for (const auto& id : changed) requestTimeline(id);
}

void WidgetScheduler::reloadAll() {
  std::vector<std::string> ids;
  for (const auto& [id, slot] : slots_) ids.push_back(id);
  for (const auto& id : ids) requestTimeline(id);
}

void WidgetScheduler::reload(const std::string& id) {
  if (slots_.count(id)) requestTimeline(id);
}

void WidgetScheduler::start(Slot& slot) {
  const std::string id = slot.widget.id;
  // Any later entry draw bumps drawSerial again, so a placeholder that answers after an entry was
  // drawn or asked for is ignored.
  const std::uint64_t serial = ++slot.drawSerial;
  std::weak_ptr<WidgetScheduler> weak = weak_from_this();
  client_->placeholder(slot.widget.kind, appearanceFor(slot.widget),
                       [weak, id, serial](foundation::Result<extensions::DrawnWidget> drawn) {
                         auto self = weak.lock();
                         if (!self) return;
                         auto found = self->slots_.find(id);
                         // An entry drawn (or asked for) since wins over the placeholder.
                         if (found == self->slots_.end() || found->second.drawSerial != serial) {
                           return;
                         }
                         if (!drawn) {
                           foundation::Console::print(describe(found->second.widget) +
                                                      ": no placeholder: " + drawn.error().message);
                           return;
                         }
                         if (self->drawn_) {
                           self->drawn_(found->second.widget, *drawn, PictureKind::placeholder);
                         }
                       });
  requestTimeline(id);
}

void WidgetScheduler::requestTimeline(const std::string& id) {
  auto found = slots_.find(id);
  if (found == slots_.end()) return;
  Slot& slot = found->second;
  // A reload arriving while a request is open only sets askAgain: three reloads during one request
  // lead to a single follow-up request.
  if (slot.requesting) {
    slot.askAgain = true;
    return;
  }
  slot.requesting = true;
  ++slot.timelineRequests;
  const std::uint64_t serial = ++slot.requestSerial;
  std::weak_ptr<WidgetScheduler> weak = weak_from_this();
  // An extension that never answers must not hold the widget still for good.
  if (slot.answerTimer) slot.answerTimer->invalidate();
  // On time-out the timer feeds a Timeout error with the same serial through timelineArrived,
  // closing the request as a failure would; the real answer, arriving later, finds requesting
  // false and is dropped.
  slot.answerTimer = foundation::Timer::scheduled(
      kAnswerSeconds, /*repeats=*/false, [weak, id, serial](foundation::Timer&) {
        if (auto self = weak.lock()) {
          self->timelineArrived(id, serial,
                                foundation::makeError(foundation::ErrorKind::Timeout,
                                                      "no answer from the extension"));
        }
      });
  client_->timeline(id, slot.widget.kind, slot.widget.family, slot.widget.configuration,
                    [weak, id, serial](foundation::Result<extensions::RemoteTimeline> answer) {
                      if (auto self = weak.lock())
                        self->timelineArrived(id, serial, std::move(answer));
                    });
}

void WidgetScheduler::timelineArrived(const std::string& id, std::uint64_t serial,
                                      foundation::Result<extensions::RemoteTimeline> answer) {
  auto found = slots_.find(id);
  if (found == slots_.end()) return;
  Slot& slot = found->second;
  // Only the answer to the request still open counts (a late one after its time-out does not).
  if (!slot.requesting || serial != slot.requestSerial) return;
  slot.requesting = false;
  if (slot.answerTimer) {
    slot.answerTimer->invalidate();
    slot.answerTimer.reset();
  }
  if (!answer) {
    foundation::Console::print(describe(slot.widget) + ": no timeline: " + answer.error().message);
    // A reload that came during a failed request is followed at once rather than after
    // kRetrySeconds.
    if (slot.askAgain) {
      slot.askAgain = false;
      requestTimeline(id);
      return;
    }
    // The old timeline, and so the picture, is kept: a failure at 1000 sets reloadAt to 1060, and
    // at 1060 wake finds reloadAt due and requests again.
    slot.reloadAt = now() + kRetrySeconds;
    slot.nextEventAt = slot.reloadAt;
    setTimer(slot, *slot.reloadAt);
    return;
  }
  slot.timeline = std::move(answer).value();
  // receivedAt is the base for the policy's reload date and for the kMinimumReloadSeconds floor in
  // scheduleNext.
  slot.receivedAt = now();
  // newTimeline forces a draw even when the entry index is unchanged, because the index now refers
  // to a different timeline handle.
  showCurrentEntry(slot, /*newTimeline=*/true);
  scheduleNext(slot);
  if (slot.askAgain) {
    // A reload came while this timeline was on its way: it may predate what the app saved.
    slot.askAgain = false;
    requestTimeline(id);
  }
}

void WidgetScheduler::showCurrentEntry(Slot& slot, bool newTimeline) {
  if (!slot.timeline || slot.timeline->entryDates.empty()) return;  // the picture stays
  const auto timeline = datesOf(*slot.timeline);
  const DatedEntry* shown = widgets::entryAt(timeline, now());
  // The entry's position within entryDates, found by pointer difference, is the index the
  // extension draws from the timeline's handle.
  const auto index = static_cast<std::size_t>(shown - timeline.entries.data());
  // On a timer wake, a redraw happens only if the date has moved to another entry.
  if (!newTimeline && slot.shownEntry == index) return;
  slot.shownEntry = index;
  const std::uint64_t serial = ++slot.drawSerial;
  ++slot.entryDraws;
  const std::string id = slot.widget.id;
  std::weak_ptr<WidgetScheduler> weak = weak_from_this();
  client_->draw(id, slot.timeline->handle, index, appearanceFor(slot.widget),
                [weak, id, serial](foundation::Result<extensions::DrawnWidget> drawn) {
                  auto self = weak.lock();
                  if (!self) return;
                  auto found = self->slots_.find(id);
                  // A draw superseded by a later placeholder or entry request is dropped here.
                  if (found == self->slots_.end() || found->second.drawSerial != serial) return;
                  if (!drawn) {
                    // NotFound: a newer timeline replaced this one; its own entry follows.
                    if (drawn.error().kind != foundation::ErrorKind::NotFound) {
                      foundation::Console::print(describe(found->second.widget) +
                                                 ": not drawn: " + drawn.error().message);
                    }
                    return;
                  }
                  found->second.hasEntryPicture = true;
                  if (self->drawn_) self->drawn_(found->second.widget, *drawn, PictureKind::entry);
                });
}

void WidgetScheduler::scheduleNext(Slot& slot) {
  const double current = now();
  std::optional<double> nextEntry;
  // The earliest date strictly after now, whatever order the dates come in: with now 1000 and
  // dates 1400, 900, 1100, nextEntry is 1100.
  for (double date : slot.timeline->entryDates) {
    if (date > current && (!nextEntry || date < *nextEntry)) nextEntry = date;
  }
  slot.reloadAt = widgets::nextReloadDate(datesOf(*slot.timeline), slot.receivedAt);
  if (slot.reloadAt) {
    // Received at 1000 with a policy date of 900, reloadAt becomes max(900, 1300) = 1300.
    slot.reloadAt = std::max(*slot.reloadAt, slot.receivedAt + kMinimumReloadSeconds);
  }
  slot.nextEventAt = nextEntry;
  // With nextEntry 1100 and reloadAt 1300 the timer is set for 1100; with no entries ahead, for
  // 1300.
  if (slot.reloadAt && (!nextEntry || *slot.reloadAt < *nextEntry))
    slot.nextEventAt = slot.reloadAt;
  if (slot.nextEventAt) {
    setTimer(slot, *slot.nextEventAt);
  } else if (slot.timer) {
    slot.timer->invalidate();
    slot.timer.reset();
  }
}

void WidgetScheduler::wake(const std::string& id) {
  auto found = slots_.find(id);
  if (found == slots_.end()) return;
  Slot& slot = found->second;
  showCurrentEntry(slot, /*newTimeline=*/false);
  // The current entry is drawn first, so the screen is up to date while the new timeline is on its
  // way.
  if (slot.reloadAt && now() >= *slot.reloadAt) {
    // Cleared while the request is open; timelineArrived or its failure sets it again.
    slot.nextEventAt.reset();
    requestTimeline(id);
    return;
  }
  if (slot.timeline) scheduleNext(slot);
}

void WidgetScheduler::setTimer(Slot& slot, double at) {
  if (slot.timer) slot.timer->invalidate();
  std::weak_ptr<WidgetScheduler> weak = weak_from_this();
  const std::string id = slot.widget.id;
  // A date already past fires at once; replacing the earlier timer keeps one pending wake per
  // slot.
  slot.timer = foundation::Timer::scheduled(std::max(at - now(), 0.0), /*repeats=*/false,
                                            [weak, id](foundation::Timer&) {
                                              if (auto self = weak.lock()) self->wake(id);
                                            });
}

// An unknown id yields a default Status, with no timeline and zero counts.
WidgetScheduler::Status WidgetScheduler::status(const std::string& id) const {
  Status status;
  auto found = slots_.find(id);
  if (found == slots_.end()) return status;
  const Slot& slot = found->second;
  status.timeline = slot.timeline;
  status.shownEntry = slot.shownEntry;
  status.nextEventAt = slot.nextEventAt;
  status.reloadAt = slot.reloadAt;
  status.timelineRequests = slot.timelineRequests;
  status.entryDraws = slot.entryDraws;
  return status;
}

}  // namespace corvane::home
