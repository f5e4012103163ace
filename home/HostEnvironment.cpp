/*
 * Finds extension bundles in the configured folder and opens and closes channels to them. A
 * channel comes from the injected factory when one is set, otherwise from a new runner process.
 * Only channels that really are runner processes get stopped on close.
 */
#include "home/HostEnvironment.h"

#include "platform/extensions/ExtensionProcess.h"

namespace corvane::home {

std::optional<extensions::ExtensionBundleInfo> HostEnvironment::findExtension(
    std::string_view point) const {
  // Takes the first entry of findAll's result for this folder and point, so any further bundles of
  // the same point are ignored.
  auto found = extensions::ExtensionBundleInfo::findAll(extensionsDir, point);
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::shared_ptr<extensions::ExtensionChannel> HostEnvironment::openChannel(
    const extensions::ExtensionBundleInfo& bundle, std::vector<std::string> runnerArguments) const {
  // With a factory set, runnerArguments are not used at all.
  if (channelFactory) return channelFactory(bundle);
  return extensions::ExtensionProcess::make(
      {extensions::RunnerLaunch::defaultRunner(), bundle, std::move(runnerArguments)});
}

void HostEnvironment::closeChannel(const std::shared_ptr<extensions::ExtensionChannel>& channel) {
  // The dynamic cast fails for factory channels, so those keep running.
  if (auto process = std::dynamic_pointer_cast<extensions::ExtensionProcess>(channel)) {
    process->stop();
  }
}

}  // namespace corvane::home
