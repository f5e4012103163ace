#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::widgets {

// A system version, "major.minor[.patch]". The widget host runs as one chosen version
// (`current()`, 17.0 unless set), which widget bundles and views test against; tests and the
// host set it. `setCurrent()` is meant for start-up and tests, not for a running host.
struct OSVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;

  // "16", "16.1", "17.0.2"; nullopt for anything else.
  static std::optional<OSVersion> parse(std::string_view text);
  static OSVersion current();
  static void setCurrent(OSVersion version);

  std::string text() const;  // "16.1" (the patch only when it is not 0)
  friend auto operator<=>(const OSVersion&, const OSVersion&) = default;
};

// Whether the running system is `minimum` or later (the run-time availability test).
bool isAvailable(OSVersion minimum);

}  // namespace corvane::widgets
