/*
 * Shows the live activity of the watched attribute types. A LiveActivityWatcher reports each
 * change, and show asks the widget extension client for three presentations of the new content
 * state. Every request carries the serial taken when it was made, and a result is kept only if
 * that serial is still current. Accepted pictures go to the lock screen controller, if it still
 * exists, and to the snapshots.
 */
#include "home/LiveActivityPresenter.h"

#include "platform/foundation/Console.h"

namespace corvane::home {

std::shared_ptr<LiveActivityPresenter> LiveActivityPresenter::make(
    std::shared_ptr<extensions::WidgetExtensionClient> client,
    std::weak_ptr<LockScreenViewController> screen, std::shared_ptr<HostSnapshots> snapshots,
    double scale) {
  // The constructor is private, so make_shared cannot reach it. Creating it through new inside
  // make also ensures weak_from_this works later.
  return std::shared_ptr<LiveActivityPresenter>(
      new LiveActivityPresenter(std::move(client), std::move(screen), std::move(snapshots), scale));
}

void LiveActivityPresenter::start(std::vector<std::string> types) {
  // The watcher's callback holds only a weak reference. The presenter owns the watcher, so a
  // strong one would keep both alive forever.
  std::weak_ptr<LiveActivityPresenter> weak = weak_from_this();
  watcher_ = std::make_unique<LiveActivityWatcher>(
      std::move(types), [weak](const std::optional<system::LiveActivity>& activity) {
        if (auto self = weak.lock()) self->show(activity);
      });
  // Polls straight away, so an activity already running is drawn without waiting half a second.
  watcher_->poll();
}

void LiveActivityPresenter::show(const std::optional<system::LiveActivity>& activity) {
  // The serial goes up even when the activity ended, so pictures still being drawn for it are
  // dropped.
  const std::uint64_t serial = ++serial_;
  if (!activity) {
    if (auto screen = screen_.lock()) screen->clearActivity();
    return;
  }
  // If the content state cannot be rendered, "{}" is sent so the extension still receives an
  // object.
  const std::string state = activity->contentState.renderCompact().valueOr(std::string("{}"));
  extensions::WidgetAppearance appearance;
  appearance.scale = scale_;
  std::weak_ptr<LiveActivityPresenter> weak = weak_from_this();
  // All three requests share one serial. Each result is checked on its own, so they may arrive in
  // any order.
  for (auto presentation :
       {widgets::ActivityPresentation::lockScreen, widgets::ActivityPresentation::compact,
        widgets::ActivityPresentation::expanded}) {
    client_->activity(
        activity->attributesType, state, presentation, appearance,
        [weak, serial, presentation](foundation::Result<extensions::DrawnWidget> picture) {
          auto self = weak.lock();
          // A newer state was asked for meanwhile: its pictures win.
          if (!self || serial != self->serial_) return;
          if (!picture) {
            foundation::Console::print("corvane-home: the live activity was not drawn: " +
                                       picture.error().message);
            return;
          }
          self->drawn(presentation, *picture);
        });
  }
}

void LiveActivityPresenter::drawn(widgets::ActivityPresentation presentation,
                                  const extensions::DrawnWidget& picture) {
  // The snapshot is recorded even when the screen is gone.
  if (auto screen = screen_.lock()) screen->showActivity(presentation, picture);
  snapshots_->activityShown(presentation, picture);
}

}  // namespace corvane::home
