#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::foundation {

// The console: plain lines with no levels, as the app prints them. Programs write to stderr;
// tests capture the lines. Thread-safe. Never pass a secret or a service URL here.
class Console {
 public:
  using Sink = std::function<void(std::string_view line)>;

  static void print(std::string_view line);
  // Replaces the sink; an empty sink restores stderr. Returns the previous sink.
  static Sink setSink(Sink sink);
};

// Captures every console line while it lives (tests).
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  void clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  Console::Sink previous_;
};

}  // namespace corvane::foundation
