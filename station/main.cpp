// corvane-station: a simulated pixel-display weather station. It serves BlueZ's D-Bus
// interface (org.bluez) on a private bus, so the app's Bluetooth layer finds, connects and
// drives it exactly as it would a real station on a radio. It shows its display in a small
// window (or writes snapshots with --headless) and prints one line per command it carries
// out.

#include <pthread.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bluetooth/DBusThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/DesktopLauncher.h"
#include "platform/render/DesktopWindow.h"
#include "platform/render/FontMap.h"
#include "platform/system/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "station/BlueZPeer.h"
#include "station/LedMatrix.h"
#include "station/StationDisplayController.h"
#include "station/StationModel.h"
#include "station/StationOptions.h"
#include "station/SyntheticReadings.h"

namespace {

using namespace corvane;
using foundation::MainLoop;

// Flushes after each line, so a reader on a pipe sees every log line as it happens.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The stations on the main thread: their models, readings, logs and link drops. The D-Bus
// side lives on the bus thread; the two meet through posted work only.
class Stations {
 public:
  // The second station exists only with --second-station. Models and link generations get one
  // entry per name, all indexed by the station number the peer reports.
  Stations(const station::StationOptions& options, bluetooth::DBusThread& bus)
      : options_(options), bus_(bus), readings_(options.badReadings) {
    names_.push_back("Corvane Station");
    if (options.secondStation) names_.push_back("Corvane Station 2");
    models_.resize(names_.size());
    linkGeneration_.resize(names_.size(), 0);
  }

  std::vector<station::BlueZPeer::Station> peers() const {
    std::vector<station::BlueZPeer::Station> list;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      // The address ends in a single digit numbered from 1, giving 01 and 02 for the two possible
      // stations.
      list.push_back({names_[i], "C0:44:57:00:00:0" + std::to_string(i + 1)});
    }
    return list;
  }

  // Bus thread -> main loop.
  station::BlueZPeer::Callbacks callbacks() {
    // Each callback copies its arguments into work for the main loop, so the models are only
    // touched there. The callbacks capture this, so Stations must outlive the peer; main destroys
    // the peer before Stations goes out of scope.
    return {
        [this](int i, std::vector<std::uint8_t> value) {
          MainLoop::main().async([this, i, value] { written(i, value); });
        },
        [this](int i, bool connected) {
          MainLoop::main().async([this, i, connected] { linkChanged(i, connected); });
        },
        [this](int i, bool notifying) {
          MainLoop::main().async([this, i, notifying] {
            say(names_[i] + ": notifications " + (notifying ? "on" : "off"));
          });
        },
    };
  }

  // `peer` points at the slot main shares with the bus thread and is only dereferenced in work
  // posted to that thread. A first reading goes out at once, then one per interval; the 0.25 s
  // refresh keeps the seconds bar, the blinking lamp and the key glow moving between events.
  void start(std::shared_ptr<station::BlueZPeer>* peer) {
    peer_ = peer;
    newReading();
    readingTimer_ = foundation::Timer::scheduled(options_.readingIntervalSeconds, true,
                                                 [this](foundation::Timer&) { newReading(); });
    refreshTimer_ =
        foundation::Timer::scheduled(0.25, true, [this](foundation::Timer&) { refresh(); });
  }
  void stop() {
    if (readingTimer_) readingTimer_->invalidate();
    if (refreshTimer_) refreshTimer_->invalidate();
  }

  void setDisplay(std::shared_ptr<station::StationDisplayController> display) {
    display_ = std::move(display);
    refresh();
  }

 private:
  // Every station gets the same text. The models get the numeric values even when the text is a
  // bad one, so the display keeps showing numbers.
  void newReading() {
    const double now = MainLoop::main().now();
    std::string text = readings_.textAt(now, readingIndex_);
    const auto oversized = static_cast<std::size_t>(options_.oversizedReadingBytes);
    // The post-increment makes the second, fourth and every later even-numbered reading oversized;
    // a text already longer than the option asks for is left as it is.
    if (readingIndex_++ % 2 == 1 && oversized > text.size()) {
      text.resize(oversized, '7');
      say("corvane-station: an oversized reading of " + std::to_string(oversized) + " bytes");
    }
    for (std::size_t i = 0; i < models_.size(); ++i) {
      models_[i].setReading(readings_.temperatureCelsiusAt(now), readings_.humidityPercentAt(now));
      std::vector<std::uint8_t> bytes(text.begin(), text.end());
      // The bytes are copied into the posted work. If the slot is empty when that work runs,
      // before publishing or after shutdown, the value is dropped.
      bus_.post([peer = peer_, i, bytes] {
        if (*peer) (*peer)->setValue(static_cast<int>(i), bytes);
      });
    }
    refresh();
  }

