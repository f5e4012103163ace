#pragma once

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widgets {

// Dates are seconds since 1970 on the main loop's clock.

// A timeline entry is any value with a `date`: the moment from which the host shows it.
template <class Entry>
concept TimelineEntry = requires(const Entry& entry) {
  { entry.date } -> std::convertible_to<double>;
};

// When the host asks the provider for the next timeline: once the last entry's date has come
// (atEnd), at a given date (after), or only when the app asks for a reload (never).
class TimelineReloadPolicy {
 public:
  enum class Kind { atEnd, after, never };

  static TimelineReloadPolicy atEnd() { return TimelineReloadPolicy(Kind::atEnd, 0); }
  static TimelineReloadPolicy after(double date) { return TimelineReloadPolicy(Kind::after, date); }
  static TimelineReloadPolicy never() { return TimelineReloadPolicy(Kind::never, 0); }

  Kind kind() const { return kind_; }
  // The date of an `after` policy.
  std::optional<double> date() const {
    return kind_ == Kind::after ? std::optional<double>(date_) : std::nullopt;
  }
  friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;

 private:
  TimelineReloadPolicy(Kind kind, double date) : kind_(kind), date_(date) {}
  Kind kind_;
  double date_;
};

template <TimelineEntry Entry>
struct Timeline {
  std::vector<Entry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// What a provider is told about the widget it serves.
struct TimelineProviderContext {
  WidgetFamily family = WidgetFamily::systemSmall;
  ui::Size displaySize;
  // True when the entry is for the widget gallery rather than a placed widget.
  bool isPreview = false;
  // The placed widget a timeline is asked for, the same for each of its timelines; empty when
  // the host names none.
  std::string placedWidget;
  // Set by the host that asks for a timeline: whether it has asked for a newer timeline of the
  // same placed widget since (or let the widget go), so that the answer to this one will not be
  // kept. A provider may then drop the work it does for it. Main thread.
  std::function<bool()> superseded;

  // False without a host that tells.
  bool isSuperseded() const { return superseded && superseded(); }
};

// The entry the host shows at `now`: the one with the latest date that has come, or the
// earliest when none has come yet; nullptr for an empty timeline. Entries need not be sorted.
template <TimelineEntry Entry>
const Entry* entryAt(const Timeline<Entry>& timeline, double now) {
  const Entry* shown = nullptr;
  for (const Entry& entry : timeline.entries) {
    const double date = entry.date;
    if (date <= now) {
      if (!shown || shown->date > now || date >= shown->date) shown = &entry;
    } else if (!shown || (shown->date > now && date < shown->date)) {
      shown = &entry;
    }
  }
  return shown;
}

// When the host should ask for the next timeline, given when this one arrived: the policy's
// date, the last entry's date for atEnd (the arrival for an empty timeline), nullopt for never.
template <TimelineEntry Entry>
std::optional<double> nextReloadDate(const Timeline<Entry>& timeline, double receivedAt) {
  switch (timeline.policy.kind()) {
    case TimelineReloadPolicy::Kind::after:
      return timeline.policy.date();
    case TimelineReloadPolicy::Kind::never:
      return std::nullopt;
    case TimelineReloadPolicy::Kind::atEnd:
      break;
  }
  if (timeline.entries.empty()) return receivedAt;
  double last = timeline.entries.front().date;
  for (const Entry& entry : timeline.entries) last = std::max<double>(last, entry.date);
  return last;
}

}  // namespace corvane::widgets
