#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvane::ui {

// The general pasteboard: the text last copied in the app. Where the desktop has a clipboard
// the desktop window mirrors every copy to it (setSystemWriter), so the text can be pasted in
// other programs. One per process; main thread only.
class Pasteboard {
 public:
  using Writer = std::function<void(const std::string& text)>;

  static Pasteboard& general();

  const std::optional<std::string>& string() const { return string_; }
  void setString(std::string text);
  // Counts every change (tests and readers that poll).
  std::uint64_t changeCount() const { return changes_; }

  // Also hands every copied text to `writer` (nullptr: no longer).
  void setSystemWriter(Writer writer) { writer_ = std::move(writer); }

  // Tests: empty, no count, no writer.
  void resetForTesting();

 private:
  Pasteboard() = default;
  std::optional<std::string> string_;
  std::uint64_t changes_ = 0;
  Writer writer_;
};

}  // namespace corvane::ui
