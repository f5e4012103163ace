#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

// A process-wide value made on first use and kept, such as a table read from the bundle.
// Resetting the singletons (tests) forgets it, so the next use makes it anew.
//
//   static ResettableLazy<Result<Table>> table("WorldCityTable");
//   return table.get([] { return Table::read(); });
//
// get() is thread-safe; `make` runs at most once between resets, under the value's lock. Lives
// in a function-local static (it registers itself with SingletonRegistry by address).
template <class T>
class ResettableLazy {
 public:
  explicit ResettableLazy(std::string name) {
    SingletonRegistry::add(std::move(name), [this] { reset(); });
  }
  ResettableLazy(const ResettableLazy&) = delete;
  ResettableLazy& operator=(const ResettableLazy&) = delete;

  T get(const std::function<T()>& make) {
    std::lock_guard lock(mutex_);
    if (!value_) value_.emplace(make());
    return *value_;
  }
  void reset() {
    std::optional<T> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(value_);
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace corvane::foundation
