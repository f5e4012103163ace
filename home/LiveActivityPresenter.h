#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/HostSnapshots.h"
#include "home/LiveActivityWatcher.h"
#include "home/LockScreenViewController.h"
#include "platform/extensions/WidgetExtensionClient.h"

namespace corvane::home {

// The live activity on the lock screen: follows the app's activity (LiveActivityWatcher), has
// the widget extension draw each new content state in its three presentations (the lock
// screen's card, the island's compact and expanded strips) and shows them on `screen`; when
// the activity ends they go. Pictures of a state that a newer one replaced while they were
// drawn are dropped. Each picture shown goes to the snapshots. Main thread.
class LiveActivityPresenter : public std::enable_shared_from_this<LiveActivityPresenter> {
 public:
  static std::shared_ptr<LiveActivityPresenter> make(
      std::shared_ptr<extensions::WidgetExtensionClient> client,
      std::weak_ptr<LockScreenViewController> screen, std::shared_ptr<HostSnapshots> snapshots,
      double scale);

  // Follows the activities whose attributes type is one of `types` (those the extension
  // draws), reading the system's store at once.
  void start(std::vector<std::string> types);
  void stop() { watcher_.reset(); }

  // Draws `activity` (its current content state), or takes the shown one away for nullopt.
  void show(const std::optional<system::LiveActivity>& activity);

 private:
  LiveActivityPresenter(std::shared_ptr<extensions::WidgetExtensionClient> client,
                        std::weak_ptr<LockScreenViewController> screen,
                        std::shared_ptr<HostSnapshots> snapshots, double scale)
      : client_(std::move(client)),
        screen_(std::move(screen)),
        snapshots_(std::move(snapshots)),
        scale_(scale) {}
  void drawn(widgets::ActivityPresentation presentation, const extensions::DrawnWidget& picture);

  std::shared_ptr<extensions::WidgetExtensionClient> client_;
  std::weak_ptr<LockScreenViewController> screen_;
  std::shared_ptr<HostSnapshots> snapshots_;
  double scale_;
  std::unique_ptr<LiveActivityWatcher> watcher_;
  std::uint64_t serial_ = 0;  // the activity state whose pictures count
};

}  // namespace corvane::home
