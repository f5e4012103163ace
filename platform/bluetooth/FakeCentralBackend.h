#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bluetooth/CentralBackend.h"

namespace corvane::bluetooth {

// A radio stack in memory for tests: the test scripts what the peripherals around do, and
// the fake records what the central asked of them.
//
// Answers to requests come on the next main-loop turn, as a real stack's would: services,
// characteristics, reads and notification switches are answered from the scripted
// peripherals. A connect stays pending until the test accepts or fails it (or, with
// acceptsConnections, is accepted on the next turn). Discoveries, notifications and dropped
// links happen when the test says so. Main thread.
class FakeCentralBackend final : public CentralBackend {
 public:
  struct FakeCharacteristic {
    std::string id;
    UUID uuid;
    Bytes value;
    std::vector<std::string> properties = {"read", "write-without-response", "notify"};
    bool notifying = false;
  };
  struct FakeService {
    std::string id;
    UUID uuid;
    std::vector<FakeCharacteristic> characteristics;
  };
  struct FakePeripheral {
    std::string id;
    std::optional<std::string> name;
    std::vector<FakeService> services;
    int rssi = -60;
    bool connected = false;
  };
  struct Scan {
    std::vector<UUID> services;
    bool allowDuplicates = false;
  };
  struct Write {
    std::string peripheral;
    std::string characteristic;
    Bytes value;
    WriteType type = WriteType::withoutResponse;
    std::string text() const { return std::string(value.begin(), value.end()); }
  };

  // A station offering service FFE0 with characteristic FFE1 ("<id>/ffe0", "<id>/ffe0/ffe1").
  static FakePeripheral station(std::string id, std::optional<std::string> name,
                                std::string value = "21.5,40");

  // --- the world around (the test's script) ---
  void addPeripheral(FakePeripheral peripheral);
  // Sends the state to the central (powered on, off, ...).
  void setState(ManagerState state);
  // The peripheral advertises: reported when a scan is on and it offers a scanned service.
  // Returns whether it was reported.
  bool advertise(const std::string& peripheral);
  // Completes a pending connect. Returns false when none is pending.
  bool acceptConnection(const std::string& peripheral);
  bool failConnection(const std::string& peripheral, std::string message = "connection failed");
  // Accept every later connect on the next turn.
  void setAcceptsConnections(bool accepts) { acceptsConnections_ = accepts; }
  // The link drops (the peripheral went out of range, or was switched off).
  void dropLink(const std::string& peripheral, std::string message = "link lost");
  // The characteristic's value changes; notified when notifications are on. Returns whether
  // it was notified.
  bool notify(const std::string& peripheral, const UUID& characteristic, Bytes value);
  bool notify(const std::string& peripheral, const UUID& characteristic, std::string_view text);
  void restoreState(std::map<std::string, std::string> state);

  // --- what the central asked ---
  const std::vector<Scan>& scans() const { return scans_; }
  bool isScanning() const { return scanning_; }
  int stopScanCount() const { return stopScans_; }
  const std::vector<std::string>& connectRequests() const { return connects_; }
  const std::vector<std::string>& cancelRequests() const { return cancels_; }
  const std::vector<std::string>& reads() const { return reads_; }
  const std::vector<Write>& writes() const { return writes_; }
  // The texts written to one peripheral, in order.
  std::vector<std::string> writtenTexts(const std::string& peripheral) const;
  void clearWrites() { writes_.clear(); }
  bool isStarted() const { return static_cast<bool>(sink_); }
  const FakePeripheral* peripheral(const std::string& id) const;

  // CentralBackend
  void start(Sink sink) override;
  void startScan(const std::vector<UUID>& services, bool allowDuplicates) override;
  void stopScan() override;
  void connect(const std::string& peripheral) override;
  void cancelConnection(const std::string& peripheral) override;
  void discoverServices(const std::string& peripheral,
                        const std::optional<std::vector<UUID>>& services) override;
  void discoverCharacteristics(const std::string& peripheral, const std::string& service,
                               const std::optional<std::vector<UUID>>& uuids) override;
  void readValue(const std::string& peripheral, const std::string& characteristic) override;
  void setNotifyValue(const std::string& peripheral, const std::string& characteristic,
                      bool enabled) override;
  void writeValue(const std::string& peripheral, const std::string& characteristic,
                  const Bytes& value, WriteType type) override;

 private:
  void post(BackendEvent event);
  FakePeripheral* find(const std::string& id);
  FakeCharacteristic* findCharacteristic(const std::string& peripheral, const std::string& id);

  Sink sink_;
  ManagerState state_ = ManagerState::poweredOn;
  std::map<std::string, FakePeripheral> peripherals_;
  std::vector<std::string> pending_;
  bool acceptsConnections_ = false;
  bool scanning_ = false;
  std::vector<Scan> scans_;
  int stopScans_ = 0;
  std::vector<std::string> connects_;
  std::vector<std::string> cancels_;
  std::vector<std::string> reads_;
  std::vector<Write> writes_;
};

}  // namespace corvane::bluetooth
