// corvane-extension-runner: the process an extension runs in. The host starts one per
// extension with a socket as a descriptor; the runner makes the extension's bundle the
// process's own (info values, localisation tables, fonts, standard defaults), loads its
// plug-in, and answers the host's requests on its main loop until the host closes the socket.

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionServer.h"
#include "platform/extensions/Plugin.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/OptionParser.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/render/FontMap.h"
#include "platform/ui/Font.h"
#include "platform/widgets/OSVersion.h"

namespace {

using namespace corvane;

struct Options {
  int fd = -1;
  std::optional<std::filesystem::path> extension;
  std::optional<std::filesystem::path> deviceDir;
  std::optional<std::string> osVersion;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-extension-runner: %s\n",
               foundation::Console::escaped(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A drawn widget's pixels are a block of megabytes, freed after each answer. glibc raises its
  // mmap threshold past each such block it frees, and the next ones then come from the heap, whose
  // pages stay written for the process's life; a fixed threshold gives them back each time. A
  // second arena is enough for the network thread.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_ARENA_MAX, 2);
  Options options;
  foundation::OptionParser parser("corvane-extension-runner");
  parser
      .option("--fd", foundation::OptionValue::integer(options.fd, 3, 1 << 20, "FD"),
              "the socket to the host (the host passes it)")
      .option("--extension", foundation::OptionValue::path(options.extension),
              "the extension's bundle directory (Info.json and its plug-in)")
      .option("--device-dir", foundation::OptionValue::path(options.deviceDir),
              "the device directory the host uses")
      .option("--os-version", foundation::OptionValue::text(options.osVersion, "VERSION"),
              "the system version the extension runs on (17.0 by default)");
  if (auto exitCode = parser.parseCommandLine(argc, argv)) return *exitCode;
  if (options.fd < 0 || !options.extension) return fail("--fd and --extension are required");

  if (options.deviceDir) foundation::DeviceDirectory::setRoot(*options.deviceDir);
  if (auto usable = foundation::DeviceDirectory::checkWritable(); !usable)
    return fail(usable.error().message);
  if (options.osVersion) {
    auto version = widgets::OSVersion::parse(*options.osVersion);
    if (!version) return fail("--os-version needs a version such as 16.1");
    widgets::OSVersion::setCurrent(*version);
  }
  auto bundle = extensions::ExtensionBundleInfo::read(*options.extension);
  if (!bundle) return fail(bundle.error().message);

  // The extension's lines carry its name: they go to the host's console.
  foundation::Console::setSink([name = bundle->library.stem().string()](std::string_view line) {
    std::fprintf(stderr, "%s: %.*s\n", name.c_str(), static_cast<int>(line.size()), line.data());
  });

  // The extension's own bundle, before anything reads a value, a table or its defaults.
  foundation::Bundle::setMainIdentifier(bundle->identifier);
  foundation::Bundle::setMainBundleDirectory(bundle->directory);
  if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
    ui::Font::registerFamiliesIn(*fonts);
  }
  if (auto fonts = render::installBundleFonts(); !fonts) {
    std::fprintf(stderr, "corvane-extension-runner: %s\n",
                 foundation::Console::escaped(fonts.error().message).c_str());
  }

  auto plugin = extensions::Plugin::load(bundle->library);
  if (!plugin) return fail(plugin.error().message);
  auto registry = std::make_shared<extensions::ExtensionRegistry>();
  (*plugin)->registerServices(*registry);

  auto server = extensions::ExtensionServer::start(options.fd, registry, bundle->identifier);
  foundation::MainLoop::main().run();
  server->stop();
  // The extension may keep a client in a static, whose transfers would otherwise still run
  // while the TLS library cleans up after main.
  net::CurlHttpTransport::endAllTransfers();
  return 0;
}
