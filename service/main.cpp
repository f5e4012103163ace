// corvane-service: the local weather service. See docs/service.md.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "service/HttpFrontend.h"
#include "service/LocalTime.h"
#include "service/ResponseCipher.h"
#include "service/ServiceCredentials.h"
#include "service/ServiceOptions.h"
#include "service/WeatherService.h"

namespace {

using corvane::foundation::Console;
using namespace corvane::service;

int fail(const std::string& message) {
  Console::print("corvane-service: " + message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Each worker would otherwise get a malloc arena of its own, and every arena keeps what it
  // once held; two are enough for a service whose work is mostly encryption.
  mallopt(M_ARENA_MAX, 2);
  // Signals are taken by one thread with sigwait(); block them before any thread starts so
  // that the server's threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Every client holds a descriptor while it sends; take all the process may have.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  ServiceOptions options;
  corvane::foundation::OptionParser parser("corvane-service");
  options.declare(parser);
  if (auto exitCode = parser.parseCommandLine(argc, argv)) return *exitCode;

  if (!options.deviceDir.empty()) corvane::foundation::DeviceDirectory::setRoot(options.deviceDir);
  std::filesystem::path deviceDir = corvane::foundation::DeviceDirectory::root();
  if (auto usable = corvane::foundation::DeviceDirectory::checkWritable(); !usable)
    return fail(usable.error().message);

  auto credentials = ServiceCredentials::prepare(deviceDir);
  if (!credentials) return fail(credentials.error().message);
  auto cipher = ResponseCipher::fromKey(credentials->clientKey.get());
  if (!cipher) return fail(cipher.error().message);

  ServiceConfig config;
  config.apiSecret = credentials->apiSecret;
  config.tokenLifetimeSeconds = options.tokenLifetimeSeconds;
  config.ipLatitude = options.ipLatitude;
  config.ipLongitude = options.ipLongitude;
  config.documents = options.documents;
  config.airQualityFails = options.airQualityFails;
  config.pinnedNowSeconds = options.pinnedNowSeconds;
  config.answerDelaySeconds = options.answerDelaySeconds;

  corvane::foundation::RealClock clock;
  // Load the time-zone data now rather than on the first request.
  placeZoneOffset(0.0, 0.0, clock.now());
  WeatherService service(std::move(config), std::move(cipher.value()), clock, placeZoneOffset);
  HttpFrontend frontend(service, credentials->certificateFile, credentials->tlsKeyFile);
  auto port = frontend.bind(options.host, options.port);
  if (!port) return fail(port.error().message);

  auto settings = ClientSettingsFile::update(deviceDir, *credentials, *port, clock.now());
  if (!settings) return fail("cannot write config/service.json: " + settings.error().message);
  if (!settings->keptAside.empty()) {
    Console::print("config/service.json " + settings->refused + "; kept aside as " +
                   settings->keptAside.filename().string() + ", and written for this service");
  }
  if (settings->outcome == ClientSettingsFile::Outcome::NamesAnotherService)
    Console::print("config/service.json names another service; left as it is");
  if (settings->outcome == ClientSettingsFile::Outcome::NamesPlainHttpService) {
    Console::print(
        "config/service.json names another service over plain http, which the clients refuse "
        "(https only); left as it is: give its https:// URL there");
  }

  std::thread([&frontend, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    frontend.stop();
  }).detach();

  std::cout << "listening on https://" << options.host << ":" << *port << std::endl;
  frontend.run();
  return 0;
}
