#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// CORVANE_CHECK(condition, message): stops the program when `condition` is false, printing
// the file, the line, the condition and `message` on stderr. For programmer's mistakes only
// (an index past a table, a call on the wrong clock); a failure the program expects comes back
// as a foundation::Error instead. `message` (any text) is evaluated only when the check fails.
#define CORVANE_CHECK(condition, message)                                            \
  do {                                                                               \
    if (!(condition)) [[unlikely]] {                                                 \
      ::corvane::foundation::checkFailed(__FILE__, __LINE__, #condition, (message)); \
    }                                                                                \
  } while (false)

namespace corvane::foundation {

[[noreturn]] inline void checkFailed(const char* file, int line, const char* condition,
                                     std::string_view message) {
  std::fprintf(stderr, "%s:%d: check failed: %s: %.*s\n", file, line, condition,
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace corvane::foundation