  // The bytes are taken as text just as written, with no terminator or encoding check; apply
  // quotes them for the log.
  void written(int i, const std::vector<std::uint8_t>& value) {
    const std::string text(value.begin(), value.end());
    say(names_[i] + ": " + models_[i].apply(text, MainLoop::main().now()));
    refresh();
  }

  void linkChanged(int i, bool connected) {
    models_[i].setLinked(connected);
    say(names_[i] + (connected ? ": connected" : ": disconnected"));
    // Every change bumps the generation, so a drop scheduled for an earlier connection finds a
    // newer number and does nothing. After connect (1), disconnect (2) and reconnect (3), only the
    // third connection's timer acts.
    const std::uint64_t generation = ++linkGeneration_[i];
    if (connected && options_.dropLinkAfterSeconds) {
      MainLoop::main().asyncAfter(*options_.dropLinkAfterSeconds, [this, i, generation] {
        if (linkGeneration_[i] != generation) return;  // that link is gone already
        say(names_[i] + ": dropping the link");
        bus_.post([peer = peer_, i] {
          if (*peer) (*peer)->dropLink(i);
        });
      });
    }
    refresh();
  }

  void refresh() {
    if (!display_) return;
    // Only the first station is drawn; a second one appears only as a note in the status line.
    const auto& model = models_.front();
    const auto& state = model.state();
    std::string status = state.linked ? "linked" : "waiting for the app";
    if (names_.size() > 1) status += " (+1 station)";
    display_->show(station::LedMatrix::draw(model, MainLoop::main().now()), status);
  }

  station::StationOptions options_;
  bluetooth::DBusThread& bus_;
  station::SyntheticReadings readings_;
  int readingIndex_ = 0;
  std::vector<std::string> names_;
  std::vector<station::StationModel> models_;
  std::vector<std::uint64_t> linkGeneration_;
  std::shared_ptr<station::BlueZPeer>* peer_ = nullptr;  // lives on the bus thread
  std::shared_ptr<station::StationDisplayController> display_;
  std::shared_ptr<foundation::Timer> readingTimer_;
  std::shared_ptr<foundation::Timer> refreshTimer_;
};

}  // namespace

