#pragma once

#include <optional>
#include <string>

namespace corvane::system {

// The subscriber's cellular provider.
struct Carrier {
  std::optional<std::string> carrierName;
};

// A snapshot of the cellular state, taken when the object is made. A desktop has no cellular
// radio, so both values are absent unless System/telephony.json names them
// ({"carrierName": "...", "radioAccessTechnology": "LTE"}) or a test sets them.
class TelephonyNetworkInfo {
 public:
  TelephonyNetworkInfo();

  const std::optional<Carrier>& subscriberCellularProvider() const { return provider_; }
  const std::optional<std::string>& currentRadioAccessTechnology() const { return radio_; }

  // Tests: every later snapshot reads these values (over the file) until resetForTesting().
  static void setForTesting(std::optional<Carrier> provider, std::optional<std::string> radio);
  static void resetForTesting();

 private:
  std::optional<Carrier> provider_;
  std::optional<std::string> radio_;
};

}  // namespace corvane::system
