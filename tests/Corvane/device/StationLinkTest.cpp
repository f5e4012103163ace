// The station link on its own, against the fake central: no screen, an observer that records.

#include "Corvane/device/StationLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bluetooth/FakeCentralBackend.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app::test {
namespace {

using bluetooth::FakeCentralBackend;

// Writes down what the link reports, as the screen would show it.
class Recorder final : public StationLinkObserver {
 public:
  // Each observer call appends one short token, so a test can compare the whole sequence of
  // reports in order.
  std::vector<std::string> events;
  // Set by the fixture so that the characteristic callback can write back through the link it
  // observes.
  std::shared_ptr<StationLink> link;

  void stationConnectionChanged(bool connected) override {
    events.push_back(connected ? "connected" : "unavailable");
  }
  void stationSearching(bool searching) override {
    events.push_back(searching ? "searching" : "found");
  }
  void stationCharacteristicFound() override {
    events.push_back("characteristic");
    // This reply is the only source of the setup clock write. In the test where the recorder is
    // released first, the only write recorded is the explicit "W" one.
    link->sendTimeSync("");  // as the screen does
  }
  void stationLinkLost() override { events.push_back("lost"); }
  void stationReadingArrived(const StationReading& reading) override {
    // Readings arrive already converted for the unit setting. With Fahrenheit, 21.5 becomes "70"
    // (70.7 with the fraction dropped) and 25.6 becomes "78".
    events.push_back(reading.temperature + "/" + reading.humidity);
  }
};

class StationLinkTest : public ::testing::Test {
 protected:
  StationLinkTest() {
    // The members, the fake included, are built before this body runs, so every central manager
    // that the link makes gets this same fake backend.
    bluetooth::CentralManager::setBackendFactory([fake = fake] { return fake; });
    // Pinning the zone to UTC+8 fixes the clock text: 1704067200 + 8 × 3600 = 1704096000.
    foundation::TimeZoneInfo::setCurrentForTesting("Asia/Shanghai");
  }
  ~StationLinkTest() override {
    // The link goes first and the queue is drained before the factory and zone are restored, so
    // pending work finishes while the fake and the pinned zone are still in place.
    link.reset();
    env.runUntilIdle();
    bluetooth::CentralManager::setBackendFactory({});
    foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
  }

  void start(bool fahrenheit) {
    link = std::make_shared<StationLink>(fahrenheit);
    recorder->link = link;
    link->start(recorder, link, link);
    // Draining lets the link start its scan, which shows up as the first "searching" report.
    env.runUntilIdle();
  }
  void station(const std::string& id, const std::string& name = "Corvane Station") {
    // The peripheral carries "21.5,40" as its value, which arrives as the first reading once the
    // link is set up.
    fake->addPeripheral(FakeCentralBackend::station(id, name, "21.5,40"));
    fake->advertise(id);
    env.runUntilIdle();
  }

  testing::TestEnvironment env{1704067200.0};  // 2024-01-01 00:00:00 UTC
  foundation::ConsoleCapture console;
  std::shared_ptr<FakeCentralBackend> fake = std::make_shared<FakeCentralBackend>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<StationLink> link;
};

TEST_F(StationLinkTest, connectsSetsTheClockReportsReadingsAndReconnects) {
  start(/*fahrenheit=*/true);
  station("st1");
  // Advertising alone triggers one connect request, but the link stays down until the fake accepts
  // it.
  EXPECT_EQ(fake->connectRequests(), std::vector<std::string>{"st1"});
  EXPECT_FALSE(link->isConnected());
  link->sendCommand("s");  // before the link is up: nothing
  fake->acceptConnection("st1");
  env.runUntilIdle();

  ASSERT_TRUE(link->isConnected());
  ASSERT_TRUE(link->bleCharacteristic());
  EXPECT_EQ(link->bleCharacteristic()->uuid().uuidString(), "FFE1");
  EXPECT_TRUE(link->bleCharacteristic()->isNotifying());
  // Fahrenheit sets the clock with "F", local seconds (UTC+8) counted as UTC.
  EXPECT_EQ(fake->writtenTexts("st1"), std::vector<std::string>{"F1704096000"});

  ASSERT_TRUE(fake->notify("st1", bluetooth::UUID("FFE1"), std::string_view("25.6,61")));
  env.runUntilIdle();
  // "found" follows each reading, so the searching state ends after every value delivered.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"searching", "connected", "characteristic",
                                                        "70/40", "found", "78/61", "found"}));

  recorder->events.clear();
  fake->clearWrites();
  // After the drop the link reports the loss and marks the station unavailable. It also asks the
  // same peripheral to connect again, as the second "st1" request shows.
  fake->dropLink("st1");
  env.runUntilIdle();
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"lost", "unavailable"}));
  EXPECT_EQ(fake->connectRequests(), (std::vector<std::string>{"st1", "st1"}));
  link->sendTimeSync("W");
  link->sendCommand("s");
  EXPECT_TRUE(fake->writtenTexts("st1").empty()) << "no command with the check to a dead link";

  // The station comes back without a new scan: set up again, clock first.
  fake->acceptConnection("st1");
  env.runUntilIdle();
  EXPECT_TRUE(link->isConnected());
  EXPECT_EQ(fake->writtenTexts("st1"), std::vector<std::string>{"F1704096000"});
  // Only one scan in total: the reconnect goes to the known peripheral instead of searching again.
  EXPECT_EQ(fake->scans().size(), 1u);
}

