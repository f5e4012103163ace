#pragma once

// What the city-screen benchmarks share: a device directory of their own with a number of
// saved cities, keys and settings as the app has them, answers as the service would send them,
// and a record of every main-loop item's length (a frame the window could not draw meanwhile).

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCity.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "service/WeatherDocument.h"

namespace corvane::bench {

// The lengths of main-loop items, in milliseconds, while one is installed.
class ItemTimes {
 public:
  ItemTimes() {
    foundation::MainLoop::main().setItemObserver(
        [this](double seconds) { items_.push_back(seconds * 1000); });
  }
  ~ItemTimes() { foundation::MainLoop::main().setItemObserver({}); }
  ItemTimes(const ItemTimes&) = delete;
  ItemTimes& operator=(const ItemTimes&) = delete;

  // An item the benchmark runs itself (what the window's event or frame would run).
  void add(double milliseconds) { items_.push_back(milliseconds); }
  const std::vector<double>& items() const { return items_; }
  double longest() const {
    return items_.empty() ? 0.0 : *std::max_element(items_.begin(), items_.end());
  }
  void clear() { items_.clear(); }
  // "12.3 4.5 ..." longest first, at most `count` of them.
  std::string longestText(std::size_t count = 12) const {
    std::vector<double> sorted = items_;
    std::sort(sorted.rbegin(), sorted.rend());
    std::string out;
    char buffer[32];
    for (std::size_t i = 0; i < std::min(count, sorted.size()); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s%.1f", i ? " " : "", sorted[i]);
      out += buffer;
    }
    return out;
  }

 private:
  std::vector<double> items_;
};

// A device directory under the system's temporary folder with `savedCities` rows, settings with
// a fresh 1024-bit key (the service's size), the virtual clock and a quiet console.
class CityBenchDevice {
 public:
  explicit CityBenchDevice(int savedCities) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-city-bench-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    foundation::DeviceDirectory::setRoot(root_);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Console::setSink([](std::string_view) {});
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    keys_ = security::generateRsaKeyPair(1024).value();
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = std::string(64, 'a');
    settings.privateKey = security::base64Encode(keys_.privateKeyDer);
    shared::ServiceSettings::setCurrent(settings);
    app::DatabaseUtility db;
    for (int i = 0; i < savedCities; ++i) db.insertCity(benchCity(i));
  }
  ~CityBenchDevice() {
    foundation::MainLoop::main().runUntilIdle();
    foundation::SingletonRegistry::resetAll();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  CityBenchDevice(const CityBenchDevice&) = delete;
  CityBenchDevice& operator=(const CityBenchDevice&) = delete;

  // The service's encrypted weather answer for a place.
  std::string answer(double latitude, double longitude) const {
    const auto document =
        service::WeatherDocument::build(service::Place::fromDegrees(latitude, longitude),
                                        1'700'000'000.0, service::DocumentOptions{});
    auto key = security::RsaPublicKey::fromDer(keys_.publicKeyDer).value();
    return security::base64Encode(security::encryptPkcs1Blocks(key, document.dump()).value());
  }

 private:
  std::filesystem::path root_;
  security::RsaKeyPairDer keys_;
};

}  // namespace corvane::bench
