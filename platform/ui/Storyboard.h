#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ViewController.h"

namespace corvane::ui {

// Scenes by identifier. Code registers, per storyboard name and scene identifier, a factory
// that builds a new controller with its view tree and outlets; instantiating runs it and
// stamps the controller with its storyboard's name. The registry is process-wide and
// thread-safe; factories run on the calling thread.
class Storyboard {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;
  static constexpr std::string_view kMainName = "Main";

  // Registers (or replaces) a scene. `initial` makes it the storyboard's first scene.
  static void registerScene(std::string storyboard, std::string identifier, Factory factory,
                            bool initial = false);
  static void setInitialScene(std::string storyboard, std::string identifier);
  static void unregisterScene(std::string_view storyboard, std::string_view identifier);
  // Tests: forget every scene.
  static void resetForTesting();

  explicit Storyboard(std::string name) : name_(std::move(name)) {}
  // The storyboard named by the info value "UIMainStoryboardFile", else "Main".
  static Storyboard main();
  const std::string& name() const { return name_; }

  bool hasScene(std::string_view identifier) const;
  std::vector<std::string> sceneIdentifiers() const;
  std::optional<std::string> initialSceneIdentifier() const;

  // A new controller for the scene; nullptr when the scene is missing.
  std::shared_ptr<ViewController> instantiateViewController(std::string_view identifier) const;
  std::shared_ptr<ViewController> instantiateInitialViewController() const;
  // A new controller of type T; nullptr when the scene is missing or of another class.
  template <class T>
  std::shared_ptr<T> instantiate(std::string_view identifier) const {
    return std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
  }

 private:
  std::string name_;
};

}  // namespace corvane::ui
