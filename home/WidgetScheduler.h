#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/PlacedWidgetStore.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::home {

// Runs the timelines of placed widgets, as the phone's widget host does: asks the extension
// for each widget's timeline, shows the entry whose date has come (the placeholder until the
// first one), draws the next entry when its date comes, asks again at the policy's date (for
// "at end", the last entry's) and whenever the app asks for a reload.
//
// A widget is never asked for a new timeline more often than once in kMinimumReloadSeconds by
// its policy (an "after" date in the past would otherwise be asked for at once, forever); the
// app's reload requests are followed at once. A reload asked for while a timeline is on its
// way asks again when it arrives, so the newest data always wins. A failed request, or one
// unanswered after kAnswerSeconds (its late answer is dropped), keeps the picture shown and
// tries again after kRetrySeconds.
//
// Pictures go to `drawn` with the widget they belong to. Times are the main loop's clock.
// Main thread.
class WidgetScheduler : public std::enable_shared_from_this<WidgetScheduler> {
 public:
  static constexpr double kMinimumReloadSeconds = 300;
  static constexpr double kRetrySeconds = 60;
  static constexpr double kAnswerSeconds = 60;

  enum class PictureKind { placeholder, entry };
  using Drawn =
      std::function<void(const PlacedWidget&, const extensions::DrawnWidget&, PictureKind)>;

  struct Options {
    double scale = 1;
    widgets::WidgetRenderingMode renderingMode = widgets::WidgetRenderingMode::fullColor;
    bool showsContainerBackground = true;
  };

  static std::shared_ptr<WidgetScheduler> make(
      std::shared_ptr<extensions::WidgetExtensionClient> client, Options options, Drawn drawn);
  ~WidgetScheduler();

  // Runs these widgets from now on: those already run keep their timelines (a changed
  // configuration asks anew), new ones start with their placeholder and a timeline request,
  // and the extension may forget the ones that went.
  void setWidgets(const std::vector<PlacedWidget>& widgets);
  // Asks every widget for a new timeline (the app's reload request).
  void reloadAll();
  // Asks one widget for a new timeline (its configuration changed).
  void reload(const std::string& id);

  // What the scheduler knows of one widget (tests).
  struct Status {
    std::optional<extensions::RemoteTimeline> timeline;
    std::optional<std::size_t> shownEntry;
    std::optional<double> nextEventAt;  // the next entry's date or the reload date
    std::optional<double> reloadAt;
    int timelineRequests = 0;
    int entryDraws = 0;
  };
  Status status(const std::string& id) const;

 private:
  struct Slot {
    PlacedWidget widget;
    std::optional<extensions::RemoteTimeline> timeline;
    double receivedAt = 0;
    std::optional<std::size_t> shownEntry;
    std::optional<double> nextEventAt;
    std::optional<double> reloadAt;
    bool requesting = false;
    std::uint64_t requestSerial = 0;  // the timeline request whose answer counts
    std::shared_ptr<foundation::Timer> answerTimer;
    bool askAgain = false;
    bool hasEntryPicture = false;
    std::uint64_t drawSerial = 0;
    std::shared_ptr<foundation::Timer> timer;
    int timelineRequests = 0;
    int entryDraws = 0;
  };

  WidgetScheduler(std::shared_ptr<extensions::WidgetExtensionClient> client, Options options,
                  Drawn drawn)
      : client_(std::move(client)), options_(options), drawn_(std::move(drawn)) {}
  extensions::WidgetAppearance appearanceFor(const PlacedWidget& widget) const;
  void start(Slot& slot);
  void requestTimeline(const std::string& id);
  void timelineArrived(const std::string& id, std::uint64_t serial,
                       foundation::Result<extensions::RemoteTimeline> answer);
  void showCurrentEntry(Slot& slot, bool newTimeline);
  void scheduleNext(Slot& slot);
  void wake(const std::string& id);
  void setTimer(Slot& slot, double at);

  std::shared_ptr<extensions::WidgetExtensionClient> client_;
  Options options_;
  Drawn drawn_;
  std::map<std::string, Slot> slots_;
};

}  // namespace corvane::home
