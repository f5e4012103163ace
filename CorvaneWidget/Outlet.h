#pragma once

#include <memory>

namespace corvane::today {

// Runs `use` on the outlet's view when the scene has one.
template <class V, class F>
void with(const std::weak_ptr<V>& outlet, F&& use) {
  if (auto view = outlet.lock()) use(*view);
}

}  // namespace corvane::today