int main(int argc, char** argv) {
  MainLoop::main();  // this thread is the main thread
  // Line-buffered, so output reaches a pipe one line at a time.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  station::StationOptions options;
  render::DesktopLauncher desktop;
  foundation::OptionParser parser("corvane-station");
  station::declareStationOptions(parser, options);
  desktop.declareOptions(parser);
  // A value means the parse has ended the program, for help or for a bad option, and that value is
  // the exit code.
  if (auto exitCode = parser.parseCommandLine(argc, argv)) return *exitCode;
  // Options that parse but do not hold together end with exit code 2 and the usage text.
  if (auto complete = station::completeStationOptions(options); !complete) {
    std::fprintf(stderr, "corvane-station: %s\n%s",
                 foundation::Console::escaped(complete.error().message).c_str(),
                 parser.usage().c_str());
    return 2;
  }
  if (!options.headless && !system::Device::hasDisplay()) {
    std::fprintf(stderr, "corvane-station: no display found; run with --headless\n");
    return 2;
  }
  // First, while this is the process's only thread (see DesktopLauncher::openDisplay).
  desktop.openDisplay(options.headless);

  // SIGINT and SIGTERM end the loop through a thread of their own; every other thread
  // (the bus thread included) inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before any other thread starts, so every thread inherits the mask and the two signals
  // arrive only through sigwait below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Ending (on a stop signal here, or when the bus goes away below) may be asked for before
  // the loop runs.
  std::thread([stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    // The signal only ends the loop; the rest of main then tears down in order.
    MainLoop::main().quitOnNextTurn();
  }).detach();

  auto bus = std::make_unique<bluetooth::DBusThread>(options.busAddress, "org.bluez");
  Stations stations(options, *bus);
  // A shared slot for the peer: the bus thread fills and empties it, and work posted from the main
  // thread keeps the slot alive through its shared_ptr.
  auto peer = std::make_shared<std::shared_ptr<station::BlueZPeer>>();
  std::promise<std::string> published;
  // A station whose bus went away serves nobody: it ends.
  std::atomic<bool> busGone = false;
  // The peer is built on the bus thread. main blocks on the promise until that work reports, with
  // an empty text meaning success, so the references captured here stay valid while it runs.
  bus->post([&bus, &stations, peer, &published, &busGone] {
    if (!bus->connection()) {
      published.set_value(bus->openError());
      return;
    }
    try {
      *peer = std::make_shared<station::BlueZPeer>(*bus, stations.peers(), stations.callbacks());
      // Installed only once the peer exists. busGone is atomic because it is written on the bus
      // thread and read by main after the loop.
      bus->setClosedHandler([&busGone] {
        busGone = true;
        MainLoop::main().quitOnNextTurn();
      });
      published.set_value({});
    } catch (const std::exception& error) {
      published.set_value(error.what());
    }
  });
  if (auto failure = published.get_future().get(); !failure.empty()) {
    std::fprintf(stderr, "corvane-station: cannot serve org.bluez on the bus: %s\n",
                 foundation::Console::escaped(failure).c_str());
    return 1;
  }
  say("corvane-station: serving org.bluez with " +
      std::string(options.secondStation ? "two stations" : "one station"));

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<render::DesktopWindow> desktopWindow;
  // The window is built for an on-screen display or, when headless, for snapshots. With neither,
  // no display is set, and refresh returns at once.
  if (!options.headless || desktop.options().snapshotDir) {
    if (auto fonts = foundation::Bundle::main().pathForResource("fonts", "")) {
      ui::Font::registerFamiliesIn(*fonts);
    }
    // A font failure is reported but does not stop the station.
    if (auto fonts = render::installBundleFonts(); !fonts) {
      std::fprintf(stderr, "corvane-station: %s\n",
                   foundation::Console::escaped(fonts.error().message).c_str());
    }
    window = ui::Window::make(
        {station::StationDisplayController::kWidth, station::StationDisplayController::kHeight});
    auto display = std::make_shared<station::StationDisplayController>("Corvane Station");
    window->setRootViewController(display);
    window->makeKeyAndVisible();
    auto windowOptions = desktop.options();
    windowOptions.showWindow = !options.headless;
    windowOptions.title = "Corvane Station";
    auto attached = render::DesktopWindow::attach(window, windowOptions);
    if (!attached) {
      std::fprintf(stderr, "corvane-station: %s\n",
                   foundation::Console::escaped(attached.error().message).c_str());
      return 1;
    }
    desktopWindow = std::move(attached).value();
    // Set after the window is attached, so the first refresh draws into a live view.
    stations.setDisplay(display);
  }

  // The timers start only now, after the peer is published, so the first reading can reach it.
  stations.start(peer.get());
  if (options.exitAfterSeconds) {
    // Without --exit-after, the loop runs until a stop signal or the closing bus asks it to quit.
    MainLoop::main().runFor(*options.exitAfterSeconds);
  } else {
    MainLoop::main().run();
  }
  if (busGone) say("corvane-station: the bus went away");
  // The timers are invalidated before the window and the peer go away.
  stations.stop();
  // One last frame, so the final state is drawn before the window is released.
  if (desktopWindow) desktopWindow->drawFrame();
  desktopWindow.reset();  // writes the display's last state
  desktop.detach();
  // The peer is destroyed on the bus thread, as BlueZPeer requires, before the bus itself goes.
  bus->post([peer] { peer->reset(); });
  bus.reset();
  say("corvane-station: stopped");
  // A lost bus ends with exit code 1; a stop signal or --exit-after ends with 0.
  return busGone ? 1 : 0;
}
