#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::bench {

// A device folder as the real programs leave it, for benchmarks of whole processes: a granted
// location in Tokyo, `cities` saved cities in the app's table (benchCity), and what one run of
// the app against the local service on that folder writes after its refresh, the app group's
// snapshot and saved-places list above all. The service must be running (its settings are the
// folder's). False, with a line on stderr, when a step failed.
bool seedDevice(const std::filesystem::path& deviceDir, int cities);

// Starts the app on `deviceDir` with `arguments` after --headless --device-dir, its output
// dropped; returns its process id, or -1.
pid_t startApp(const std::filesystem::path& deviceDir, const std::vector<std::string>& arguments);

// The name of saved city number `i` (benchCity).
std::string benchCityName(int i);

}  // namespace corvane::bench
