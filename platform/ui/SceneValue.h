#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/SceneMetrics.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

namespace corvane::ui {

class Image;
class SceneTheme;

// What stops a scene from being built: `message` says what is wrong with a value or a view;
// Scene::instantiate adds which view and returns it as an InvalidInput error. The readers of
// SceneValue throw it, and so may a property's setter.
struct SceneError {
  std::string message;
};

// One value of a scene file as a view property's setter reads it: the JSON, what it is (the
// property's name, for messages), and what it is read against (the theme's colours, the
// screen's metrics, the number of the repeat cell it sits in). Each reader throws SceneError
// when the value is not what it reads. Lives only while a scene is being built.
class SceneValue {
 public:
  SceneValue(json::Value value, std::string what, const SceneTheme& theme,
             const SceneMetrics& metrics, std::optional<int> number);

  const json::Value& json() const { return value_; }
  const std::string& what() const { return what_; }
  const SceneMetrics& metrics() const { return metrics_; }

  double number() const;
  // A list of exactly `count` numbers.
  std::vector<double> numbers(std::size_t count) const;
  bool flag() const;
  std::string text() const;
  // The text with each "{n}" replaced by the number of the repeat cell (none outside a repeat).
  std::string numberedText() const;
  // The numbered text as a key of the localisation tables, in the language in use.
  std::string localizedText() const;
  // A colour of the theme, by name.
  Color color() const;
  // [family or "system", size in design points], the size by the pad rule.
  Font font() const;
  // A picture of the bundle, by its numbered name.
  std::shared_ptr<const Image> image() const;
  ContentMode contentMode() const;
  TextAlignment alignment() const;

  // Throws unless the value is a list of `count` values; `shape` shows it ("[width, colour]").
  void expectList(std::size_t count, std::string_view shape) const;
  // The `index`th value of a list, called `what` in messages.
  SceneValue item(std::size_t index, std::string what) const;

  [[noreturn]] void fail(std::string message) const;

 private:
  json::Value value_;
  std::string what_;
  const SceneTheme& theme_;
  const SceneMetrics& metrics_;
  std::optional<int> number_;
};

}  // namespace corvane::ui
