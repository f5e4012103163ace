/*
 * Keeps one registry for the whole process that maps storyboard names to boards of scene
 * factories, each with an optional initial scene, all behind one mutex. A Storyboard holds only
 * its name and looks its board up on every call. Registering creates boards on demand; asking
 * about an unknown board or scene answers empty, nullopt or nullptr.
 */
#include "platform/ui/Storyboard.h"

#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"

namespace corvane::ui {
namespace {

struct Board {
  std::map<std::string, Storyboard::Factory, std::less<>> scenes;
  std::optional<std::string> initial;
};

struct StoryboardRegistry {
  std::mutex mutex;
  std::map<std::string, Board, std::less<>> boards;
};

StoryboardRegistry& storyboardRegistry() {
  // A function-local static, built on first use.
  static StoryboardRegistry r;
  return r;
}

}  // namespace

void Storyboard::registerScene(std::string storyboard, std::string identifier, Factory factory,
                               bool initial) {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  // operator[] creates the board when the name is new.
  auto& board = r.boards[std::move(storyboard)];
  // initial copies the identifier before the next line moves it; registering an identifier again
  // replaces its factory.
  if (initial) board.initial = identifier;
  board.scenes[std::move(identifier)] = std::move(factory);
}

void Storyboard::setInitialScene(std::string storyboard, std::string identifier) {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  // The identifier may name no registered scene, in which case instantiateInitialViewController
  // answers nullptr.
  r.boards[std::move(storyboard)].initial = std::move(identifier);
}

void Storyboard::unregisterScene(std::string_view storyboard, std::string_view identifier) {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  auto board = r.boards.find(storyboard);
  if (board == r.boards.end()) return;
  auto scene = board->second.scenes.find(identifier);
  // The board's initial identifier is left as it was, even when it names the removed scene.
  if (scene != board->second.scenes.end()) board->second.scenes.erase(scene);
}

void Storyboard::resetForTesting() {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  r.boards.clear();
}

Storyboard Storyboard::main() {
  auto name = foundation::Bundle::main().infoString("UIMainStoryboardFile");
  // A missing or empty info entry falls back to kMainName.
  return Storyboard(name && !name->empty() ? *name : std::string(kMainName));
}

bool Storyboard::hasScene(std::string_view identifier) const {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  auto board = r.boards.find(name_);
  return board != r.boards.end() &&
         board->second.scenes.find(identifier) != board->second.scenes.end();
}

std::vector<std::string> Storyboard::sceneIdentifiers() const {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> ids;
  auto board = r.boards.find(name_);
  if (board == r.boards.end()) return ids;
  // Identifiers come out in the map's sorted order.
  for (const auto& [id, factory] : board->second.scenes) ids.push_back(id);
  return ids;
}

std::optional<std::string> Storyboard::initialSceneIdentifier() const {
  auto& r = storyboardRegistry();
  std::lock_guard lock(r.mutex);
  auto board = r.boards.find(name_);
  return board == r.boards.end() ? std::nullopt : board->second.initial;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(
    std::string_view identifier) const {
  Factory factory;
  {
    auto& r = storyboardRegistry();
    std::lock_guard lock(r.mutex);
    auto board = r.boards.find(name_);
    if (board == r.boards.end()) return nullptr;
    auto scene = board->second.scenes.find(identifier);
    if (scene == board->second.scenes.end()) return nullptr;
    // The factory is copied so it can run after the lock is released.
    factory = scene->second;
  }
  // Run outside the lock: a scene's factory may instantiate other scenes.
  auto controller = factory ? factory() : nullptr;
  // The new controller is stamped with this board's name.
  if (controller) controller->setStoryboardName(name_);
  return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
  auto id = initialSceneIdentifier();
  return id ? instantiateViewController(*id) : nullptr;
}

}  // namespace corvane::ui
