/*
 * Tests `CentralManager` and its peripherals against `FakeCentralBackend`, whose calls stand for
 * radio events. `Listener` serves as both delegates and records what arrives. Nothing reaches it
 * until `env.runUntilIdle()` drains the main loop. `connectedCentral` runs a whole scan, connect
 * and discovery sequence, draining the loop after each step because every step needs the previous
 * step's callbacks. The tests cover delivery timing, the weak delegate, per-peripheral write
 * checks, size limits on names and values, and what releasing the manager cancels.
 */
#include "platform/bluetooth/CentralManager.h"

#include <gtest/gtest.h>

#include "platform/bluetooth/FakeCentralBackend.h"
#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::bluetooth {
namespace {

// Records what a central and its peripherals hear.
struct Listener : CentralManagerDelegate, PeripheralDelegate {
  void didUpdateState(CentralManager& central) override { states.push_back(central.state()); }
  void didDiscover(CentralManager&, const std::shared_ptr<Peripheral>& p, const AdvertisementData&,
                   int) override {
    found.push_back(p);
  }
  void didConnect(CentralManager&, const std::shared_ptr<Peripheral>& p) override {
    connected.push_back(p->identifier());
  }
  void didDisconnectPeripheral(CentralManager&, const std::shared_ptr<Peripheral>& p,
                               const std::optional<foundation::Error>&) override {
    disconnected.push_back(p->identifier());
  }
  void didDiscoverServices(Peripheral& p, const std::optional<foundation::Error>&) override {
    // Asks for every characteristic (no filter) of each discovered service, which chains discovery
    // on from services.
    for (auto& service : *p.services()) p.discoverCharacteristics(std::nullopt, *service);
  }
  void didDiscoverCharacteristicsFor(Peripheral&, Service& service,
                                     const std::optional<foundation::Error>&) override {
    // Only the first characteristic of each service is kept, one per station here.
    characteristics.push_back(service.characteristics()->front());
  }
  void didUpdateValueFor(Peripheral&, Characteristic& c,
                         const std::optional<foundation::Error>& error) override {
    // A failed update is recorded by its message alone; `values` is left untouched.
    if (error) {
      errors.push_back(error->message);
      return;
    }
    values.emplace_back(c.value()->begin(), c.value()->end());
  }

  std::vector<ManagerState> states;
  std::vector<std::shared_ptr<Peripheral>> found;
  std::vector<std::string> connected;
  std::vector<std::string> disconnected;
  std::vector<std::shared_ptr<Characteristic>> characteristics;
  std::vector<std::string> values;
  std::vector<std::string> errors;
};

class CentralManagerTest : public ::testing::Test {
 protected:
  // A central with `ids` connected and their characteristics discovered.
  std::shared_ptr<CentralManager> connectedCentral(const std::vector<std::string>& ids) {
    // The loop is drained before scanning so that the central has received its first state, not
    // `unknown`.
    auto central = CentralManager::make(listener, fake);
    env.runUntilIdle();
    central->scanForPeripherals(std::vector<UUID>{UUID("FFE0")});
    for (const auto& id : ids) {
      fake->addPeripheral(FakeCentralBackend::station(id, "Corvane " + id));
      fake->advertise(id);
    }
    env.runUntilIdle();
    // Each found peripheral is connected before the fake accepts its link.
    for (const auto& p : listener->found) central->connect(p);
    for (const auto& id : ids) fake->acceptConnection(id);
    env.runUntilIdle();
    for (const auto& p : listener->found) {
      // Without this delegate, service and characteristic callbacks would reach no one.
      p->delegate = listener;
      p->discoverServices(std::nullopt);
    }
    env.runUntilIdle();
    return central;
  }

