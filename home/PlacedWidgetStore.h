#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Result.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/json/Value.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::home {

// A widget the user has placed: which extension and kind, in which family, configured how
// (the configuration intent as archived text, "" until someone configures it). `id` names it
// for as long as it stays placed. A value type.
struct PlacedWidget {
  std::string id;
  std::string extension;  // the extension's bundle identifier
  std::string kind;
  widgets::WidgetFamily family = widgets::WidgetFamily::systemSmall;
  std::string configuration;

  friend bool operator==(const PlacedWidget&, const PlacedWidget&) = default;
};

// The placed widgets of every page of the host, kept in System/placed-widgets.json of the
// device directory:
//
//   {"pages": {"home": [{"id": "1", "extension": "...", "kind": "CorvaneHomeWidget",
//                        "family": "systemSmall", "configuration": ""}, ...]}}
//
// A page that the file does not list has never been set up: the host places its first
// widgets there (`placeFirstWidgets`). Entries that do not read (no kind, an unknown family)
// are skipped. Main thread.
//
// Several hosts (one per page, and a page may be open twice) share the file, so every change
// is made to the file itself: read, changed and replaced in one step under the System/
// folder's lock (system::updateSystemFile), after which the store holds what the file holds.
// A host therefore keeps the widgets the others placed or configured meanwhile, and a page
// two hosts place at once is placed once, with the ids of whichever came first.
//
// The file is read within bounds (System/ files: see system::readSystemFile): one that is
// refused, or is not of the shape above ("pages" an object of lists), is moved aside, and the
// store starts with no pages. The bounds take any configuration the widget's reader takes; a
// change that would pass them anyway is refused (Refused, one line's reason) and neither the
// file nor the store changes. Of what it holds, the first kMaxPages pages and of each the
// first kMaxWidgetsPerPage widgets count (a line says so).
class PlacedWidgetStore {
 public:
  static constexpr std::string_view kFileName = "placed-widgets.json";
  // A page holds what the phone's grid holds: four columns of six small widgets.
  static constexpr std::size_t kMaxWidgetsPerPage = 24;
  static constexpr std::size_t kMaxPages = 8;

  // Reads the file; a missing or unreadable file is a store with no pages.
  static PlacedWidgetStore load();

  bool hasPage(std::string_view page) const;
  const std::vector<PlacedWidget>& widgets(std::string_view page) const;
  // The placed widget with `id` on any page, or nullptr.
  const PlacedWidget* find(std::string_view id) const;

  // Places one of each offered widget of `bundle` in each of its families that `families`
  // allows, in bundle order, as the page's widgets (see placeWidgets).
  foundation::Status placeFirstWidgets(std::string_view page, std::string_view extension,
                                       const extensions::WidgetBundleDescription& bundle,
                                       const std::vector<widgets::WidgetFamily>& families);
  // Places `widgets` (kind and family each) as the page's widgets, in order, with fresh ids
  // (one past the largest of any page), unless the file lists the page already: then its
  // widgets are kept. On an error the file is left as it was, and the store still holds the
  // page (so the page shows its widgets this time).
  foundation::Status placeWidgets(
      std::string_view page, std::string_view extension,
      const std::vector<std::pair<std::string, widgets::WidgetFamily>>& widgets);
  // Replaces a placed widget's configuration (widget editing); NotFound for an id the file
  // does not hold.
  foundation::Status setConfiguration(std::string_view id, std::string configuration);

  static std::filesystem::path path();

 private:
  using Pages = std::map<std::string, std::vector<PlacedWidget>, std::less<>>;

  static Pages read(const json::Value& file);
  static std::string render(const Pages& pages);
  static std::string nextId(const Pages& pages);
  // Applies `change` to the file's pages under the lock and writes them when it answers true
  // (false: nothing changed; an error: nothing is written), and keeps them here.
  foundation::Status update(const std::function<foundation::Result<bool>(Pages& pages)>& change);

  Pages pages_;
};

}  // namespace corvane::home
