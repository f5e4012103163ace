/*
 * Keeps each page's placed widgets in memory and in one JSON system file shaped {"pages": {page:
 * [widget…]}}. `load` reads the file under size limits and a shape check, and `read` keeps only
 * valid entries with unique ids, up to the page and widget caps. Every change goes through
 * `update`, which re-reads the file, applies the change to those fresh pages, writes them back
 * with `render`, and only then adopts them. As a result, widgets another host wrote since `load`
 * are kept rather than overwritten.
 */
#include "home/PlacedWidgetStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/extensions/ExtensionMessage.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/intents/KeyedCoding.h"
#include "platform/system/SystemFiles.h"

namespace corvane::home {

namespace {

// A configuration is an archived choice, stored as one text: any archive its reader takes
// (a place's name of 4 KB, twice) fits, with each of its quotes escaped, and so do full pages
// of widgets configured so. A change past these is refused, never written.
constexpr std::size_t kMaxConfigurationBytes =
    2 * intents::KeyedUnarchiver::kArchiveLimits.maxBytes;
constexpr foundation::JsonLimits kLimits{.maxBytes = 4 * 1024 * 1024,
                                         .maxTextBytes = kMaxConfigurationBytes,
                                         .maxDepth = 8,
                                         .maxListItems = 64};

// What every host writes: "pages", an object of lists. Anything else was not written by a
// host, and writing over it would lose it without a copy.
std::string shapeProblem(const json::Value& file) {
  // An empty result means the shape is acceptable. Only the page lists are checked here; malformed
  // items inside them are skipped later by `read`.
  const json::Value pages = file["pages"];
  if (!pages.isObject()) return "\"pages\" is not an object of pages";
  for (const std::string& page : pages.keys()) {
    if (!pages[page].isArray()) return "page " + page + " is not a list of widgets";
  }
  return "";
}

}  // namespace

std::filesystem::path PlacedWidgetStore::path() {
  return foundation::DeviceDirectory::systemDir() / std::string(kFileName);
}

PlacedWidgetStore PlacedWidgetStore::load() {
  PlacedWidgetStore store;
  // When `readSystemFile` yields nothing, the store starts with no pages.
  if (const auto file = system::readSystemFile(kFileName, kLimits, shapeProblem)) {
    store.pages_ = read(*file);
  }
  return store;
}

PlacedWidgetStore::Pages PlacedWidgetStore::read(const json::Value& file) {
  Pages pages;
  const json::Value listed = file["pages"];
  auto names = listed.keys();
  // Pages beyond kMaxPages, in the order `keys()` lists them, are dropped with a console note.
  if (names.size() > kMaxPages) {
    foundation::Console::print("System/" + std::string(kFileName) + ": " +
                               std::to_string(names.size()) + " pages; the first " +
                               std::to_string(kMaxPages) + " are kept");
    names.resize(kMaxPages);
  }
  // Looks only at the pages built so far, so when an id repeats, the first occurrence is kept and
  // later ones are skipped.
  auto placedAnywhere = [&pages](const std::string& id) {
    return std::any_of(pages.begin(), pages.end(), [&id](const auto& page) {
      return std::any_of(page.second.begin(), page.second.end(),
                         [&id](const PlacedWidget& widget) { return widget.id == id; });
    });
  };
  for (const std::string& page : names) {
    auto& placed = pages[page];
    for (const auto& item : listed[page].asArray()) {
      // The cap counts widgets kept, not items listed, so skipped items do not use up slots.
      if (placed.size() == kMaxWidgetsPerPage) {
        foundation::Console::print("System/" + std::string(kFileName) + ": page " + page +
                                   " lists more than " + std::to_string(kMaxWidgetsPerPage) +
                                   " widgets; the first are kept");
        break;
      }
      if (!item.isObject()) continue;
      PlacedWidget widget;
      widget.id = extensions::textAt(item, "id");
      widget.extension = extensions::textAt(item, "extension");
      widget.kind = extensions::textAt(item, "kind");
      widget.configuration = extensions::textAt(item, "configuration");
      auto family = widgets::widgetFamilyNamed(extensions::textAt(item, "family"));
      // An item is dropped silently when its id or kind is missing, its family name is unknown, or
      // its id repeats. Its extension and configuration may be empty.
      if (widget.id.empty() || widget.kind.empty() || !family || placedAnywhere(widget.id)) {
        continue;
      }
      widget.family = *family;
      placed.push_back(std::move(widget));
    }
  }
  return pages;
}

bool PlacedWidgetStore::hasPage(std::string_view page) const {
  return pages_.find(page) != pages_.end();
}

// An unknown page yields a shared static empty list, so the returned reference is always valid. A
// reference into `pages_` lasts only until the next successful `update` replaces it.
const std::vector<PlacedWidget>& PlacedWidgetStore::widgets(std::string_view page) const {
  static const std::vector<PlacedWidget> kNone;
  auto found = pages_.find(page);
  return found == pages_.end() ? kNone : found->second;
}

const PlacedWidget* PlacedWidgetStore::find(std::string_view id) const {
  for (const auto& [page, list] : pages_) {
    for (const auto& widget : list) {
      if (widget.id == id) return &widget;
    }
  }
  return nullptr;
}

std::string PlacedWidgetStore::nextId(const Pages& pages) {
  // Ids are decimal counters; the next is one past the largest in any page.
  unsigned long largest = 0;
  for (const auto& [page, list] : pages) {
    for (const auto& widget : list) {
      // Only all-digit ids shorter than 10 characters count, so `stoul` never throws. For example,
      // ids "3", "7" and "x1" give "8".
      if (!widget.id.empty() &&
          std::all_of(widget.id.begin(), widget.id.end(),
                      [](char c) { return c >= '0' && c <= '9'; }) &&
          widget.id.size() < 10) {
        largest = std::max(largest, std::stoul(widget.id));
      }
    }
  }
  return std::to_string(largest + 1);
}

foundation::Status PlacedWidgetStore::placeFirstWidgets(
    std::string_view page, std::string_view extension,
    const extensions::WidgetBundleDescription& bundle,
    const std::vector<widgets::WidgetFamily>& families) {
  // Produces one entry per (kind, family) pair the bundle supports and `families` allows, in
  // bundle order. If nothing matches, an empty page is still placed.
  std::vector<std::pair<std::string, widgets::WidgetFamily>> chosen;
  for (const auto& widget : bundle.widgets) {
    for (auto family : widget.supportedFamilies) {
      if (std::find(families.begin(), families.end(), family) == families.end()) continue;
      chosen.emplace_back(widget.kind, family);
    }
  }
  return placeWidgets(page, extension, chosen);
}

foundation::Status PlacedWidgetStore::placeWidgets(
    std::string_view page, std::string_view extension,
    const std::vector<std::pair<std::string, widgets::WidgetFamily>>& widgets) {
  return update([&](Pages& pages) -> foundation::Result<bool> {
    // Another host placed the page since this one read the file: its ids stand.
    if (pages.find(page) != pages.end()) return false;
    auto& placed = pages[std::string(page)];
    for (const auto& [kind, family] : widgets) {
      PlacedWidget widget;
      // Called after each push, so widgets placed in one call get consecutive ids.
      widget.id = nextId(pages);
      widget.extension = std::string(extension);
      widget.kind = kind;
      widget.family = family;
      placed.push_back(std::move(widget));
    }
    return true;
  });
}

foundation::Status PlacedWidgetStore::setConfiguration(std::string_view id,
                                                       std::string configuration) {
  return update([&](Pages& pages) -> foundation::Result<bool> {
    for (auto& [page, list] : pages) {
      for (auto& widget : list) {
        if (widget.id != id) continue;
        widget.configuration = configuration;
        return true;
      }
    }
    // This error reaches the caller through `outcome`; nothing is written and `pages_` is
    // unchanged.
    return foundation::makeError(foundation::ErrorKind::NotFound, "no such placed widget");
  });
}

foundation::Status PlacedWidgetStore::update(
    const std::function<foundation::Result<bool>(Pages& pages)>& change) {
  foundation::Status outcome = foundation::ok();
  std::optional<Pages> changed;
  auto written =
      system::updateSystemFile(kFileName, kLimits, shapeProblem,
                               [&](std::optional<json::Value> file) -> std::optional<std::string> {
                                 // A missing file counts as having no pages.
                                 Pages pages = file ? read(*file) : Pages{};
                                 auto result = change(pages);
                                 if (!result) {
                                   outcome = result.error();
                                   return std::nullopt;
                                 }
                                 changed = std::move(pages);
                                 // `changed` is set even when nothing is written, so the store
                                 // picks up other hosts' edits.
                                 if (!*result) return std::nullopt;
                                 return render(*changed);
                               });
  if (!outcome) return outcome;
  // A change the file's reader would refuse is not made, here either: the file and the store
  // stay as they were.
  if (!written && written.error().kind == foundation::ErrorKind::Refused) return written;
  // When the callback ran, its pages are adopted even if the write that followed failed.
  if (changed) {
    pages_ = std::move(*changed);
  } else if (!written) {
    // Without the file (say, a folder this user cannot write), the change still holds for
    // this run.
    if (auto result = change(pages_); !result) return result.error();
  }
  // Returns the write's own status, so a caller sees a failed write even though the change still
  // holds in memory.
  return written;
}

// `ordered_json` keeps insertion order, so pages appear in the order the `Pages` map iterates and
// each widget's fields in a fixed order. The output is indented by 2 and ends with a newline.
std::string PlacedWidgetStore::render(const Pages& pages) {
  nlohmann::ordered_json listed = nlohmann::ordered_json::object();
  for (const auto& [page, list] : pages) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& widget : list) {
      items.push_back({{"id", widget.id},
                       {"extension", widget.extension},
                       {"kind", widget.kind},
                       {"family", familyName(widget.family)},
                       {"configuration", widget.configuration}});
    }
    listed[page] = std::move(items);
  }
  nlohmann::ordered_json file = {{"pages", std::move(listed)}};
  return file.dump(2) + "\n";
}

}  // namespace corvane::home