  testing::TestEnvironment env;
  std::shared_ptr<FakeCentralBackend> fake = std::make_shared<FakeCentralBackend>();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(CentralManagerTest, callbacksComeLaterOnTheMainLoop) {
  auto central = CentralManager::make(listener, fake);
  EXPECT_TRUE(listener->states.empty()) << "not inside make()";
  EXPECT_EQ(central->state(), ManagerState::unknown);
  env.runUntilIdle();
  EXPECT_EQ(listener->states, std::vector<ManagerState>{ManagerState::poweredOn});

  // With this option, each advertisement is reported, so the device below is found twice.
  central->scanForPeripherals(std::nullopt, ScanOptions{true});
  fake->addPeripheral(FakeCentralBackend::station("a", "Corvane A"));
  fake->advertise("a");
  fake->advertise("a");
  EXPECT_TRUE(listener->found.empty());
  env.runUntilIdle();
  ASSERT_EQ(listener->found.size(), 2u);
  // Both reports carry one shared `Peripheral` object.
  EXPECT_EQ(listener->found[0], listener->found[1]) << "one object per device";
  EXPECT_EQ(listener->found[0]->name(), "Corvane A");
}

TEST_F(CentralManagerTest, scansOnlyWhilePoweredOn) {
  fake->setState(ManagerState::poweredOff);
  auto central = CentralManager::make(listener, fake);
  env.runUntilIdle();
  central->scanForPeripherals(std::nullopt);
  // A powered-off central does not pass the scan on to the backend.
  EXPECT_TRUE(fake->scans().empty());
  EXPECT_FALSE(central->isScanning());
}

TEST_F(CentralManagerTest, theDelegateIsHeldWeakly) {
  auto central = CentralManager::make(listener, fake);
  std::weak_ptr<Listener> weak = listener;
  // The test's own pointer was the only strong one, so the central holds the listener weakly.
  listener.reset();
  EXPECT_TRUE(weak.expired());
  env.runUntilIdle();  // the state arrives for nobody
  EXPECT_EQ(central->state(), ManagerState::poweredOn);
}

TEST_F(CentralManagerTest, peripheralsSendOnlyOverTheirOwnLiveLink) {
  foundation::ConsoleCapture console;
  auto central = connectedCentral({"a", "b"});
  ASSERT_EQ(listener->characteristics.size(), 2u);
  auto a = listener->found[0];
  auto b = listener->found[1];
  auto& ofA = *listener->characteristics[0];
  auto& ofB = *listener->characteristics[1];
  EXPECT_EQ(ofA.service()->peripheral(), a);

  a->writeValue({'1'}, ofA, WriteType::withoutResponse);
  // A characteristic of peripheral b sent through a is refused with a console message.
  a->writeValue({'2'}, ofB, WriteType::withoutResponse);  // another station's characteristic
  EXPECT_TRUE(console.contains("refused a request for a characteristic of another peripheral"));
  fake->dropLink("b");
  env.runUntilIdle();
  EXPECT_EQ(listener->disconnected, std::vector<std::string>{"b"});
  b->writeValue({'3'}, ofB, WriteType::withoutResponse);  // the link is down
  // Of the three writes, only the first reached the fake.
  ASSERT_EQ(fake->writes().size(), 1u);
  EXPECT_EQ(fake->writes()[0].peripheral, "a");
  EXPECT_EQ(fake->writes()[0].text(), "1");
}

TEST_F(CentralManagerTest, aNameLongerThanTheRadioCarriesIsNoName) {
  auto central = CentralManager::make(listener, fake);
  env.runUntilIdle();
  central->scanForPeripherals(std::nullopt);
  // A name of exactly `kMaximumNameBytes` is kept; the "Corvane" prefix pushes the second one past
  // the limit, and it gets no name.
  fake->addPeripheral(FakeCentralBackend::station("longest", std::string(kMaximumNameBytes, 'n')));
  fake->addPeripheral(
      FakeCentralBackend::station("past", "Corvane" + std::string(kMaximumNameBytes, 'n')));
  fake->advertise("longest");
  fake->advertise("past");
  env.runUntilIdle();
  ASSERT_EQ(listener->found.size(), 2u);
  EXPECT_EQ(listener->found[0]->name()->size(), kMaximumNameBytes);
  EXPECT_FALSE(listener->found[1]->name());
}

TEST_F(CentralManagerTest, aValueLongerThanTheRadioCarriesIsRefusedAndTheOldOneKept) {
  auto central = connectedCentral({"a"});
  ASSERT_EQ(listener->characteristics.size(), 1u);
  auto& characteristic = *listener->characteristics[0];
  listener->found[0]->setNotifyValue(true, characteristic);
  env.runUntilIdle();
  const std::string longest(kMaximumValueBytes, '1');
  // Sizes tried: the limit, one byte past it, and 8 << 20 = 8388608 bytes.
  for (std::size_t size : {kMaximumValueBytes, kMaximumValueBytes + 1, std::size_t{8} << 20}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(fake->notify("a", UUID("FFE1"), std::string(size, '1')));
    env.runUntilIdle();
  }
  EXPECT_EQ(listener->values, std::vector<std::string>{longest});
  EXPECT_EQ(listener->errors,
            (std::vector<std::string>{"value of 513 bytes refused (at most 512)",
                                      "value of 8388608 bytes refused (at most 512)"}));
  // Refused values leave the stored value at the last accepted one, `kMaximumValueBytes` long.
  ASSERT_TRUE(characteristic.value());
  EXPECT_EQ(characteristic.value()->size(), kMaximumValueBytes);
}

TEST_F(CentralManagerTest, releasingTheManagerEndsLinksAndCallbacks) {
  auto central = connectedCentral({"a"});
  fake->addPeripheral(FakeCentralBackend::station("c", "Corvane C"));
  fake->advertise("c");
  env.runUntilIdle();
  // Connection to c is requested but never accepted, so it is still pending at the release.
  central->connect(listener->found.back());  // still pending
  auto a = listener->found[0];
  a->setNotifyValue(true, *listener->characteristics[0]);
  env.runUntilIdle();
  // The notification is sent before the release yet never delivered, since delivery waits for the
  // loop.
  fake->notify("a", UUID("FFE1"), std::string_view("1,1"));
  central.reset();
  env.runUntilIdle();
  // Both the live link to a and the pending request to c are cancelled, in that order.
  EXPECT_EQ(fake->cancelRequests(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(listener->values.empty()) << "nothing arrives once the manager is gone";
  a->readValue(*listener->characteristics[0]);  // and a kept peripheral does nothing
  EXPECT_TRUE(fake->reads().empty());
}

}  // namespace
}  // namespace corvane::bluetooth
