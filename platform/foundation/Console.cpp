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

void Console::print(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

Console::Sink Console::setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

struct ConsoleCapture::State {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

ConsoleCapture::ConsoleCapture() : state_(std::make_shared<State>()) {
  auto state = state_;
  previous_ = Console::setSink([state](std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.emplace_back(line);
  });
}

ConsoleCapture::~ConsoleCapture() {
  Console::setSink(std::move(previous_));
}

std::vector<std::string> ConsoleCapture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool ConsoleCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  for (const auto& line : state_->lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

void ConsoleCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace corvane::foundation
