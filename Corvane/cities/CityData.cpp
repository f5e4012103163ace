#include "Corvane/cities/CityData.h"

#include <utility>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/location/WorldCityTable.h"

namespace corvane::app {

namespace {

using Loaded = CityData::Loaded;

struct State {
  std::weak_ptr<const Loaded> live;    // while anybody holds the data
  std::shared_ptr<const Loaded> kept;  // until kKeepSeconds after it was last asked for
  double lastAsked = 0;
  bool releaseQueued = false;
  bool loading = false;
  std::vector<CityData::Ready> waiting;
  // A load that was under way when the state was reset (tests) is not taken.
  unsigned generation = 0;
};

State& state() {
  static State s;
  return s;
}

[[maybe_unused]] const bool kCityDataResetRegistered =
    foundation::SingletonRegistry::add("CityData", [] {
      State& s = state();
      const unsigned generation = s.generation + 1;
      s = State();
      s.generation = generation;
    });

foundation::SerialQueue& worker() {
  // Kept to the end of the process: its thread is let go, after its work, at exit.
  static foundation::SerialQueue queue;
  return queue;
}

std::shared_ptr<const Loaded> load() {
  auto data = std::make_shared<Loaded>();
  // Each is immutable once loaded, so any thread may load it.
  data->timeZones = location::TimeZoneLookup::bundled();
  if (auto map = maps::WorldMap::shared()) {
    data->map = *map;
  } else {
    foundation::Console::print("the city screens' map: " + map.error().message);
  }
  if (auto table = location::WorldCityTable::bundled()) {
    data->search = std::make_shared<const WorldCitySearch>(*table);
  } else {
    foundation::Console::print("the city screens' search: " + table.error().message);
  }
  return data;
}

// Lets go of the kept data once it has not been asked for during kKeepSeconds.
void queueRelease() {
  State& s = state();
  if (s.releaseQueued) return;
  s.releaseQueued = true;
  const double due = s.lastAsked + CityData::kKeepSeconds - foundation::MainLoop::main().now();
  const unsigned generation = s.generation;
  foundation::MainLoop::main().asyncAfter(due, [generation] {
    State& now = state();
    if (now.generation != generation) return;
    now.releaseQueued = false;
    if (foundation::MainLoop::main().now() - now.lastAsked >= CityData::kKeepSeconds) {
      now.kept.reset();
    } else {
      queueRelease();
    }
  });
}

void asked(const std::shared_ptr<const Loaded>& data) {
  State& s = state();
  s.lastAsked = foundation::MainLoop::main().now();
  s.kept = data;
  queueRelease();
}

}  // namespace

std::shared_ptr<const Loaded> CityData::current() {
  auto data = state().live.lock();
  if (data) asked(data);
  return data;
}

void CityData::whenReady(Ready ready) {
  State& s = state();
  if (auto data = s.live.lock()) {
    asked(data);
    foundation::MainLoop::main().async([ready = std::move(ready), data] { ready(data); });
    return;
  }
  s.waiting.push_back(std::move(ready));
  if (s.loading) return;
  s.loading = true;
  auto inFlight =
      std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
  const unsigned generation = s.generation;
  worker().post([inFlight, generation] {
    auto data = load();
    foundation::MainLoop::main().async([data, generation] {
      State& loaded = state();
      if (loaded.generation != generation) return;
      loaded.loading = false;
      loaded.live = data;
      asked(data);
      for (const auto& waiting : std::exchange(loaded.waiting, {})) waiting(data);
    });
    inFlight->end();
  });
}

void CityData::release() {
  state().kept.reset();
}

}  // namespace corvane::app
