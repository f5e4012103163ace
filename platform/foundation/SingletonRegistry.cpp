/*
 * Keeps one process-wide list of named reset functions behind a mutex. add() appends a name only
 * once, resetAll() runs a copy of the list in order, and names() returns a snapshot.
 */
#include "platform/foundation/SingletonRegistry.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace corvane::foundation {

namespace {

struct Entry {
  std::string name;
  std::function<void()> reset;
};

struct Singletons {
  std::mutex mutex;
  std::vector<Entry> entries;
};

Singletons& singletons() {
  static Singletons* r = new Singletons();  // never destroyed: singletons may add during exit
  return *r;
}

}  // namespace

bool SingletonRegistry::add(std::string name, std::function<void()> reset) {
  auto& r = singletons();
  std::lock_guard lock(r.mutex);
  // A repeated name is ignored and its new reset dropped, yet the answer is still true.
  const bool known = std::any_of(r.entries.begin(), r.entries.end(),
                                 [&name](const Entry& entry) { return entry.name == name; });
  if (!known) r.entries.push_back({std::move(name), std::move(reset)});
  return true;
}

void SingletonRegistry::resetAll() {
  std::vector<Entry> entries;
  {
    auto& r = singletons();
    std::lock_guard lock(r.mutex);
    // Copying under the lock lets the resets run unlocked; entries added meanwhile wait for the
    // next resetAll().
    entries = r.entries;
  }
  // Outside the lock: a reset may make a singleton that adds itself.
  for (const auto& entry : entries) entry.reset();
}

std::vector<std::string> SingletonRegistry::names() {
  auto& r = singletons();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& entry : r.entries) names.push_back(entry.name);
  return names;
}

}  // namespace corvane::foundation
