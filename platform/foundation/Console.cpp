/*
 * Escapes control characters in console lines and sends each line to one process-wide sink, or to
 * stderr with a newline when no sink is set. print and setSink share the sink and its mutex as
 * function-local statics. ConsoleCapture installs a sink that appends into its own shared state,
 * and reinstalls the previous sink when it ends.
 */
#include "platform/foundation/Console.h"

#include <cstdio>
#include <mutex>

namespace corvane::foundation {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
Console::Sink& currentSink() {
  static Console::Sink sink;
  return sink;
}
}  // namespace

std::string Console::escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so bytes from 0x80 up compare as large values.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      // Example: ESC (0x1b) is written as \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else if (c == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F in UTF-8.
      const auto code = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xf];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Console::print(std::string_view line) {
  // Escaped before the lock: a long line costs its caller, not every other printing thread.
  const std::string text = escaped(line);
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(text);
    return;
  }
  // A sink receives the line without a newline; only stderr gets one added.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

Console::Sink Console::setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  // The old sink is moved out before the new one is assigned, so the caller gets it intact.
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

struct ConsoleCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

ConsoleCapture::ConsoleCapture() : state_(std::make_shared<State>()) {
  // The lambda holds its own copy of the state pointer, so the state stays alive as long as any
  // copy of the sink does.
  auto state = state_;
  previous_ = Console::setSink([state](std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.emplace_back(line);
  });
}

ConsoleCapture::~ConsoleCapture() {
  // Captures nest: each restores the sink it replaced, so they must end in reverse order of
  // creation.
  Console::setSink(std::move(previous_));
}

std::vector<std::string> ConsoleCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool ConsoleCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  // Lines are stored escaped, so a fragment that holds a raw newline never matches.
  for (const auto& line : state_->lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void ConsoleCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace corvane::foundation
