#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "home/PlacedWidgetStore.h"
#include "home/WidgetScheduler.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/ui/View.h"
#include "platform/widgets/LiveActivity.h"

namespace corvane::home {

// The host's record of what it shows: one console line for each picture, saying what it
// shows, and with a snapshot directory the picture itself as a PNG there:
//
//   widget-<id>-<kind>-<family>.png   a placed widget's picture as the extension drew it
//   activity-<presentation>.png       a presentation of the live activity
//   edit-widget-<id>.png              the sheet of places a long press on widget <id> shows
//   today-<mode>.png                  the notification centre's page with the Today widget
//
// Beside each widget and activity picture, "<picture>.layout.json" lists the texts the
// extension drew in it with their frames in points (DrawingLog::layoutJson).
//
// Names from an extension are made safe for a file name. A picture that cannot be written
// costs one line. Main thread.
class HostSnapshots {
 public:
  HostSnapshots(std::optional<std::filesystem::path> directory, double scale)
      : directory_(std::move(directory)), scale_(scale) {}

  // Whether pictures are kept (there is a snapshot directory).
  bool keepsPictures() const { return directory_.has_value(); }

  void widgetShown(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                   WidgetScheduler::PictureKind kind);
  void activityShown(widgets::ActivityPresentation presentation,
                     const extensions::DrawnWidget& picture);
  // `sheet` is drawn as it is now; its line gives the texts drawn, in drawing order.
  void sheetShown(const std::string& widgetId, ui::View& sheet);
  // The line is written only when the widget's texts changed since the last one (it is drawn
  // again every few seconds); the picture is `page` drawn as it is now.
  void todayShown(const std::string& mode, const extensions::DrawnWidget& picture, ui::View& page);

  // "a | b | c" (`separator` between the parts).
  static std::string joined(const std::vector<std::string>& parts, const char* separator);
  // `text` with every character other than letters, digits, '-' and '_' as '_'.
  static std::string fileNamePart(std::string_view text);

 private:
  // The file `name` in the snapshot directory (made first), or nullopt without one.
  std::optional<std::filesystem::path> file(const std::string& name) const;
  void writePicture(const extensions::DrawnWidget& picture, const std::string& name) const;
  void drawView(ui::View& view, const std::string& name) const;

  std::optional<std::filesystem::path> directory_;
  double scale_;
  std::string todayShown_;  // the Today widget's texts last logged
};

}  // namespace corvane::home
