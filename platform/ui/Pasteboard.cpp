#include "platform/ui/Pasteboard.h"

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

}  // namespace corvane::ui
