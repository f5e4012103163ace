#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/widgets/LiveActivity.h"
#include "platform/widgets/TimelineProvider.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetConfiguration.h"

namespace corvane::widgets {

// How a widget's configuration crosses between processes: the host keeps a placed widget's
// configuration as opaque archived text (empty for a widget nobody has configured) and the
// extension turns it back into its intent. An intent type specialises this with
//   static std::string archive(const Intent&);
//   static Intent unarchive(std::string_view archived);  // "" or damaged text: a fresh intent
template <class Intent>
struct IntentCoding;

// One entry of a timeline as the host sees it: the moment it is shown from and the view built
// from it. The view is built once, in the extension's process; the environment (family,
// rendering mode, container background, locale, OS version) is applied when it is drawn.
struct AnyEntry {
  double date = 0;
  View view{};
};

struct AnyTimeline {
  std::vector<AnyEntry> entries;
  TimelineReloadPolicy policy = TimelineReloadPolicy::atEnd();
};

// A widget of a bundle with its entry and intent types erased, so that a host can describe,
// ask and draw every widget of every bundle alike. Main thread.
class AnyWidget {
 public:
  virtual ~AnyWidget() = default;
  virtual const WidgetConfigurationDescription& info() const = 0;
  virtual AnyEntry placeholder(const TimelineProviderContext& context) const = 0;
  // Ask the provider; `receive` runs on a later main-loop turn, at most once.
  virtual void snapshot(std::string_view configuration, const TimelineProviderContext& context,
                        std::function<void(AnyEntry)> receive) const = 0;
  virtual void timeline(std::string_view configuration, const TimelineProviderContext& context,
                        std::function<void(AnyTimeline)> receive) const = 0;
};

// A live-activity widget with its attributes' type erased: the host hands it the content
// state as the JSON text the app stored, and draws what comes back. Main thread.
class AnyActivityWidget {
 public:
  virtual ~AnyActivityWidget() = default;
  // The attributes' type name, by which the host matches an activity to its widget.
  virtual const std::string& attributesType() const = 0;
  // nullopt when the state does not decode.
  virtual std::optional<View> lockScreenView(std::string_view contentStateJSON) const = 0;
  virtual std::optional<DynamicIsland> dynamicIsland(std::string_view contentStateJSON) const = 0;
};

// What a widget bundle's body holds: the widgets it offers, in order (duplicated kinds are
// allowed), and its live-activity widgets.
struct WidgetBundleBody {
  std::vector<std::shared_ptr<const AnyWidget>> widgets;
  std::vector<std::shared_ptr<const AnyActivityWidget>> activities;
};

// A widget extension's entry: the system asks it for its body each time it needs the list
// (the answer may differ by OS version, see OSVersion). Main thread.
class WidgetBundle {
 public:
  virtual ~WidgetBundle() = default;
  virtual WidgetBundleBody body() const = 0;
};

namespace detail {

template <TimelineEntry Entry, class Intent>
class ErasedIntentWidget final : public AnyWidget {
 public:
  explicit ErasedIntentWidget(IntentConfiguration<Entry, Intent> configuration)
      : configuration_(std::move(configuration)) {}

  const WidgetConfigurationDescription& info() const override { return configuration_.info(); }

  AnyEntry placeholder(const TimelineProviderContext& context) const override {
    return erase(configuration_.provider().placeholder(context));
  }

  void snapshot(std::string_view configuration, const TimelineProviderContext& context,
                std::function<void(AnyEntry)> receive) const override {
    auto self = configuration_;
    requestSnapshot<Entry, Intent>(configuration_.provider(),
                                   IntentCoding<Intent>::unarchive(configuration), context,
                                   [self, receive = std::move(receive)](Entry entry) {
                                     if (receive)
                                       receive(AnyEntry{entry.date, self.content(entry)});
                                   });
  }

  void timeline(std::string_view configuration, const TimelineProviderContext& context,
                std::function<void(AnyTimeline)> receive) const override {
    auto self = configuration_;
    requestTimeline<Entry, Intent>(
        configuration_.provider(), IntentCoding<Intent>::unarchive(configuration), context,
        [self, receive = std::move(receive)](Timeline<Entry> timeline) {
          AnyTimeline erased;
          erased.policy = timeline.policy;
          for (const Entry& entry : timeline.entries) {
            erased.entries.push_back(AnyEntry{entry.date, self.content(entry)});
          }
          if (receive) receive(std::move(erased));
        });
  }

 private:
  AnyEntry erase(const Entry& entry) const {
    return AnyEntry{entry.date, configuration_.content(entry)};
  }
  IntentConfiguration<Entry, Intent> configuration_;
};

// A live-activity widget whose attributes' content state decodes from the app's JSON text
// (`Attributes::ContentState::decodeText`, a Result) and whose attributes hold nothing the
// views read (default-made).
template <class Attributes>
class ErasedActivityWidget final : public AnyActivityWidget {
 public:
  explicit ErasedActivityWidget(ActivityConfiguration<Attributes> configuration)
      : configuration_(std::move(configuration)) {}

  const std::string& attributesType() const override { return configuration_.attributesType(); }

  std::optional<View> lockScreenView(std::string_view contentStateJSON) const override {
    auto context = contextOf(contentStateJSON);
    if (!context) return std::nullopt;
    return configuration_.lockScreenView(*context);
  }
  std::optional<DynamicIsland> dynamicIsland(std::string_view contentStateJSON) const override {
    auto context = contextOf(contentStateJSON);
    if (!context) return std::nullopt;
    return configuration_.dynamicIsland(*context);
  }

 private:
  using Context = typename ActivityConfiguration<Attributes>::Context;
  static std::optional<Context> contextOf(std::string_view json) {
    auto state = Attributes::ContentState::decodeText(json);
    if (!state.ok()) return std::nullopt;
    return Context{std::move(state).value(), Attributes{}};
  }
  ActivityConfiguration<Attributes> configuration_;
};

}  // namespace detail

// The host's handle on an intent-configured widget.
template <TimelineEntry Entry, class Intent>
std::shared_ptr<const AnyWidget> eraseWidget(IntentConfiguration<Entry, Intent> configuration) {
  return std::make_shared<detail::ErasedIntentWidget<Entry, Intent>>(std::move(configuration));
}

// The host's handle on a live-activity widget.
template <class Attributes>
std::shared_ptr<const AnyActivityWidget> eraseActivityWidget(
    ActivityConfiguration<Attributes> configuration) {
  return std::make_shared<detail::ErasedActivityWidget<Attributes>>(std::move(configuration));
}

}  // namespace corvane::widgets
