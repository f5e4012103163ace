/*
 * Implements the readers of SceneValue: each checks the shape of its JSON, converts it using the
 * theme, the metrics or the bundle, and otherwise throws SceneError through fail with a message
 * built from what_. Compound readers make child SceneValues, through item or the constructor, that
 * carry the same theme, metrics and repeat number, so an inner failure names the part that is
 * wrong. Two constant tables map the file's names to ContentMode and TextAlignment, and a generic
 * linear lookup searches them.
 */
#include "platform/ui/SceneValue.h"

#include <array>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/SceneTheme.h"

namespace corvane::ui {
namespace {

// Scans the table in order and returns the first matching key's value, or nullopt for an unknown
// name.
template <class Enum, std::size_t N>
std::optional<Enum> lookup(const std::array<std::pair<std::string_view, Enum>, N>& table,
                           std::string_view name) {
  for (const auto& [key, value] : table) {
    if (key == name) return value;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, ContentMode>, 8> kContentModes = {{
    {"scaleToFill", ContentMode::scaleToFill},
    {"scaleAspectFit", ContentMode::scaleAspectFit},
    {"scaleAspectFill", ContentMode::scaleAspectFill},
    {"center", ContentMode::center},
    {"top", ContentMode::top},
    {"bottom", ContentMode::bottom},
    {"left", ContentMode::left},
    {"right", ContentMode::right},
}};

constexpr std::array<std::pair<std::string_view, TextAlignment>, 5> kAlignments = {{
    {"left", TextAlignment::left},
    {"center", TextAlignment::center},
    {"right", TextAlignment::right},
    {"justified", TextAlignment::justified},
    {"natural", TextAlignment::natural},
}};

}  // namespace

SceneValue::SceneValue(json::Value value, std::string what, const SceneTheme& theme,
                       const SceneMetrics& metrics, std::optional<int> number)
    : value_(std::move(value)),
      what_(std::move(what)),
      theme_(theme),
      metrics_(metrics),
      number_(number) {}

// Always throws, so readers that call it on a bad value never reach their return.
void SceneValue::fail(std::string message) const {
  throw SceneError{std::move(message)};
}

double SceneValue::number() const {
  if (!value_.isNumber()) fail(what_ + " is not a number");
  return value_.asDouble();
}

// The length is checked before any element is read, and then each element must itself be a number,
// failing under the same name.
std::vector<double> SceneValue::numbers(std::size_t count) const {
  if (!value_.isArray() || value_.size() != count) {
    fail(what_ + " is not a list of " + std::to_string(count) + " numbers");
  }
  std::vector<double> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(item(i, what_).number());
  return out;
}

bool SceneValue::flag() const {
  if (!value_.isBool()) fail(what_ + " is not true or false");
  return value_.asBool();
}

std::string SceneValue::text() const {
  if (!value_.isString()) fail(what_ + " is not text");
  return value_.asText();
}

std::string SceneValue::numberedText() const {
  const std::string marker = "{n}";
  std::string out = text();
  // The search starts again from the beginning after each replacement, which ends because the
  // number contains no marker; with number_ 3, "city{n}-{n}" becomes "city3-3". Text with no
  // marker passes even outside a repeat.
  for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker)) {
    if (!number_) fail("\"{n}\" outside a repeat in \"" + out + "\"");
    out.replace(at, marker.size(), std::to_string(*number_));
  }
  return out;
}

std::string SceneValue::localizedText() const {
  return foundation::Bundle::main().localizedString(numberedText());
}

Color SceneValue::color() const {
  // A child value called "a colour" reads the name, so a colour that is not text fails as "a
  // colour is not text".
  const std::string name = SceneValue(value_, "a colour", theme_, metrics_, number_).text();
  auto found = theme_.color(name);
  if (!found) fail("the theme has no colour \"" + name + "\"");
  return *found;
}

Font SceneValue::font() const {
  // Needs exactly two elements with the family as text; the size is scaled by fontSize, so on the
  // pad, 32 becomes round(32 × 1366 / 844) = 52.
  if (!value_.isArray() || value_.size() != 2 || !value_[0].isString()) {
    fail(what_ + " is not [family, size]");
  }
  const std::string family = value_[0].asText();
  const double size = metrics_.fontSize(item(1, "font size").number());
  // "system" skips the lookup of a named family, so only other families can fail here.
  if (family == "system") return Font::system(size);
  auto named = Font::named(family, size);
  if (!named) fail("no font family \"" + family + "\"");
  return *named;
}

std::shared_ptr<const Image> SceneValue::image() const {
  const std::string name = numberedText();
  auto picture = Image::named(name);
  if (!picture) fail("no image \"" + name + "\"");
  return picture;
}

ContentMode SceneValue::contentMode() const {
  auto mode = lookup(kContentModes, text());
  // text() has already succeeded, so value_ is text and the message can quote it.
  if (!mode) fail("unknown content mode \"" + value_.asText() + "\"");
  return *mode;
}

TextAlignment SceneValue::alignment() const {
  auto alignment = lookup(kAlignments, text());
  if (!alignment) fail("unknown alignment \"" + value_.asText() + "\"");
  return *alignment;
}

void SceneValue::expectList(std::size_t count, std::string_view shape) const {
  if (!value_.isArray() || value_.size() != count) fail(what_ + " is not " + std::string(shape));
}

// The index is not checked; in this file, numbers and font check the list's length before calling
// this.
SceneValue SceneValue::item(std::size_t index, std::string what) const {
  return SceneValue(value_[index], std::move(what), theme_, metrics_, number_);
}

}  // namespace corvane::ui
