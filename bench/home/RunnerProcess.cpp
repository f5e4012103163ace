/*
 * Supplies process helpers to the benchmarks: a new temporary device directory made the process's
 * root with console output discarded, the widget extension started in the default runner from the
 * first bundle found, and a process's peak resident memory read from /proc.
 */
#include "bench/home/RunnerProcess.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <string_view>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::bench {

std::filesystem::path freshDeviceDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX inside the buffer itself, which is why the pattern is
  // kept in a mutable string.
  const std::filesystem::path deviceDir = ::mkdtemp(pattern.data());
  foundation::DeviceDirectory::setRoot(deviceDir);
  foundation::Console::setSink([](std::string_view) {});
  return deviceDir;
}

std::shared_ptr<extensions::ExtensionProcess> startWidgetExtension() {
  auto found = extensions::ExtensionBundleInfo::findAll(
      extensions::ExtensionBundleInfo::defaultDirectory(),
      extensions::ExtensionBundleInfo::kWidgetExtensionPoint);
  if (found.empty()) return nullptr;
  return extensions::ExtensionProcess::make(
      {extensions::RunnerLaunch::defaultRunner(), found.front(), {}});
}

long peakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 is a prefix test. substr(6) drops "VmHWM:", and stol skips the padding
    // and stops at " kB", so "VmHWM:   10240 kB" gives 10240.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace corvane::bench
