#include "home/PlacedWidgetStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/extensions/ExtensionMessage.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/system/SystemFiles.h"

namespace corvane::home {

namespace {

// What every host writes: "pages", an object of lists. Anything else was not written by a
// host, and writing over it would lose it without a copy.
std::string shapeProblem(const json::Value& file) {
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
  // Full pages of configured widgets fit well within these; a configuration is an archived
  // choice of a few hundred bytes.
  constexpr foundation::JsonLimits kLimits{
      .maxBytes = 1024 * 1024, .maxTextBytes = 4096, .maxDepth = 8, .maxListItems = 64};
  PlacedWidgetStore store;
  const auto file = system::readSystemFile(kFileName, kLimits, shapeProblem);
  if (!file) return store;
  const json::Value pages = (*file)["pages"];
  auto names = pages.keys();
  if (names.size() > kMaxPages) {
    foundation::Console::print("System/" + std::string(kFileName) + ": " +
                               std::to_string(names.size()) + " pages; the first " +
                               std::to_string(kMaxPages) + " are kept");
    names.resize(kMaxPages);
  }
  for (const std::string& page : names) {
    const json::Value list = pages[page];
    auto& placed = store.pages_[page];
    for (const auto& item : list.asArray()) {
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
      if (widget.id.empty() || widget.kind.empty() || !family || store.find(widget.id)) continue;
      widget.family = *family;
      placed.push_back(std::move(widget));
    }
  }
  return store;
}

bool PlacedWidgetStore::hasPage(std::string_view page) const {
  return pages_.find(page) != pages_.end();
}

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

std::string PlacedWidgetStore::nextId() const {
  // Ids are decimal counters; the next is one past the largest in any page.
  unsigned long largest = 0;
  for (const auto& [page, list] : pages_) {
    for (const auto& widget : list) {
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

void PlacedWidgetStore::placeFirstWidgets(std::string_view page, std::string_view extension,
                                          const extensions::WidgetBundleDescription& bundle,
                                          const std::vector<widgets::WidgetFamily>& families) {
  std::vector<std::pair<std::string, widgets::WidgetFamily>> chosen;
  for (const auto& widget : bundle.widgets) {
    for (auto family : widget.supportedFamilies) {
      if (std::find(families.begin(), families.end(), family) == families.end()) continue;
      chosen.emplace_back(widget.kind, family);
    }
  }
  placeWidgets(page, extension, chosen);
}

void PlacedWidgetStore::placeWidgets(
    std::string_view page, std::string_view extension,
    const std::vector<std::pair<std::string, widgets::WidgetFamily>>& widgets) {
  pages_[std::string(page)].clear();
  for (const auto& [kind, family] : widgets) {
    PlacedWidget placed;
    placed.id = nextId();
    placed.extension = std::string(extension);
    placed.kind = kind;
    placed.family = family;
    pages_[std::string(page)].push_back(std::move(placed));
  }
}

bool PlacedWidgetStore::setConfiguration(std::string_view id, std::string configuration) {
  for (auto& [page, list] : pages_) {
    for (auto& widget : list) {
      if (widget.id == id) {
        widget.configuration = std::move(configuration);
        return true;
      }
    }
  }
  return false;
}

foundation::Status PlacedWidgetStore::save() const {
  nlohmann::ordered_json pages = nlohmann::ordered_json::object();
  for (const auto& [page, list] : pages_) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& widget : list) {
      items.push_back({{"id", widget.id},
                       {"extension", widget.extension},
                       {"kind", widget.kind},
                       {"family", familyName(widget.family)},
                       {"configuration", widget.configuration}});
    }
    pages[page] = std::move(items);
  }
  nlohmann::ordered_json file = {{"pages", std::move(pages)}};
  return foundation::DeviceDirectory::writeFileAtomically(path(), file.dump(2) + "\n");
}

}  // namespace corvane::home
