#include "platform/ui/Pasteboard.h"

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::ui {

Pasteboard& Pasteboard::general() {
  static Pasteboard pasteboard;
  return pasteboard;
}

void Pasteboard::setString(std::string text) {
  string_ = std::move(text);
  ++changes_;
  if (writer_) writer_(*string_);
}

void Pasteboard::resetForTesting() {
  string_.reset();
  changes_ = 0;
  writer_ = nullptr;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kPasteboardResetRegistered = foundation::SingletonRegistry::add(
    "Pasteboard", [] { Pasteboard::general().resetForTesting(); });
}  // namespace

}  // namespace corvane::ui
