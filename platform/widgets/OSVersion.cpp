/*
 * Parses, formats and holds the process-wide system version. `current`, `setCurrent` and
 * `isAvailable` share one atomic word that packs all three parts, so readers on any thread see a
 * whole version. Each part gets three decimal digits in that word, so `parse` rejects parts above
 * 999 and `setCurrent` clamps them.
 */
#include "platform/widgets/OSVersion.h"

#include <atomic>
#include <charconv>

namespace corvane::widgets {

namespace {

constexpr OSVersion kDefaultVersion{17, 0, 0};

// major, minor and patch packed into one word, so any thread reads a whole version.
std::atomic<long long>& packed() {
  // Packing is major * 1,000,000 + minor * 1,000 + patch, so 17.0.0 is stored as 17000000.
  static std::atomic<long long> value{kDefaultVersion.major * 1'000'000LL +
                                      kDefaultVersion.minor * 1'000LL + kDefaultVersion.patch};
  return value;
}

}  // namespace

std::optional<OSVersion> OSVersion::parse(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (count < 3) {
    auto [next, error] = std::from_chars(p, end, parts[count]);
    if (error != std::errc() || parts[count] < 0 || parts[count] > 999) return std::nullopt;
    ++count;
    p = next;
    if (p == end) break;
    if (*p != '.') return std::nullopt;
    ++p;
  }
  if (p != end) return std::nullopt;
  return OSVersion{parts[0], parts[1], parts[2]};
}

OSVersion OSVersion::current() {
  const long long value = packed().load();
  // 16001002 unpacks to 16, 1 and 2.
  return {static_cast<int>(value / 1'000'000), static_cast<int>(value / 1'000 % 1'000),
          static_cast<int>(value % 1'000)};
}

void OSVersion::setCurrent(OSVersion version) {
  // Clamping keeps each part inside its three digits, so it never spills into the part above it.
  auto part = [](int v) { return static_cast<long long>(v < 0 ? 0 : v > 999 ? 999 : v); };
  packed().store(part(version.major) * 1'000'000LL + part(version.minor) * 1'000LL +
                 part(version.patch));
}

std::string OSVersion::text() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor);
  // 17.0.0 prints as "17.0".
  if (patch != 0) out += "." + std::to_string(patch);
  return out;
}

bool isAvailable(OSVersion minimum) {
  return OSVersion::current() >= minimum;
}

}  // namespace corvane::widgets
