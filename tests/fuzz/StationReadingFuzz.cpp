// The weather station's notified value bytes: as the device screen reads them, and on the whole
// road from the central manager through the station link, which bound what a peer may send.
#include <cstdlib>
#include <memory>

#include "Corvane/device/StationLink.h"
#include "Corvane/device/StationReading.h"
#include "platform/bluetooth/FakeCentralBackend.h"
#include "platform/foundation/MainLoop.h"
#include "tests/fuzz/FuzzSupport.h"

namespace corvane {
namespace {

using bluetooth::FakeCentralBackend;

// Whatever reaches the screen must be a reading a station could send.
class Screen final : public app::StationLinkObserver {
 public:
  void stationConnectionChanged(bool) override {}
  void stationSearching(bool) override {}
  void stationCharacteristicFound() override {}
  void stationLinkLost() override {}
  void stationReadingArrived(const app::StationReading& reading) override {
    if (reading.temperature.size() + reading.humidity.size() >= app::kMaximumReadingBytes)
      std::abort();
  }
};

// A link connected to one station on the fake central, made once.
struct Road {
  std::shared_ptr<FakeCentralBackend> fake = std::make_shared<FakeCentralBackend>();
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  std::shared_ptr<app::StationLink> link = std::make_shared<app::StationLink>(false);

  Road() {
    bluetooth::CentralManager::setBackendFactory([fake = fake] { return fake; });
    link->start(screen, link, link);
    auto& loop = foundation::MainLoop::main();
    loop.runUntilIdle();
    fake->addPeripheral(FakeCentralBackend::station("station", "Corvane Station"));
    fake->advertise("station");
    loop.runUntilIdle();
    fake->acceptConnection("station");
    loop.runUntilIdle();
    if (!link->isConnected()) std::abort();
  }
};

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  corvane::foundation::MainLoop::main().useVirtualClock();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const corvane::bluetooth::Bytes value(data, data + size);
  const std::string text = corvane::app::stationText(value);
  for (bool fahrenheit : {false, true}) (void)corvane::app::stationReading(text, fahrenheit);

  static corvane::Road road;
  if (!road.fake->notify("station", corvane::bluetooth::UUID("FFE1"), value)) std::abort();
  corvane::foundation::MainLoop::main().runUntilIdle();
  return 0;
}
