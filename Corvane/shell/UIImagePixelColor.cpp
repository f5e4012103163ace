#include "Corvane/shell/UIImagePixelColor.h"

#include <map>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/json/Value.h"

namespace corvane::app {

void pixelColor(const std::shared_ptr<const ui::Image>& image, ui::Point point,
                std::function<void(std::optional<ui::Color>)> completion) {
  std::optional<ui::Color> color;
  if (image && image->bitmap() && ui::Rect{{0, 0}, image->size()}.contains(point)) {
    // One pixel is a few bytes: it is read here rather than on a worker. Image::pixelColor
    // refuses offsets whose 4 bytes reach past the data (other layouts, short buffers).
    color = image->pixelColor(static_cast<int>(point.x), static_cast<int>(point.y));
  }
  foundation::MainLoop::main().async([completion = std::move(completion), color] {
    if (completion) completion(color);
  });
}

namespace {

std::map<std::string, std::string, std::less<>> readReverseTable() {
  std::map<std::string, std::string, std::less<>> table;
  auto path = foundation::Bundle::main().pathForResource("reverse", "");
  if (!path) return table;
  auto text = foundation::DeviceDirectory::readFile(*path);
  if (!text) return table;
  const auto pairs = json::parse(*text);
  if (!pairs.isObject()) return table;
  for (const auto& key : pairs.keys()) {
    const auto value = pairs[key];
    if (!value.isString()) return {};  // not a table of text to text: maps nothing
    table.emplace(key, value.asText());
  }
  return table;
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string mapThroughReverseTable(std::string_view text) {
  const auto table = readReverseTable();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length =
        std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    std::string_view character = text.substr(i, length);
    // Four-byte characters are two UTF-16 units, neither of which is a key on its own.
    auto found = length < 4 ? table.find(character) : table.end();
    out += found != table.end() ? std::string_view(found->second) : character;
    i += length;
  }
  return out;
}

}  // namespace corvane::app
