#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::foundation {

// The console: plain lines with no levels, as the app prints them. Programs write to stderr;
// tests capture the lines. Thread-safe. Never pass a secret or a service URL here.
//
// A line often quotes text from outside (a service's answer, a library's error, a place or a
// peer's name, a file's content): every control character in it is written escaped (see
// escaped()), so that nothing printed can end the line early, start a line of its own or send
// a terminal its escape codes. The sink receives the escaped line.
class Console {
 public:
  using Sink = std::function<void(std::string_view line)>;

  static void print(std::string_view line);
  // Replaces the sink; an empty sink restores stderr. Returns the previous sink.
  static Sink setSink(Sink sink);

  // The text with each control character spelled out: "\n", "\r" and "\t" for those three,
  // "\xHH" for the other C0 controls and DEL, "\u00HH" for the C1 controls (U+0080 to U+009F,
  // which some terminals obey as well). Everything else, including bytes that are not UTF-8,
  // is kept. For lines that go to stderr by another road than print().
  static std::string escaped(std::string_view text);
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
