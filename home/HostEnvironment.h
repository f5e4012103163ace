#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionChannel.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::home {

// What every part of the host is started with: the scale its pictures are drawn at, the
// folder the extensions are found in, the system version the widgets see, and how an
// extension is reached. A value type.
struct HostEnvironment {
  // How the host reaches an extension: a runner process by default; tests answer in-process.
  using ChannelFactory = std::function<std::shared_ptr<extensions::ExtensionChannel>(
      const extensions::ExtensionBundleInfo&)>;

  double scale = 1;
  std::filesystem::path extensionsDir;
  widgets::OSVersion osVersion = widgets::OSVersion::current();
  ChannelFactory channelFactory;  // empty: a runner process per extension

  // The first extension of `point` in extensionsDir, if any.
  std::optional<extensions::ExtensionBundleInfo> findExtension(std::string_view point) const;
  // A channel to `bundle`: the factory's, else a runner process given `runnerArguments`.
  std::shared_ptr<extensions::ExtensionChannel> openChannel(
      const extensions::ExtensionBundleInfo& bundle,
      std::vector<std::string> runnerArguments = {}) const;
  // Ends the runner behind `channel` (channels of the factory are left alone).
  static void closeChannel(const std::shared_ptr<extensions::ExtensionChannel>& channel);
};

}  // namespace corvane::home