TEST_F(StationLinkTest, keepsToOneStationAndOutlivesItsObserver) {
  start(/*fahrenheit=*/false);
  station("st1");
  station("st2", "Corvane Two");  // found while the first connects: left alone
  station("box", "Weather Box");
  // Only st1 is asked to connect; the two later advertisers get no request.
  EXPECT_EQ(fake->connectRequests(), std::vector<std::string>{"st1"});

  recorder.reset();  // the screen went away first
  fake->acceptConnection("st1");
  env.runUntilIdle();
  // The link keeps working with no observer: setup, a notification and a write all go through
  // after the recorder is released.
  ASSERT_TRUE(link->isConnected());
  EXPECT_EQ(link->blePeripheral()->identifier(), "st1");
  EXPECT_TRUE(fake->notify("st1", bluetooth::UUID("FFE1"), std::string_view("19.0,55")));
  env.runUntilIdle();
  link->sendTimeSync("W");
  // Only the explicit write appears, since the setup clock write came from the observer's
  // callback, which no longer runs.
  EXPECT_EQ(fake->writtenTexts("st1"), std::vector<std::string>{"W1704096000"});
}

TEST_F(StationLinkTest, readingsLongerThanAStationSendsAreRefusedWithALine) {
  start(/*fahrenheit=*/false);
  station("st1");
  fake->acceptConnection("st1");
  env.runUntilIdle();
  ASSERT_TRUE(link->isConnected());
  recorder->events.clear();
  console.clear();
  // The humidity's digits go on: a number still, but no station's.
  const auto padded = [](std::size_t size) { return "25.6," + std::string(size - 5, '6'); };
  // The limit itself (64 bytes, per the refusal text) is still shown. One byte over is refused
  // with the link's reading message, and 513 bytes with the central's value message instead.
  struct Case {
    std::size_t size;
    const char* line;  // nullptr: shown
  } cases[] = {
      {kMaximumReadingBytes, nullptr},
      {kMaximumReadingBytes + 1, "BLE reading of 65 bytes refused (at most 64)"},
      {bluetooth::kMaximumValueBytes + 1, "BLE value of 513 bytes refused (at most 512)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ASSERT_TRUE(fake->notify("st1", bluetooth::UUID("FFE1"), std::string_view(padded(c.size))));
    env.runUntilIdle();
    if (c.line) {
      // A refused value reaches no observer and leaves only its console line.
      EXPECT_TRUE(recorder->events.empty());
      EXPECT_TRUE(console.contains(c.line));
    } else {
      EXPECT_EQ(recorder->events,
                (std::vector<std::string>{"25.6/" + std::string(59, '6'), "found"}));
    }
    // Every console line stays under 200 characters, so a refused value is never echoed at length.
    for (const auto& line : console.lines()) EXPECT_LT(line.size(), 200u) << line;
    // Cleared per case, so each case's checks see only its own reports and lines.
    recorder->events.clear();
    console.clear();
  }
}

}  // namespace
}  // namespace corvane::app::test
